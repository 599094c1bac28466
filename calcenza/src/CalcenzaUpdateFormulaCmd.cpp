/*
 * Do reads the table, the area and the text range from the command data, then, inside one command
 * sequence, finds the table's formula cells and cycles once and walks the formula runs of either
 * the area or the text range. Each run is evaluated, its text is replaced by the result, the
 * formula attribute is put back on the result and the iterator is told the new length.
 */
#include "Command.h"
#include "CommandSequenceGuard.h"
#include "FormulaIterator.h"
#include "FormulaResult.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaUpdateFormulaCmdData.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "TableFormulaCells.h"

/// Recomputes every formula run of a text range or a grid area of a table, in one sequence.
class CalcenzaUpdateFormulaCmd : public Command
{
public:
    explicit CalcenzaUpdateFormulaCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        InterfacePtr<ICalcenzaUpdateFormulaCmdData> data(this, PMIID(IID_ICALCENZAUPDATEFORMULACMDDATA));
        if (!data || !utils)
            return;
        const UIDRef table = data->GetTable();
        const GridArea area = data->GetArea();
        const int32 textStart = data->GetTextStart();
        const int32 textEnd = data->GetTextEnd();
        // A text start of -1 selects the area; with an empty area there is nothing to walk.
        if (textStart == -1 && area.IsEmpty())
            return;

        CommandSequenceGuard sequence;
        const TableFormulaCells cells(table);
        FormulaCycles cycles = TableFormulaCycles(table, cells);
        FormulaIterator runs(table);
        if (textStart == -1)
            runs.InitByArea(area);
        else
            runs.InitByTextRange(textStart, textEnd);
        try {
            while (!runs.AtEnd()) {
                if (!runs.NextRun())
                    break;
                WideString formula, format;
                int32 start = 0, length = 0;
                runs.GetRun(&formula, &format, &start, &length);
                if (length <= 0)
                    continue;
                GridAddress cell;
                utils->GetCellOfTextIndex(table, start, cell);
                WideString result;
                EvaluateCellFormula(table, cell, formula, format, cycles, result);
                // If the write fails the run keeps its old text and the iterator is not adjusted.
                if (utils->WriteResultText(table, start, start + length, kFalse, result) != kSuccess)
                    continue;
                // A run of 3 units rewritten as 12.5 gets the attribute over 4 units from start,
                // and the iterator is told 4.
                utils->ApplyFormulaAttribute(table, start, result.NumUTF16TextChars(), formula, format);
                runs.AdjustAfterRewrite(result.NumUTF16TextChars());
            }
        } catch (...) {
            // An exception ends the walk; what was recomputed so far stays.
        }
    }

    void DoNotify() override {}

    PMString* CreateName() override
    {
        PMString* name = new PMString("UpdateFormulaCmd");
        name->Translate();
        return name;
    }
};

CREATE_PMINTERFACE(CalcenzaUpdateFormulaCmd, kCalcenzaUpdateFormulaCmdImpl);
