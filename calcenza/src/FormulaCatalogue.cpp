/*
 * Builds, once in its constructor, the tables the formula code works from: range keywords,
 * functions and operators with token types and precedences, and 36 number formats that each pair a
 * printf-style pattern with a grouping and decimal-comma treatment. Lookups go by index or by
 * name, a name matching either its translation or its key. RecognizeNumber turns a user's sample
 * such as $1,234.10 into a pattern, a kind and a treatment. FormatResult prints a value through a
 * format ID or such a sample, and NormaliseNumberText brings locale number text back to digits
 * with a dot.
 */
#include "FormulaCatalogue.h"

#include "CalcenzaID.h"
#include "FormulaToken.h"
#include "FormulaNumbers.h"
#include "QvStringUtils.h"

#include <boost/tokenizer.hpp>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Joins the currency sign of the built-in patterns to the number; samples use a plain space
// instead.
constexpr UTF16TextChar kNoBreakSpace = 0x00A0;
constexpr int32 kFormatCount = 36;

PMString Translated(const WideString& key)
{
    PMString text(key);
    text.Translate();
    return text;
}

WideString Units(const std::u16string& units)
{
    return WideString(units);
}

// A currency of 0 leaves the prefix empty; Pattern(euro, 2) gives the euro sign, a no-break space
// and 2 decimals.
NumberPattern Pattern(UTF16TextChar currency, int32 decimals, bool percent = false)
{
    NumberPattern p;
    if (currency != 0) {
        p.prefix.Append(currency);
        p.prefix.Append(kNoBreakSpace);
    }
    p.decimals = decimals;
    p.percent = percent;
    return p;
}

// groupFrom is the lowest index of a digit that a separator may follow, and integerPart makes
// grouping start left of the last dot; see FormatResult.
FormatTreatment Grouping(UTF16TextChar separator, bool integerPart, int32 from, bool parenthesesFrom3 = false,
                         bool decimalComma = false)
{
    FormatTreatment t;
    t.separator = separator;
    t.integerPart = integerPart;
    t.groupFrom = from;
    t.parenthesesFrom3 = parenthesesFrom3;
    t.decimalComma = decimalComma;
    return t;
}

FormatTreatment DecimalComma()
{
    FormatTreatment t;
    t.decimalComma = true;
    return t;
}

const FormatTreatment kNoTreatment;

/// The treatment of a sample's kind.
FormatTreatment TreatmentOfKind(int32 kind)
{
    // Only the kinds with a comma group: -9 and -7 also had a dot, so grouping starts left of it,
    // and currency kinds start at index 2 to pass the sign and space of the prefix.
    switch (kind) {
    case -9:
        return Grouping(u',', true, 2);
    case -4:
        return Grouping(u',', false, 2);
    case -7:
        return Grouping(u',', true, 0);
    case -2:
        return Grouping(u',', false, 0);
    default:
        return kNoTreatment;
    }
}

/// A space, tab or no-break space.
bool IsSpace(UTF32TextChar c)
{
    // Also counts 0x202F, the narrow no-break space.
    return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x202F;
}

bool IsDigit(UTF16TextChar c)
{
    return c >= u'0' && c <= u'9';
}

/// The decimal separator of a locale (its first code point); 0 when ICU has no number format for it.
/// Kept per thread by locale name, since making a number format is costly.
UChar32 DecimalSeparatorOf(const icu::Locale& locale)
{
    // A locale's answer, 0 included, is stored under its name, so each locale builds at most one
    // number format per thread.
    thread_local std::map<std::string, UChar32> known;
    const std::string name = locale.getName();
    const auto found = known.find(name);
    if (found != known.end())
        return found->second;

    UChar32 separator = 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    if (format && U_SUCCESS(status)) {
        // Falls back to a dot when the format is not a DecimalFormat or gives an empty symbol.
        separator = u'.';
        if (const auto* decimal = dynamic_cast<const icu::DecimalFormat*>(format.get())) {
            if (const icu::DecimalFormatSymbols* symbols = decimal->getDecimalFormatSymbols()) {
                const icu::UnicodeString& symbol =
                    symbols->getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
                if (symbol.length() > 0)
                    separator = symbol.char32At(0);
            }
        }
    }
    known.emplace(name, separator);
    return separator;
}

} // namespace

