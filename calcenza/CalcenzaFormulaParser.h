#pragma once
#include "FormulaCatalogue.h"
#include "FormulaCells.h"
#include "FormulaToken.h"

class FormulaTokenizer;

/// Parses a formula of a table cell into a postfix token list, and converts between the typed form (A1
/// references, translated names) and the stored form (GRID references relative to the cell). Function
/// arguments, ranges and range keywords are rewritten into plain expressions over cell references while
/// parsing, so ranges and keywords read the table as it is at that moment.
class CalcenzaFormulaParser
{
public:
    CalcenzaFormulaParser(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                          const GridAddress& formulaCell);
    virtual ~CalcenzaFormulaParser() = default;
    CalcenzaFormulaParser(const CalcenzaFormulaParser&) = default;
    CalcenzaFormulaParser& operator=(const CalcenzaFormulaParser&) = default;

    /// Parses a formula in stored form and appends its postfix tokens to the list. Any non-zero code means
    /// the formula cannot be used; the list may then hold a partial result.
    ErrorCode Parse(const WideString& formula, FormulaPostfixList& postfix);
    /// The stored form of a typed formula; kCalcenzaHeaderCellsError for a reference outside the body.
    ErrorCode ToStoredText(const WideString& formula, WideString& stored);
    /// The typed form of a stored formula.
    ErrorCode ToDisplayText(const WideString& formula, WideString& typed);

    const FormulaCatalogue& Catalogue() const { return *fCatalogue; }
    const FormulaCells& Cells() const { return *fCells; }
    const GridAddress& FormulaCell() const { return fFormulaCell; }
    /// The prepared text of the last formula parsed.
    const WideString& GetFormula() const { return fFormula; }

private:
    ErrorCode NextToken(FormulaTokenizer& tokenizer, FormulaToken& token) const;
    ErrorCode ReadGridReference(FormulaTokenizer& tokenizer, FormulaToken& token) const;
    /// Typed form to stored form (toTyped false) or back (true).
    ErrorCode Convert(const WideString& formula, WideString& out, bool toTyped);
    ErrorCode ParseTokens(FormulaTokenizer& tokenizer, FormulaPostfixList& postfix) const;
    ErrorCode RewriteFunctionArguments(FormulaTokenizer& tokenizer, const FormulaToken& function,
                                       WideString& arguments) const;
    /// Appends the tokens of a function call's parenthesised argument list, unchanged.
    ErrorCode CopyFunctionCall(FormulaTokenizer& tokenizer, WideString& call) const;

    const FormulaCatalogue* fCatalogue;
    const FormulaCells* fCells;
    GridAddress fFormulaCell;
    WideString fFormula;
};

/// Evaluates a postfix list (consuming it) against the parser's table and formula cell and formats the
/// value: 0 with the result text, or 1 with the text "#error".
int32 EvaluateFormula(const CalcenzaFormulaParser& parser, FormulaPostfixList& postfix,
                      const WideString& formatName, WideString& result);

/// Evaluates the last expression of a postfix list, taking its tokens off the list; raises decimalCount to
/// the decimals of the cells read. Throws EvaluatorException on every failure.
double EvaluateTokens(const CalcenzaFormulaParser& parser, FormulaPostfixList& postfix, int32& decimalCount);
