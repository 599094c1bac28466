#include "CalcenzaFormulaParser.h"
#include "CalcenzaID.h"
#include "FormulaLanguage.h"
#include "FormulaNumbers.h"
#include "QvStringUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum FunctionID : int32 { kABS = 0, kAVERAGE = 1, kINT = 2, kPRODUCT = 3, kROUND = 4, kSUM = 5 };

[[noreturn]] void Fail()
{
    throw EvaluatorException{"#error"};
}

/// The value, when it is finite: an overflow (1E300*1E300) or a NaN fails.
double Finite(double value)
{
    if (!std::isfinite(value))
        Fail();
    return value;
}

/// Tokens that take two operands; every other token is one operand.
bool IsBinary(const FormulaToken& token)
{
    return token.fType == kTokenOperator;
}

/// The index of the first token of the expression that ends at each token, as an evaluation from the end
/// of the list takes it (an operator whose operands run out at the list's start takes 0 for them).
std::vector<size_t> ExpressionStarts(const FormulaPostfixList& postfix)
{
    std::vector<size_t> start(postfix.size());
    for (size_t i = 0; i < postfix.size(); ++i) {
        if (!IsBinary(postfix[i])) {
            start[i] = i;
            continue;
        }
        const size_t right = i > 0 ? start[i - 1] : i;
        start[i] = right > 0 ? start[right - 1] : right;
    }
    return start;
}

double EvaluateOperand(const CalcenzaFormulaParser& parser, FormulaToken& token, int32& decimalCount);

/// n for a factor 10^n (n from 0 to 9), else -1.
int32 PowerOfTen(int32 factor)
{
    int64 f = 1;
    for (int32 n = 0; n <= 9; ++n, f *= 10)
        if (f == factor)
            return n;
    return -1;
}

double Apply(const FormulaToken& op, double left, double right)
{
    switch (op.fText.UTF16().empty() ? u'\0' : op.fText.UTF16()[0]) {
    case u'+':
        return left + right;
    case u'-':
        return left - right;
    case u'*':
        return left * right;
    case u'/':
        if (std::fabs(right) < 1e-8)
            Fail();
        return left / right;
    default:
        return 0;
    }
}

double EvaluateFunction(const CalcenzaFormulaParser& parser, FormulaToken& function, int32& decimalCount)
{
    FormulaPostfixList& arguments = function.fArguments;
    int32 argumentDecimals = 0;
    double value = 0;
    switch (parser.Catalogue().FindFunction(PMString(function.fText))) {
    case kROUND: {
        if (arguments.size() < 2)
            Fail();
        const FormulaToken joiner = arguments.back();
        arguments.pop_back();
        const int32 factor = QvStringUtils::ParseInt(arguments.back().fText, nullptr, nullptr);
        arguments.pop_back();
        int32 places = PowerOfTen(factor);
        if (places < 0)
            Fail();
        if (joiner.fText.UTF16() == u"/")
            places = -places;
        else if (joiner.fText.UTF16() != u"*")
            Fail();
        // ROUND(x,n) is rewritten to x*10^n, ROUND(x,-n) to x/10^n: the factor gives the place, and x is
        // rounded there on its decimal digits.
        value = RoundAtDecimals(EvaluateTokens(parser, arguments, argumentDecimals), places);
        break;
    }
    case kAVERAGE: {
        const auto count = std::count_if(arguments.begin(), arguments.end(), [](const FormulaToken& t) {
            return t.fType == kTokenNumber || t.fType == kTokenGridReference;
        });
        value = EvaluateTokens(parser, arguments, argumentDecimals);
        if (count >= 1)
            value /= static_cast<double>(count);
        break;
    }
    case kABS:
        value = std::fabs(EvaluateTokens(parser, arguments, argumentDecimals));
        break;
    case kINT:
        value = TruncateTowardZero(EvaluateTokens(parser, arguments, argumentDecimals));
        break;
    case kSUM:
    case kPRODUCT:
        value = EvaluateTokens(parser, arguments, argumentDecimals);
        break;
    default:
        Fail();
    }
    decimalCount = std::max(decimalCount, argumentDecimals);
    return value;
}

double EvaluateOperand(const CalcenzaFormulaParser& parser, FormulaToken& token, int32& decimalCount)
{
    switch (token.fType) {
    case kTokenFunction:
        return EvaluateFunction(parser, token, decimalCount);
    case kTokenNumber: {
        double value = 0;
        if (FormulaLanguage::ParseNumber(token.fText, value) != kSuccess)
            Fail();
        return value;
    }
    case kTokenGridReference: {
        GridAddress cell;
        if (FormulaLanguage::ResolveGridReference(parser.FormulaCell(), token.fText, cell) != kSuccess)
            Fail();
        // The formula's own cell holds its last result: reading it would feed the result back.
        if (parser.Cells().IsSameCell(cell, parser.FormulaCell()))
            Fail();
        WideString text;
        icu::Locale locale("en", "US");
        if (parser.Cells().GetCellText(cell, text, locale) != kSuccess)
            Fail();
        QvStringUtils::StripSpaces(text, 3);
        parser.Catalogue().NormaliseNumberText(text, locale);
        double value = 0;
        int32 cellDecimals = 0;
        if (FormulaLanguage::ParseNumber(text, value, &cellDecimals) != kSuccess)
            return 0;
        decimalCount = std::max(decimalCount, cellDecimals);
        return value;
    }
    default:
        Fail();
    }
}

} // namespace

double EvaluateTokens(const CalcenzaFormulaParser& parser, FormulaPostfixList& postfix, int32& decimalCount)
{
    if (postfix.empty())
        return 0;
    // The expression that ends the list is evaluated forward on a stack of values: the same result as
    // taking operands from the end, without a recursion as deep as the expression is long.
    const std::vector<size_t> starts = ExpressionStarts(postfix);
    const size_t first = starts.back();
    std::vector<double> values;
    for (size_t i = first; i < postfix.size(); ++i) {
        FormulaToken& token = postfix[i];
        if (!IsBinary(token)) {
            values.push_back(Finite(EvaluateOperand(parser, token, decimalCount)));
            continue;
        }
        double right = 0, left = 0;
        if (!values.empty()) {
            right = values.back();
            values.pop_back();
        }
        if (!values.empty()) {
            left = values.back();
            values.pop_back();
        }
        values.push_back(Finite(Apply(token, left, right)));
    }
    postfix.erase(postfix.begin() + static_cast<std::ptrdiff_t>(first), postfix.end());
    return values.empty() ? 0 : values.back();
}

int32 EvaluateFormula(const CalcenzaFormulaParser& parser, FormulaPostfixList& postfix,
                      const WideString& formatName, WideString& result)
{
    try {
        int32 decimalCount = 0;
        const double value = EvaluateTokens(parser, postfix, decimalCount);
        parser.Catalogue().FormatResult(formatName, decimalCount, value, result);
        return 0;
    } catch (const EvaluatorException& e) {
        result = WideString(e.message);
        return 1;
    }
}