FormulaFunction::FormulaFunction(int32 id, int32 precedence, int32 tokenType, const char* name,
                                 const char* example)
    : fID(id), fPrecedence(precedence), fTokenType(tokenType), fName(name), fExample(example)
{
}

FormulaFunctionGroup::FormulaFunctionGroup(int32 id, const char* name) : fID(id), fName(name) {}

FormulaFormat::FormulaFormat(int32 id, const char* name, const NumberPattern& pattern,
                             const FormatTreatment& treatment)
    : fID(id), fName(name), fPattern(pattern), fTreatment(treatment)
{
}

WideString NumberPattern::ToText() const
{
    // Builds a printf-style pattern: prefix $ and a space with 2 decimals gives $ %.2f, and a
    // percent pattern with 1 decimal gives %.1f%%.
    WideString text(prefix);
    text += WideString("%.");
    text += WideString(std::to_string(decimals).c_str());
    text += WideString("f");
    if (percent)
        text += WideString("%%");
    return text;
}

WideString UpperCased(const WideString& text)
{
    WideString upper;
    const int32 n = text.CharCount();
    // Upper-cases code point by code point through UnicodeClass.
    for (int32 i = 0; i < n; ++i)
        upper.Append(UnicodeClass::ToUpper(text.GetUTF32TextChar(i)));
    return upper;
}

FormulaCatalogue::FormulaCatalogue()
{
    BuildFormulaCatalogue();
}

