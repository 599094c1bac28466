#pragma once
#include "FormulaCatalogue.h"
#include "FormulaCells.h"
#include "FormulaToken.h"

#include <vector>

class FormulaTokenizer;
class RewrittenTokens;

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

    /// The deepest nesting of function calls a formula may have; a deeper one is a syntax error.
    static constexpr int32 kMaxFunctionNesting = 256;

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
    ErrorCode NextToken(RewrittenTokens& tokens, FormulaToken& token) const;
    ErrorCode ReadGridReference(FormulaTokenizer& tokenizer, FormulaToken& token) const;
    /// Rewritten arguments hold whole references already.
    ErrorCode ReadGridReference(RewrittenTokens&, FormulaToken&) const { return kSuccess; }
    /// Reads a function call's arguments from the formula text, rewrites them and parses them into the
    /// function token's argument list; nesting counts the calls the function lies in, itself included.
    ErrorCode ReadFunctionCall(FormulaTokenizer& tokenizer, FormulaToken& function, int32 nesting) const;
    /// Rewritten arguments hold parsed function calls already.
    ErrorCode ReadFunctionCall(RewrittenTokens&, FormulaToken&, int32) const { return kSuccess; }
    /// Typed form to stored form (toTyped false) or back (true).
    ErrorCode Convert(const WideString& formula, WideString& out, bool toTyped);
    template <class Tokens>
    ErrorCode ParseTokens(Tokens& tokens, FormulaPostfixList& postfix, int32 nesting) const;
    /// The tokens of a function call's arguments with commas, ranges and keywords rewritten into plain
    /// expressions, and nested calls already parsed.
    ErrorCode RewriteFunctionArguments(FormulaTokenizer& tokenizer, const FormulaToken& function,
                                       std::vector<FormulaToken>& arguments, int32 nesting) const;
    /// Rewrites ROUND's places after its ",": the arguments so far become "(" x ")" and the joiner and
    /// factor follow ("*" 10^n for n, "/" 10^n for -n).
    ErrorCode RewriteRoundPlaces(FormulaTokenizer& tokenizer, std::vector<FormulaToken>& arguments) const;
    /// Rewrites a range after its ":", whose first reference is the last argument token: a range of two
    /// different references becomes the expansion of its counting cells (expanded true).
    ErrorCode RewriteRange(FormulaTokenizer& tokenizer, const FormulaToken& function,
                           std::vector<FormulaToken>& arguments, bool& expanded) const;
    /// Appends a range keyword's counting cells in parentheses, "(0)" when none counts.
    ErrorCode RewriteKeyword(const FormulaToken& function, const FormulaToken& keyword,
                             std::vector<FormulaToken>& arguments) const;
    /// Appends the tokens of a text of references and operators, references whole.
    ErrorCode AppendTextTokens(const WideString& text, std::vector<FormulaToken>& tokens) const;
    /// A token of an operator or number text.
    FormulaToken MakeToken(const WideString& text) const;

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
