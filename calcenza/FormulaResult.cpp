/*
 * Evaluates one cell's stored formula against its table and writes the formatted result text. Any
 * failure, in parsing or in evaluating, leaves the translated "#error" text as the result.
 */
#include "FormulaResult.h"

#include "CalcenzaFormulaParser.h"
#include "FormulaCatalogue.h"
#include "PMString.h"
#include "TableFormulaCells.h"

void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, WideString& result)
{
    // A catalogue, cells view and parser are built on every call; nothing is kept between cells.
    const FormulaCatalogue catalogue;
    const TableFormulaCells cells(table);
    CalcenzaFormulaParser parser(catalogue, cells, cell);
    FormulaPostfixList postfix;
    result.clear();
    // Short-circuiting runs EvaluateFormula only after a successful parse. Its own untranslated
    // "#error" is replaced here, so both kinds of failure end with the same translated text.
    if (parser.Parse(formula, postfix) != kSuccess || EvaluateFormula(parser, postfix, formatName, result) != 0) {
        PMString error("#error");
        error.Translate();
        result = error.AsWide();
    }
}