void FormulaCatalogue::BuildFormulaCatalogue()
{
    // In every list below each ID equals the entry's position, so an ID found by name can be
    // passed back as an index.
    fKeywords = {{0, "ABOVE"}, {1, "LEFT"}, {2, "BELOW"}, {3, "RIGHT"}};

    fFunctions = {
        {0, 1, kTokenFunction, "ABS", "ABS(A1)"},
        {1, 1, kTokenFunction, "AVERAGE", "AVERAGE(A1:A3)"},
        {2, 1, kTokenFunction, "INT", "INT(A1)"},
        {3, 1, kTokenFunction, "PRODUCT", "PRODUCT(ABOVE)"},
        {4, 1, kTokenFunction, "ROUND", "ROUND(A1+A2,2)"},
        {5, 1, kTokenFunction, "SUM", "SUM(A1,B1,C1)"},
    };

    // Multiplication and division bind at 3, addition and subtraction at 2; brackets, colon, comma
    // and equals carry 0.
    fOperators = {
        {0, 2, kTokenOperator, "+", ""},       {1, 2, kTokenOperator, "-", ""},
        {2, 3, kTokenOperator, "*", ""},       {3, 3, kTokenOperator, "/", ""},
        {4, 0, kTokenOpenParen, "(", ""},      {5, 0, kTokenCloseParen, ")", ""},
        {6, 0, kTokenColon, ":", ""},          {7, 0, kTokenComma, ",", ""},
        {8, 0, kTokenEquals, "=", ""},         {9, 0, kTokenOpenBracket, "[", ""},
        {10, 0, kTokenCloseBracket, "]", ""},
    };
    // Each operator name is one character, so its first code unit stands for it; the list is
    // cleared first so a rebuild does not append twice.
    fOperatorChars.clear();
    for (const FormulaFunction& op : fOperators)
        fOperatorChars.push_back(op.fName.UTF16().at(0));

    const UTF16TextChar dollar = u'$', euro = 0x20AC, pound = 0x00A3, yen = 0x00A5;
    const FormatTreatment none;
    // The Paren treatments are for the dollar formats, whose negatives FormatResult puts in
    // parentheses and then groups from index 3.
    const FormatTreatment commaWholeParen = Grouping(u',', false, 2, true);
    const FormatTreatment commaIntParen = Grouping(u',', true, 2, true);
    const FormatTreatment commaWhole2 = Grouping(u',', false, 2);
    const FormatTreatment commaInt2 = Grouping(u',', true, 2);
    const FormatTreatment commaWhole0 = Grouping(u',', false, 0);
    const FormatTreatment commaInt0 = Grouping(u',', true, 0);

    // Names double as translation keys and as what FindFormat matches; ID 0 prints with no
    // pattern.
    fFormats = {
        {0, "FormatNone", NumberPattern(), none},
        {1, "$ 1234;($ 1234)", Pattern(dollar, 0), none},
        {2, "$ 1,234;($ 1,234)", Pattern(dollar, 0), commaWholeParen},
        {3, "$ 1234.10;($ 1234.10)", Pattern(dollar, 2), none},
        {4, "$ 1,234.10;($ 1,234.10)", Pattern(dollar, 2), commaIntParen},
        {5, "E 1234", Pattern(euro, 0), none},
        {6, "E 1,234", Pattern(euro, 0), commaWhole2},
        {7, "E 1234.10", Pattern(euro, 2), none},
        {8, "E 1,234.10", Pattern(euro, 2), commaInt2},
        {9, "P 1234", Pattern(pound, 0), none},
        {10, "P 1,234", Pattern(pound, 0), commaWhole2},
        {11, "P 1234.10", Pattern(pound, 2), none},
        {12, "P 1,234.10", Pattern(pound, 2), commaInt2},
        {13, "Y 1234", Pattern(yen, 0), none},
        {14, "Y 1,234", Pattern(yen, 0), commaWhole2},
        {15, "Y 1234.10", Pattern(yen, 2), none},
        {16, "Y 1,234.10", Pattern(yen, 2), commaInt2},
        {17, "1234", Pattern(0, 0), none},
        {18, "1,234", Pattern(0, 0), commaWhole0},
        {19, "1234.1", Pattern(0, 1), none},
        {20, "1,234.1", Pattern(0, 1), commaInt0},
        {21, "1234.10", Pattern(0, 2), none},
        {22, "1,234.10", Pattern(0, 2), commaInt0},
        {23, "12%", Pattern(0, 0, true), none},
        {24, "1.1%", Pattern(0, 1, true), none},
        {25, "1.10%", Pattern(0, 2, true), none},
        {26, "1.234", Pattern(0, 0), Grouping(u'.', false, 0)},
        {27, "1234,1", Pattern(0, 1), DecimalComma()},
        {28, "1.234,1", Pattern(0, 1), Grouping(u'.', true, 0, false, true)},
        {29, "1234,10", Pattern(0, 2), DecimalComma()},
        {30, "1.234,10", Pattern(0, 2), Grouping(u'.', true, 0, false, true)},
        {31, "E 1.234", Pattern(euro, 0), Grouping(u'.', false, 2)},
        {32, "E 1234,10", Pattern(euro, 2), DecimalComma()},
        {33, "E 1.234,10", Pattern(euro, 2), Grouping(u'.', true, 2, false, true)},
        {34, "1,1%", Pattern(0, 1, true), DecimalComma()},
        {35, "1,10%", Pattern(0, 2, true), DecimalComma()},
    };
}

void FormulaCatalogue::FillFunctionList(K2Vector<PMString>& list) const
{
    // Appends to the list without clearing it.
    for (const FormulaFunction& f : fFunctions)
        list.push_back(Translated(f.fName));
}

void FormulaCatalogue::GetFunctionName(WideString& name, int32 index, bool16 translated) const
{
    name.Clear();
    // Out of range leaves the name empty.
    if (index < 0 || index >= fFunctions.Length())
        return;
    name = translated ? Translated(fFunctions[index].fName).AsWide() : fFunctions[index].fName;
}

void FormulaCatalogue::GetFunctionExample(WideString& example, int32 index) const
{
    example.Clear();
    if (index >= 0 && index < fFunctions.Length())
        example = Translated(fFunctions[index].fExample).AsWide();
}

