#include "Command.h"
#include "CommandSequenceGuard.h"
#include "FormulaResult.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "TableFormulaCells.h"

/// Inserts a new formula into a cell, or edits the formula at the text start: evaluates it, writes the
/// result over the text and lays the formula attribute over the result, all in one sequence.
class CalcenzaInsertFormulaCmd : public Command
{
public:
    explicit CalcenzaInsertFormulaCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        InterfacePtr<ICalcenzaFormulaUIData> data(this, PMIID(IID_ICALCENZAFORMULAUIDATA));
        if (!data || !utils)
            return;
        const UIDRef table = data->GetTable();
        int32 start = data->GetTextStart();
        const int32 end = data->GetTextEnd();
        const WideString formula = data->GetStoredFormula();
        const WideString format = data->GetFormulaFormat();
        const bool16 isNew = data->GetIsNew();
        GridAddress cell;
        utils->GetCellOfTextIndex(table, start, cell);

        CommandSequenceGuard sequence;
        // The cell's formula is this one from now on, also for the cycles it may close.
        const TableFormulaCells cells(table);
        const CellFormula written{cell, formula};
        FormulaCycles cycles = TableFormulaCycles(table, cells, &written);
        WideString result;
        EvaluateCellFormula(table, cell, formula, format, cycles, result);
        if (utils->WriteResultText(table, start, end, isNew, result) == kSuccess)
            utils->ApplyFormulaAttribute(table, start, result.NumUTF16TextChars(), formula, format);
    }

    void DoNotify() override {}

    PMString* CreateName() override
    {
        InterfacePtr<ICalcenzaFormulaUIData> data(this, PMIID(IID_ICALCENZAFORMULAUIDATA));
        PMString* name = new PMString(data && !data->GetIsNew() ? "EditFormulaCmd" : "InsertFormulaCmd");
        name->Translate();
        return name;
    }
};

CREATE_PMINTERFACE(CalcenzaInsertFormulaCmd, kCalcenzaInsertFormulaCmdImpl);
