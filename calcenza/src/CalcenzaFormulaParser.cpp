/*
 * Turns a table-cell formula into postfix tokens and converts it between its typed and stored
 * text. A FormulaTokenizer splits the prepared text (spaces removed, upper-cased) at the
 * catalogue's operator characters, and Parse feeds its tokens to ParseTokens, a shunting-yard loop
 * that checks that operands and operators alternate. Each function call is cut out by
 * RewriteFunctionArguments, which replaces commas with operators, ranges and keywords with the
 * cell references FormulaLanguage expands them to, and ROUND's places with a factor. The resulting
 * vector is parsed again through RewrittenTokens into the function token's own argument list.
 * Convert walks the same tokens once, renaming functions and keywords and translating references.
 */
#include "CalcenzaFormulaParser.h"

#include "CalcenzaID.h"
#include "FormulaLanguage.h"
#include "FormulaNumbers.h"
#include "QvStringUtils.h"

#include <boost/tokenizer.hpp>

#include <cmath>
#include <string>
#include <vector>

/// The tokens of a prepared formula text and the position of the next one. Every operator character is
/// a token of its own; every run of other characters is one token.
class FormulaTokenizer
{
public:
    // No characters are dropped, each operator character is kept as a token of its own, and empty
    // tokens are skipped. With +, ( and ) as operator characters, SUM(A+BC) gives SUM, (, A, +,
    // BC, ).
    FormulaTokenizer(const WideString& text, const std::u16string& operatorChars)
    {
        typedef boost::char_separator<char16_t> Separator;
        typedef boost::tokenizer<Separator, std::u16string::const_iterator, std::u16string> Tokenizer;
        const Tokenizer tokens(text.UTF16(), Separator(u"", operatorChars.c_str()));
        for (const std::u16string& token : tokens)
            fTokens.emplace_back(token);
    }

    bool AtEnd() const { return fPosition >= fTokens.size(); }
    // Precondition: AtEnd is false.
    const WideString& Current() const { return fTokens[fPosition]; }
    void Advance() { ++fPosition; }

private:
    std::vector<WideString> fTokens;
    size_t fPosition = 0;
};

/// The rewritten arguments of a function call, each token taken once.
class RewrittenTokens
{
public:
    // Holds a reference, not a copy, so the vector must outlive this reader; Take moves each token
    // out, leaving moved-from entries behind the position.
    explicit RewrittenTokens(std::vector<FormulaToken>& tokens) : fTokens(tokens) {}

    bool AtEnd() const { return fPosition >= fTokens.size(); }
    FormulaToken Take() { return std::move(fTokens[fPosition++]); }

private:
    std::vector<FormulaToken>& fTokens;
    size_t fPosition = 0;
};

namespace {

// Compared with the catalogue's FindFunction results to choose how commas are rewritten and how
// many arguments are allowed.
enum FunctionID : int32 { kABS = 0, kAVERAGE = 1, kINT = 2, kPRODUCT = 3, kROUND = 4, kSUM = 5 };

/// Highest ROUND place count whose factor (10 to that power) fits an int32.
constexpr int32 kMaxRoundPlaces = 9;

/// Spaces removed everywhere, upper-cased.
WideString Prepared(const WideString& text)
{
    WideString prepared(text);
    QvStringUtils::StripSpaces(prepared, 3);
    // Parse and Convert both start from this text, so the tokenizer sees no spaces and every name
    // in upper case.
    return UpperCased(prepared);
}

bool IsText(const FormulaToken& token, const char16_t* text)
{
    return token.fText.UTF16() == text;
}

} // namespace

// Keeps pointers to the catalogue and cells, so both must outlive the parser and every copy of it.
CalcenzaFormulaParser::CalcenzaFormulaParser(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                                             const GridAddress& formulaCell)
    : fCatalogue(&catalogue), fCells(&cells), fFormulaCell(formulaCell)
{
}

// Classifies the current text through the catalogue and advances only on success; a failed
// classification reports a syntax error and leaves the tokenizer on the same token. The arguments
// are cleared so a reused token carries none over.
ErrorCode CalcenzaFormulaParser::NextToken(FormulaTokenizer& tokenizer, FormulaToken& token) const
{
    if (tokenizer.AtEnd())
        return kCalcenzaNoMoreTokens;
    int32 type = 0, precedence = 0;
    const ErrorCode error = FormulaLanguage::ClassifyToken(*fCatalogue, tokenizer.Current(), type, precedence);
    if (error != kSuccess)
        return kCalcenzaFormulaSyntaxError;
    token.fText = tokenizer.Current();
    token.fType = type;
    token.fPrecedence = precedence;
    token.fArguments.clear();
    tokenizer.Advance();
    return kSuccess;
}

