#include "FormulaResult.h"

#include "CalcenzaFormulaParser.h"
#include "FormulaCatalogue.h"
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

void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, WideString& result)
{
    const TableFormulaCells cells(table);
    CalcenzaFormulaParser parser(Catalogue(), cells, cell);
    FormulaPostfixList postfix;
    result.clear();
    if (parser.Parse(formula, postfix) != kSuccess || EvaluateFormula(parser, postfix, formatName, result) != 0) {
        PMString error("#error");
        error.Translate();
        result = error.AsWide();
    }
}
