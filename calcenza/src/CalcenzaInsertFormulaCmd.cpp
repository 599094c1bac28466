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
        // The cycles are those of the cell's formulas once this one is written: the runs the write leaves
        // (an edit replaces the run at the text start, a new formula the text range) and this one.
        const TableFormulaCells cells(table);
        int32 replacedStart = start, replacedEnd = end;
        WideString runFormula, runFormat;
        int32 runStart = 0, runLength = 0;
        if (!isNew && utils->FindFormulaAt(table, start, runFormula, runFormat, runStart, runLength)) {
            replacedStart = runStart;
            replacedEnd = runStart + runLength;
        }
        CellFormulas written{cell, {}};
        for (FormulaRun& run : CellFormulaRuns(table, cells, cell))
            if (run.start < replacedStart || run.start + run.length > replacedEnd)
                written.formulas.push_back(std::move(run.formula));
        written.formulas.push_back(formula);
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