ErrorCode CalcenzaFormulaParser::NextToken(RewrittenTokens& tokens, FormulaToken& token) const
{
    if (tokens.AtEnd())
        return kCalcenzaNoMoreTokens;
    token = tokens.Take();
    return kSuccess;
}

ErrorCode CalcenzaFormulaParser::ReadGridReference(FormulaTokenizer& tokenizer, FormulaToken& token) const
{
    // Appends each following token's text to the reference until a close bracket, so the reference
    // and its bracketed part become one token; text that ends first is a syntax error.
    for (;;) {
        FormulaToken next;
        if (NextToken(tokenizer, next) != kSuccess)
            return kCalcenzaFormulaSyntaxError;
        token.fText += next.fText;
        if (next.fType == kTokenCloseBracket)
            return kSuccess;
    }
}

FormulaToken CalcenzaFormulaParser::MakeToken(const WideString& text) const
{
    FormulaToken token(text, 0, 0);
    // Callers pass only parentheses, the joiners *, + and /, and the ROUND factor.
    FormulaLanguage::ClassifyToken(*fCatalogue, text, token.fType, token.fPrecedence);
    return token;
}

ErrorCode CalcenzaFormulaParser::AppendTextTokens(const WideString& text, std::vector<FormulaToken>& tokens) const
{
    // Expansion texts are split with the same operator characters as the formula, and each grid
    // reference is joined with its bracketed part before it is appended.
    FormulaTokenizer tokenizer(text, fCatalogue->OperatorChars());
    for (;;) {
        FormulaToken token;
        const ErrorCode error = NextToken(tokenizer, token);
        if (error == kCalcenzaNoMoreTokens)
            return kSuccess;
        if (error != kSuccess ||
            (token.fType == kTokenGridReference && ReadGridReference(tokenizer, token) != kSuccess))
            return kCalcenzaFormulaSyntaxError;
        tokens.push_back(std::move(token));
    }
}

ErrorCode CalcenzaFormulaParser::Parse(const WideString& formula, FormulaPostfixList& postfix)
{
    // fFormula keeps the prepared text for GetFormula; a formula of only spaces yields no tokens
    // and kCalcenzaNoMoreTokens.
    fFormula = Prepared(formula);
    FormulaTokenizer tokenizer(fFormula, fCatalogue->OperatorChars());
    if (tokenizer.AtEnd())
        return kCalcenzaNoMoreTokens;
    return ParseTokens(tokenizer, postfix, 0);
}

// The top level parses at nesting 0 and passes 1 to a first call, so 256 calls nested in one
// another pass and a 257th is refused.
ErrorCode CalcenzaFormulaParser::ReadFunctionCall(FormulaTokenizer& tokenizer, FormulaToken& function,
                                                  int32 nesting) const
{
    // The limit keeps the recursion of parsing, evaluating and destroying a token shallow.
    if (nesting > kMaxFunctionNesting)
        return kCalcenzaFormulaSyntaxError;
    std::vector<FormulaToken> arguments;
    const ErrorCode error = RewriteFunctionArguments(tokenizer, function, arguments, nesting);
    if (error != kSuccess)
        return error;
    // The overloads for RewrittenTokens treat references as whole and calls as already parsed, so
    // ParseTokens can take the rewritten tokens as they are and fill the function token's own
    // argument list.
    RewrittenTokens rewritten(arguments);
    return ParseTokens(rewritten, function.fArguments, nesting);
}

