#pragma once
#include "K2Vector.h"
#include "WideString.h"

/// The kinds of tokens of the formula language.
enum FormulaTokenType : int32 {
    kTokenOperator = 1,
    kTokenFunction = 2,
    kTokenNumber = 3,
    kTokenA1Reference = 4,
    kTokenOpenParen = 5,
    kTokenCloseParen = 6,
    kTokenColon = 7,
    kTokenComma = 8,
    kTokenEquals = 9,
    kTokenOpenBracket = 10,
    kTokenCloseBracket = 11,
    kTokenGridReference = 12,
    kTokenRangeKeyword = 13,
};

/// One token of a formula. A function token carries the postfix list of its rewritten arguments; copies
/// copy that list deeply.
class FormulaToken
{
public:
    FormulaToken() = default;
    FormulaToken(const WideString& text, int32 type, int32 precedence) : fText(text), fType(type), fPrecedence(precedence) {}

    WideString fText;
    int32 fType = 0;
    int32 fPrecedence = 0;
    K2Vector<FormulaToken> fArguments;
};

/// Tokens in postfix order; evaluation takes them from the end.
typedef K2Vector<FormulaToken> FormulaPostfixList;

/// Thrown by the evaluator on every failure, with the message "#error".
struct EvaluatorException
{
    const char* message;
};
