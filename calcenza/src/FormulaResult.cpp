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

FormulaCycles FindFormulaCycles(const UIDRef& table, const TableFormulaCells& cells, const CellFormula* written)
{
    std::vector<CellFormula> formulas;
    FormulaIterator runs(table);
    runs.InitByArea(cells.GetBodyArea());
    while (!runs.AtEnd() && runs.NextRun()) {
        CellFormula run;
        int32 start = 0;
        runs.GetRun(&run.formula, nullptr, &start);
        if (!cells.GetCellOfTextIndex(start, run.cell))
            continue;
        if (!written || !cells.IsSameCell(run.cell, written->cell))
            formulas.push_back(std::move(run));
    }
    if (written)
        formulas.push_back(*written);
    return FormulaCycles(Catalogue(), cells, formulas);
}

void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, const FormulaCycles& cycles, WideString& result)
{
    const TableFormulaCells cells(table);
    CalcenzaFormulaParser parser(Catalogue(), cells, cell);
    FormulaPostfixList postfix;
    result.clear();
    if (cycles.Contains(cell) || parser.Parse(formula, postfix) != kSuccess ||
        EvaluateFormula(parser, postfix, formatName, result) != 0) {
        PMString error("#error");
        error.Translate();
        result = error.AsWide();
    }
}