template <class Tokens>
ErrorCode CalcenzaFormulaParser::ParseTokens(Tokens& tokens, FormulaPostfixList& postfix, int32 nesting) const
{
    // Operands go straight to postfix; operators and open parentheses wait on this stack until an
    // operator of equal or lower precedence or a close parenthesis pops them.
    std::vector<FormulaToken> stack;
    // Enforces alternation: two operands or two operators in a row are syntax errors.
    bool expectingOperand = true;
    bool seenEquals = false;
    for (;;) {
        FormulaToken token;
        ErrorCode error = NextToken(tokens, token);
        if (error == kCalcenzaNoMoreTokens)
            break;
        if (error != kSuccess)
            return kCalcenzaFormulaSyntaxError;

        switch (token.fType) {
        // The equals sign emits nothing and may appear at most once.
        case kTokenEquals:
            if (seenEquals)
                return kCalcenzaFormulaSyntaxError;
            seenEquals = true;
            expectingOperand = true;
            break;
        case kTokenNumber:
        case kTokenRangeKeyword:
            if (!expectingOperand)
                return kCalcenzaFormulaSyntaxError;
            postfix.push_back(std::move(token));
            expectingOperand = false;
            break;
        case kTokenGridReference:
            if (!expectingOperand || ReadGridReference(tokens, token) != kSuccess)
                return kCalcenzaFormulaSyntaxError;
            postfix.push_back(std::move(token));
            expectingOperand = false;
            break;
        case kTokenFunction:
            if (!expectingOperand)
                return kCalcenzaFormulaSyntaxError;
            // With the formula tokenizer this reads, rewrites and parses the whole call; with
            // rewritten tokens the call was parsed during the rewrite and is only pushed.
            error = ReadFunctionCall(tokens, token, nesting + 1);
            if (error != kSuccess)
                return error;
            postfix.push_back(std::move(token));
            expectingOperand = false;
            break;
        case kTokenOperator:
            if (expectingOperand)
                return kCalcenzaFormulaSyntaxError;
            // Popping on equal precedence groups left to right: 8-2-1 gives 8 2 - 1 -, that is
            // (8-2)-1.
            while (!stack.empty() && stack.back().fPrecedence >= token.fPrecedence) {
                postfix.push_back(std::move(stack.back()));
                stack.pop_back();
            }
            stack.push_back(std::move(token));
            expectingOperand = true;
            break;
        case kTokenOpenParen:
            stack.push_back(std::move(token));
            break;
        case kTokenCloseParen:
            // Pops operators back to the matching open parenthesis, which is discarded; a close
            // parenthesis without one is a syntax error.
            for (;;) {
                if (stack.empty())
                    return kCalcenzaFormulaSyntaxError;
                if (stack.back().fType == kTokenOpenParen) {
                    stack.pop_back();
                    break;
                }
                postfix.push_back(std::move(stack.back()));
                stack.pop_back();
            }
            break;
        case kTokenComma:
            // Commas only separate and emit nothing.
            if (expectingOperand)
                return kCalcenzaFormulaSyntaxError;
            expectingOperand = true;
            break;
        case kTokenColon: {
            FormulaToken second;
            error = NextToken(tokens, second);
            if (error != kSuccess)
                return error;
            // A range needs its first reference as the last postfix token; the output is first,
            // second, colon, so the colon acts as a binary operator on the two references.
            if (postfix.empty() || postfix.back().fType != kTokenGridReference ||
                second.fType != kTokenGridReference || ReadGridReference(tokens, second) != kSuccess)
                return kCalcenzaFormulaSyntaxError;
            postfix.push_back(std::move(second));
            postfix.push_back(std::move(token));
            expectingOperand = false;
            break;
        }
        default: // A1 references and brackets belong to the typed form only
            return kCalcenzaFormulaSyntaxError;
        }
    }
    // Anything other than an operator left on the stack is an unmatched open parenthesis.
    while (!stack.empty()) {
        if (stack.back().fType != kTokenOperator)
            return kCalcenzaFormulaSyntaxError;
        postfix.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    return kSuccess;
}

ErrorCode CalcenzaFormulaParser::RewriteRoundPlaces(FormulaTokenizer& tokenizer,
                                                    std::vector<FormulaToken>& arguments) const
{
    // ROUND(x,n) becomes ((x)*10^n), ROUND(x,-n) becomes ((x)/10^n).
    FormulaToken places;
    // Called right after ROUND's comma, which is not written; the places are a number, optionally
    // after a minus sign that switches the joiner to division.
    if (NextToken(tokenizer, places) != kSuccess)
        return kCalcenzaFormulaSyntaxError;
    const char* joiner = "*";
    if (IsText(places, u"-")) {
        joiner = "/";
        if (NextToken(tokenizer, places) != kSuccess)
            return kCalcenzaFormulaSyntaxError;
    }
    if (places.fType != kTokenNumber)
        return kCalcenzaFormulaSyntaxError;
    const int32 n = QvStringUtils::ParseInt(places.fText, nullptr, nullptr);
    if (n < 0 || n > kMaxRoundPlaces)
        return kCalcenzaFormulaSyntaxError;
    WideString factor;
    // Example: for ROUND(X,2) with X one token, the arguments are (, X when the comma is read and
    // become (, (, X, ), *, 100; the call's own close parenthesis then completes ((X)*100). The
    // limit of 9 keeps 10^n within int32.
    QvStringUtils::AppendInt(factor, static_cast<int32>(std::pow(10.0f, static_cast<float>(n))));
    arguments.insert(arguments.begin(), MakeToken(WideString("(")));
    arguments.push_back(MakeToken(WideString(")")));
    arguments.push_back(MakeToken(WideString(joiner)));
    arguments.push_back(MakeToken(factor));
    return kSuccess;
}

ErrorCode CalcenzaFormulaParser::RewriteRange(FormulaTokenizer& tokenizer, const FormulaToken& function,
                                              std::vector<FormulaToken>& arguments, bool& expanded) const
{
    FormulaToken second;
    if (NextToken(tokenizer, second) != kSuccess || second.fType != kTokenGridReference ||
        ReadGridReference(tokenizer, second) != kSuccess)
        return kCalcenzaFormulaSyntaxError;
    // The caller's lastWrittenType check ensures that this last token is a reference.
    const WideString& first = arguments.back().fText;
    expanded = second.fText != first;
    if (!expanded)
        return kSuccess; // the one reference written stays
    WideString expansion;
    if (FormulaLanguage::ExpandRangeArgument(*fCatalogue, *fCells, fFormulaCell, function.fText, first, second.fText,
                                             expansion) != kSuccess)
        return kCalcenzaFormulaSyntaxError;
    // The first reference is replaced by the tokens of the expansion text, with each reference
    // read whole.
    arguments.pop_back();
    return AppendTextTokens(expansion, arguments);
}

ErrorCode CalcenzaFormulaParser::RewriteKeyword(const FormulaToken& function, const FormulaToken& keyword,
                                                std::vector<FormulaToken>& arguments) const
{
    WideString expansion;
    if (FormulaLanguage::ExpandKeywordArgument(*fCatalogue, *fCells, fFormulaCell, function.fText, keyword.fText,
                                               expansion) != kSuccess)
        return kCalcenzaFormulaSyntaxError;
    // Parentheses keep the expansion a single operand of the joining operators, so inside PRODUCT
    // it gives x*(a+b) and not x*a+b; with no counting cells the operand is 0.
    if (expansion.IsEmpty())
        expansion = WideString("0");
    arguments.push_back(MakeToken(WideString("(")));
    if (AppendTextTokens(expansion, arguments) != kSuccess)
        return kCalcenzaFormulaSyntaxError;
    arguments.push_back(MakeToken(WideString(")")));
    return kSuccess;
}

ErrorCode CalcenzaFormulaParser::RewriteFunctionArguments(FormulaTokenizer& tokenizer, const FormulaToken& function,
                                                          std::vector<FormulaToken>& arguments, int32 nesting) const
{
    // ABS and INT refuse commas, ROUND takes a places argument, PRODUCT joins its arguments with
    // *, and any other function joins them with +, so SUM(A,B,C) becomes (A+B+C).
    const int32 functionID = fCatalogue->FindFunction(PMString(function.fText));
    int32 depth = 0;
    bool roundHasPlaces = false;
    // The type of the last token written; a range's first reference is the last token when it is a reference.
    int32 lastWrittenType = 0;

    for (;;) {
        FormulaToken token;
        if (NextToken(tokenizer, token) != kSuccess)
            return kCalcenzaFormulaSyntaxError;
        // Only the first token can meet depth 0, because the loop ends as soon as the call's
        // closing parenthesis brings depth back to 0.
        if (depth == 0 && token.fType != kTokenOpenParen)
            return kCalcenzaFormulaSyntaxError;

        switch (token.fType) {
        case kTokenOpenParen:
            ++depth;
            break;
        case kTokenCloseParen:
            --depth;
            break;
        case kTokenGridReference:
            if (ReadGridReference(tokenizer, token) != kSuccess)
                return kCalcenzaFormulaSyntaxError;
            break;
        case kTokenComma:
            if (functionID == kABS || functionID == kINT)
                return kCalcenzaFormulaSyntaxError;
            if (functionID == kROUND) {
                if (roundHasPlaces || RewriteRoundPlaces(tokenizer, arguments) != kSuccess)
                    return kCalcenzaFormulaSyntaxError;
                roundHasPlaces = true;
                lastWrittenType = kTokenNumber;
                continue;
            }
            token = MakeToken(WideString(functionID == kPRODUCT ? "*" : "+"));
            break;
        case kTokenColon: {
            bool expanded = false;
            // A colon is valid only right after a reference token; after an expanded range
            // lastWrittenType is 0, so a second colon there fails.
            if (lastWrittenType != kTokenGridReference ||
                RewriteRange(tokenizer, function, arguments, expanded) != kSuccess)
                return kCalcenzaFormulaSyntaxError;
            lastWrittenType = expanded ? 0 : kTokenGridReference;
            continue;
        }
        case kTokenRangeKeyword:
            if (RewriteKeyword(function, token, arguments) != kSuccess)
                return kCalcenzaFormulaSyntaxError;
            lastWrittenType = kTokenRangeKeyword;
            continue;
        case kTokenFunction:
            // A nested call is read, rewritten and parsed once, where it stands.
            if (ReadFunctionCall(tokenizer, token, nesting + 1) != kSuccess)
                return kCalcenzaFormulaSyntaxError;
            break;
        default:
            break;
        }

        lastWrittenType = token.fType;
        arguments.push_back(std::move(token));
        // Breaking at depth 0 leaves the call's closing parenthesis written and the tokenizer just
        // past it.
        if (depth == 0)
            break;
    }
    // ROUND without places is refused, just as ROUND with a second comma is refused above.
    if (functionID == kROUND && !roundHasPlaces)
        return kCalcenzaFormulaSyntaxError;
    return kSuccess;
}

ErrorCode CalcenzaFormulaParser::ToStoredText(const WideString& formula, WideString& stored)
{
    return Convert(formula, stored, false);
}

ErrorCode CalcenzaFormulaParser::ToDisplayText(const WideString& formula, WideString& typed)
{
    return Convert(formula, typed, true);
}

// Walks the tokens once without parsing, so structure is not checked here. Function and keyword
// names are looked up and written in the target form, references are converted in one direction
// and kept in the other, and everything else is copied as prepared, without spaces and
// upper-cased.
ErrorCode CalcenzaFormulaParser::Convert(const WideString& formula, WideString& out, bool toTyped)
{
    fFormula = Prepared(formula);
    FormulaTokenizer tokenizer(fFormula, fCatalogue->OperatorChars());
    if (tokenizer.AtEnd())
        return kCalcenzaNoMoreTokens;
    // The output is cleared only after the empty check, so an empty formula leaves out untouched;
    // a later failure leaves partial text in out.
    out.Clear();
    for (;;) {
        FormulaToken token;
        const ErrorCode error = NextToken(tokenizer, token);
        if (error == kCalcenzaNoMoreTokens)
            return kSuccess;
        if (error != kSuccess)
            return error;
        WideString name;
        switch (token.fType) {
        case kTokenFunction:
            fCatalogue->GetFunctionName(name, fCatalogue->FindFunction(PMString(token.fText)), toTyped);
            out += name;
            break;
        case kTokenRangeKeyword:
            fCatalogue->GetRangeKeywordName(name, fCatalogue->FindRangeKeyword(PMString(token.fText)), toTyped);
            out += name;
            break;
        case kTokenA1Reference:
            if (toTyped) {
                out += token.fText;
            } else if (const ErrorCode a1Error = FormulaLanguage::A1ToGrid(*fCells, fFormulaCell, token.fText, out)) {
                return a1Error;
            }
            break;
        case kTokenGridReference:
            if (!toTyped) {
                out += token.fText;
            } else {
                // A stored grid reference spans several tokens, so it is read whole before
                // GridToA1 writes its A1 form relative to the formula cell.
                if (ReadGridReference(tokenizer, token) != kSuccess)
                    return kCalcenzaFormulaSyntaxError;
                FormulaLanguage::GridToA1(fFormulaCell, token.fText, out);
            }
            break;
        default:
            out += token.fText;
            break;
        }
    }
}