int32 FormulaCatalogue::GetFunctionTokenType(int32 index) const
{
    return index >= 0 && index < fFunctions.Length() ? fFunctions[index].fTokenType : -1;
}

int32 FormulaCatalogue::GetFunctionPrecedence(int32 index) const
{
    return index >= 0 && index < fFunctions.Length() ? fFunctions[index].fPrecedence : -1;
}

int32 FormulaCatalogue::FindFunction(const PMString& name) const
{
    for (const FormulaFunction& f : fFunctions) {
        // A name matches either in translation or as its key; -1 when no function matches.
        if (Translated(f.fName) == name || f.fName == name)
            return f.fID;
    }
    return -1;
}

int32 FormulaCatalogue::FindRangeKeyword(const PMString& name) const
{
    for (const FormulaFunctionGroup& k : fKeywords) {
        if (Translated(k.fName) == name || k.fName == name)
            return k.fID;
    }
    return -1;
}

void FormulaCatalogue::GetRangeKeywordName(WideString& name, int32 index, bool16 translated) const
{
    name.Clear();
    if (index < 0 || index >= fKeywords.Length())
        return;
    name = translated ? Translated(fKeywords[index].fName).AsWide() : fKeywords[index].fName;
}

void FormulaCatalogue::FillFormatList(K2Vector<PMString>& list) const
{
    for (const FormulaFormat& f : fFormats) {
        PMString name(f.fName);
        name.Translate();
        list.push_back(name);
    }
}

int32 FormulaCatalogue::FindFormat(const PMString& name) const
{
    for (const FormulaFormat& f : fFormats) {
        PMString translated(f.fName);
        translated.Translate();
        if (translated == name || f.fName == name)
            return f.fID;
    }
    return -1;
}

void FormulaCatalogue::GetFormatName(PMString& name, int32 index, bool16 translatedNone) const
{
    name.Clear();
    if (index < 0 || index >= fFormats.Length())
        return;
    name = fFormats[index].fName;
    // Only the none format is translated, and only when asked; the others are returned as their
    // keys.
    if (index == 0 && translatedNone)
        name.Translate();
}

void FormulaCatalogue::GetFormatPattern(WideString& pattern, int32 index) const
{
    pattern.Clear();
    // Index 0 is excluded, so the none format gives an empty pattern.
    if (index > 0 && index < fFormats.Length())
        pattern = fFormats[index].fPattern.ToText();
}

bool FormulaCatalogue::FindOperator(const WideString& name, int32& tokenType, int32& precedence) const
{
    for (const FormulaFunction& op : fOperators) {
        // On no match, tokenType and precedence keep their values.
        if (op.fName == name) {
            tokenType = op.fTokenType;
            precedence = op.fPrecedence;
            return true;
        }
    }
    return false;
}

int32 FormulaCatalogue::GetOperatorChars(char* buffer) const
{
    int32 n = 0;
    // Writes one character per operator, 11 here, and a terminating zero, so the buffer needs room
    // for 12.
    for (const FormulaFunction& op : fOperators)
        buffer[n++] = static_cast<char>(op.fName.UTF16().at(0));
    buffer[n] = '\0';
    return n;
}

