/*
 * Connects the formula engine to one table: it reads a cell's formula runs through the formula
 * iterator, feeds those runs to the cycle search, and parses and evaluates a stored formula
 * against the table's current cells. Any failure of parsing or evaluation becomes the translated
 * error text.
 */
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

std::vector<FormulaRun> CellFormulaRuns(const UIDRef& table, const TableFormulaCells& cells, const GridAddress& cell)
{
    std::vector<FormulaRun> found;
    int32 start = -1, end = -1;
    // The text range counts the cell's end marker, so a span of 1 or less means the cell holds
    // nothing else. The iterator is given end - 1 so that the marker is left out.
    if (!cells.GetCellTextRange(cell, start, end) || end - start <= 1)
        return found; // no text besides the end marker
    FormulaIterator runs(table);
    runs.InitByTextRange(start, end - 1);
    while (!runs.AtEnd() && runs.NextRun()) {
        FormulaRun run;
        runs.GetRun(&run.formula, nullptr, &run.start, &run.length);
        found.push_back(std::move(run));
    }
    return found;
}

FormulaCycles TableFormulaCycles(const UIDRef& table, const TableFormulaCells& cells, const CellFormulas* written)
{
    // The table is captured by value but the cells by reference, which is why the cells must
    // outlive the returned search.
    auto source = [table, &cells](const GridAddress& cell, std::vector<WideString>& formulas) {
        for (FormulaRun& run : CellFormulaRuns(table, cells, cell))
            formulas.push_back(std::move(run.formula));
    };
    return FormulaCycles(Catalogue(), cells, std::move(source), written);
}

void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, FormulaCycles& cycles, WideString& result)
{
    result.clear();
    // A cell that lies on a cycle is never parsed and goes straight to the error text.
    bool failed = cycles.Contains(cell);
    if (!failed) {
        const TableFormulaCells cells(table);
        CalcenzaFormulaParser parser(Catalogue(), cells, cell);
        FormulaPostfixList postfix;
        failed = parser.Parse(formula, postfix) != kSuccess ||
                 EvaluateFormula(parser, postfix, formatName, result) != 0;
    }
    if (failed) {
        PMString error("#error");
        error.Translate();
        result = error.AsWide();
    }
}
