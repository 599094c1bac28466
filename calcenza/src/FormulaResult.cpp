#include "FormulaResult.h"

#include "CalcenzaFormulaParser.h"
#include "FormulaCatalogue.h"
#include "FormulaIterator.h"
#include "PMString.h"
#include "TableFormulaCells.h"

namespace {

/// The catalogue is fixed (names are translated when asked for), so one built on first use serves every
/// evaluation.
const FormulaCatalogue& Catalogue()
{
    static const FormulaCatalogue catalogue;
    return catalogue;
}

} // namespace

FormulaCycles TableFormulaCycles(const UIDRef& table, const TableFormulaCells& cells, const CellFormula* written)
{
    auto source = [table, &cells](const GridAddress& cell, std::vector<WideString>& formulas) {
        int32 start = -1, end = -1;
        if (!cells.GetCellTextRange(cell, start, end) || end - start <= 1)
            return; // no text besides the end marker
        FormulaIterator runs(table);
        runs.InitByTextRange(start, end - 1);
        while (!runs.AtEnd() && runs.NextRun()) {
            WideString formula;
            runs.GetRun(&formula);
            formulas.push_back(std::move(formula));
        }
    };
    return FormulaCycles(Catalogue(), cells, std::move(source), written);
}

void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, FormulaCycles& cycles, WideString& result)
{
    const TableFormulaCells cells(table);
    CalcenzaFormulaParser parser(Catalogue(), cells, cell);
    result.clear();
    bool failed = cycles.Contains(cell);
    if (!failed) {
        FormulaPostfixList postfix;
        ErrorCode code = kSuccess;
        if (!cycles.TakeParsed(cell, formula, code, postfix))
            code = parser.Parse(formula, postfix);
        failed = code != kSuccess || EvaluateFormula(parser, postfix, formatName, result) != 0;
    }
    if (failed) {
        PMString error("#error");
        error.Translate();
        result = error.AsWide();
    }
}