ErrorCode FormulaCatalogue::RecognizeNumber(const WideString& sample, NumberPattern& pattern, int32& kind,
                                            FormatTreatment& treatment) const
{
    WideString text(sample);
    QvStringUtils::StripSpaces(text, 3);
    text = UpperCased(text);

    typedef boost::char_separator<char16_t> Separator;
    typedef boost::tokenizer<Separator, std::u16string::const_iterator, std::u16string> Tokenizer;
    const std::u16string& units = text.UTF16();
    // The kept delimiters make each digit, dot, percent sign and comma a token of its own, while
    // any other run of characters forms one token: $1,234.10 gives $, 1, a comma, 2, 3, 4, a dot,
    // 1 and 0.
    const Tokenizer tokens(units, Separator(u"", u"1234567890.%,"));

    int32 integerDigits = 0, decimalDigits = 0;
    bool dot = false, comma = false, percent = false, currency = false;
    UTF16TextChar sign = 0;
    for (const std::u16string& token : tokens) {
        const UTF16TextChar c = token[0];
        if (token.size() == 1 && IsDigit(c)) {
            // Digits count toward the integer part until the dot is seen: 12.5 gives 2 integer
            // digits and 1 decimal digit, and a comma only sets its flag.
            ++(dot ? decimalDigits : integerDigits);
        } else if (token == u".") {
            if (dot)
                return kCalcenzaFormulaSyntaxError;
            dot = true;
        } else if (token == u",") {
            if (comma)
                return kCalcenzaFormulaSyntaxError;
            comma = true;
        } else if (token == u"%") {
            if (percent || currency || comma)
                return kCalcenzaFormulaSyntaxError;
            percent = true;
        } else {
            // Any other token is taken as the currency sign and must be a single code unit and the
            // only one; a word such as USD fails.
            if (token.size() != 1 || currency)
                return kCalcenzaFormulaSyntaxError;
            currency = true;
            sign = c;
        }
    }
    // A number needs an integer digit, and a dot needs a decimal digit after it, so .5 and 5. both
    // fail.
    if (integerDigits < 1 || (dot && decimalDigits < 1))
        return kCalcenzaFormulaSyntaxError;

    // BuildSamplePattern: the currency sign that was found (wherever it stood) and one space.
    pattern = NumberPattern();
    if (currency) {
        pattern.prefix.Append(sign);
        pattern.prefix.Append(u' ');
    }
    pattern.decimals = decimalDigits;
    pattern.percent = percent;
    // Kinds are negative so they never fall in the format IDs 1 to 4 that FormatResult puts in
    // parentheses: $1,234.10 gives -9, 12% gives -5 and 1234 gives -1.
    if (currency)
        kind = dot ? (comma ? -9 : -8) : (comma ? -4 : -3);
    else if (percent)
        kind = -5;
    else
        kind = dot ? (comma ? -7 : -6) : (comma ? -2 : -1);
    treatment = TreatmentOfKind(kind);
    return kSuccess;
}

bool16 FormulaCatalogue::ParseFormatSample(const WideString& sample, WideString& pattern, int32& kind) const
{
    NumberPattern parsed;
    FormatTreatment treatment;
    int32 parsedKind = 0;
    // On failure the outputs keep their values.
    if (RecognizeNumber(sample, parsed, parsedKind, treatment) != kSuccess)
        return kFalse;
    pattern = parsed.ToText();
    kind = parsedKind;
    return kTrue;
}

bool16 FormulaCatalogue::IsValidFormatSample(const WideString& sample) const
{
    NumberPattern parsed;
    FormatTreatment treatment;
    int32 kind = 0;
    return RecognizeNumber(sample, parsed, kind, treatment) == kSuccess;
}

void FormulaCatalogue::FormatResult(const WideString& formatName, int32 decimalCount, double value,
                                    WideString& text) const
{
    text.Clear();
    // An empty name means format 0; a name that is no catalogue format gives -1 and is read as a
    // sample below.
    const int32 id = formatName.IsEmpty() ? 0 : FindFormat(PMString(formatName));
    if (id == 0) {
        // Format 0 prints at least 2 decimals, then drops trailing zeros and a bare dot: 3.50
        // becomes 3.5 and 4.00 becomes 4.
        std::string printed = PrintFixed(value, decimalCount > 2 ? decimalCount : 2);
        while (!printed.empty() && printed.back() == '0')
            printed.pop_back();
        if (!printed.empty() && printed.back() == '.')
            printed.pop_back();
        text = WideString(printed.c_str());
        return;
    }

    NumberPattern pattern;
    FormatTreatment treatment;
    // A built-in format's ID is its kind; a sample overwrites kind with a negative one.
    int32 kind = id;
    if (id > 0) {
        pattern = fFormats[id].fPattern;
        treatment = fFormats[id].fTreatment;
    } else {
        WideString sample(formatName);
        QvStringUtils::StripSpaces(sample, 3);
        if (RecognizeNumber(sample, pattern, kind, treatment) != kSuccess) {
            // An unreadable sample prints the translation of the #error key.
            text = Translated(WideString("#error")).AsWide();
            return;
        }
    }

    // A value that shows as zero shows without a sign, so also without parentheses.
    const bool parentheses =
        kind >= 1 && kind <= 4 && value < -1e-8 && PrintFixed(value, pattern.decimals).front() == '-';
    if (parentheses)
        text.Append(u'(');
    text += pattern.prefix;
    // Value -5 in format 3 gives ($ 5.00), the sign turned into the parentheses.
    text += WideString(PrintFixed(parentheses ? -value : value, pattern.decimals).c_str());
    if (pattern.percent)
        text.Append(u'%');
    if (parentheses)
        text.Append(u')');

    // Decimal comma and grouping work on code units: the text is ASCII apart from the prefix, whose
    // characters are each one unit.
    std::u16string units = text.UTF16();
    const bool endsInParen = !units.empty() && units.back() == u')';
    // h is the last integer digit to group back from: the last character, or the one before a
    // closing parenthesis, or with integerPart the one before the last dot.
    int32 h = static_cast<int32>(units.size()) - (endsInParen ? 2 : 1);
    const size_t lastDot = units.rfind(u'.');
    if (treatment.integerPart && lastDot != std::u16string::npos)
        h = static_cast<int32>(lastDot) - 1;
    // The dot was located before this swap and grouping only inserts, so 1234.10 in format 30
    // becomes 1234,10 and then 1.234,10.
    if (treatment.decimalComma && lastDot != std::u16string::npos)
        units[lastDot] = u',';
    if (treatment.separator != 0) {
        // A closing parenthesis means an opening one shifted the prefix right by one, so grouping
        // then starts no lower than index 3.
        const int32 from = treatment.parenthesesFrom3 && endsInParen ? 3 : treatment.groupFrom;
        // Steps left by three from h; inserting to the right of i never moves the digits still to
        // visit. In format 4, $ 1234.10 has h at 5, so the comma goes after index 2 to give $
        // 1,234.10; IsDigit stops the walk at a sign, so -123 gets no comma after the minus.
        for (int32 i = h - 3; i >= from && IsDigit(units[i]); i -= 3)
            units.insert(units.begin() + i + 1, treatment.separator);
    }
    text = Units(units);
}

void FormulaCatalogue::NormaliseNumberText(WideString& text, const icu::Locale& locale) const
{
    const UChar32 separator = DecimalSeparatorOf(locale);
    // Without a number format for the locale the text is left as it is.
    if (separator == 0)
        return;
    WideString out;
    const int32 n = text.CharCount();
    int32 first = -1, last = -1; // the first and last characters that are not spaces
    for (int32 i = 0; i < n; ++i) {
        const UTF32TextChar c = text.GetUTF32TextChar(i);
        if (!IsSpace(c)) {
            if (first < 0)
                first = i;
            last = i;
        }
        // Only digits, signs and the locale's decimal separator survive, the separator as a dot:
        // with a comma separator, ( 1.234,5 ) keeps 1234.5 and, through the parentheses check
        // below, becomes -1234.5.
        if (c == static_cast<UTF32TextChar>(separator))
            out.Append(u'.');
        else if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9'))
            out.Append(c);
    }
    // A number in parentheses is negative, as formats 1 to 4 write one ("($ 5.00)").
    const std::u16string& kept = out.UTF16();
    // Needs two distinct non-space characters at the ends and a number with no explicit sign.
    if (first >= 0 && first < last && text.GetUTF32TextChar(first) == u'(' && text.GetUTF32TextChar(last) == u')' &&
        !kept.empty() && kept[0] != u'-' && kept[0] != u'+')
        out.Insert(WideString("-"), 0);
    text = out;
}
