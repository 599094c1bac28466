#pragma once
#include "K2Vector.h"
#include "PMString.h"
#include "WideString.h"

#include <unicode/locid.h>

/// A formula function, or an operator or punctuation of the formula language.
class FormulaFunction
{
public:
    FormulaFunction(int32 id, int32 precedence, int32 tokenType, const char* name, const char* example);
    virtual ~FormulaFunction() = default;
    FormulaFunction(const FormulaFunction&) = default;
    FormulaFunction& operator=(const FormulaFunction&) = default;

    int32 fID;
    int32 fPrecedence;
    int32 fTokenType;
    WideString fName;
    WideString fExample;
};

/// A range keyword.
class FormulaFunctionGroup
{
public:
    FormulaFunctionGroup(int32 id, const char* name);
    virtual ~FormulaFunctionGroup() = default;
    FormulaFunctionGroup(const FormulaFunctionGroup&) = default;
    FormulaFunctionGroup& operator=(const FormulaFunctionGroup&) = default;

    int32 fID;
    WideString fName;
};

/// How a number is written: a literal prefix, the number with a fixed count of decimals, and a literal
/// percent sign. The number alone is printed, with a print pattern of our own; the prefix never takes part
/// in a print pattern.
struct NumberPattern
{
    WideString prefix;
    int32 decimals = 0;
    bool percent = false;

    /// The pattern in print-pattern notation, for display: prefix, "%." decimals "f", and "%%".
    WideString ToText() const;
};

/// What is done to the printed number after printing: the decimal point becomes a comma, and thousands
/// are grouped (of the whole text or of its integer part) from a first text position on.
struct FormatTreatment
{
    bool decimalComma = false;
    /// "," or "."; 0 for no grouping.
    UTF16TextChar separator = 0;
    bool integerPart = false;
    int32 groupFrom = 0;
    /// Grouping starts at 3 instead when the text ends in ")".
    bool parenthesesFrom3 = false;
};

/// A number format of the catalogue.
class FormulaFormat
{
public:
    FormulaFormat(int32 id, const char* name, const NumberPattern& pattern, const FormatTreatment& treatment);
    virtual ~FormulaFormat() = default;
    FormulaFormat(const FormulaFormat&) = default;
    FormulaFormat& operator=(const FormulaFormat&) = default;

    int32 fID;
    /// A translatable key that is also the format's display name.
    PMString fName;
    NumberPattern fPattern;
    FormatTreatment fTreatment;
};

/// The fixed catalogue of the formula language: range keywords, functions, operators and punctuation,
/// and 36 number formats; with the lookups, the reading of format samples, the formatting of results and
/// the reading of cell texts as numbers. Every id equals the entry's position in its list. Names are kept
/// untranslated and translated on demand. Built once and never changed; an index outside a list gives an
/// empty text or -1.
class FormulaCatalogue
{
public:
    FormulaCatalogue();
    virtual ~FormulaCatalogue() = default;

    void FillFunctionList(K2Vector<PMString>& list) const;
    void GetFunctionName(WideString& name, int32 index, bool16 translated) const;
    void GetFunctionExample(WideString& example, int32 index) const;
    int32 GetFunctionTokenType(int32 index) const;
    int32 GetFunctionPrecedence(int32 index) const;
    /// The first function whose translated or untranslated name equals the name; -1 when none.
    int32 FindFunction(const PMString& name) const;
    int32 FindRangeKeyword(const PMString& name) const;
    void GetRangeKeywordName(WideString& name, int32 index, bool16 translated) const;

    void FillFormatList(K2Vector<PMString>& list) const;
    int32 FindFormat(const PMString& name) const;
    /// The untranslated name; entry 0 translated when the flag is set. Empty outside the list.
    void GetFormatName(PMString& name, int32 index, bool16 translatedNone) const;
    /// The pattern in print-pattern notation; empty outside the list.
    void GetFormatPattern(WideString& pattern, int32 index) const;
    /// Reads a typed sample ("$1,234.10", "12.5%"): true with its pattern text and its kind (a negative
    /// number) when it is valid.
    bool16 ParseFormatSample(const WideString& sample, WideString& pattern, int32& kind) const;
    bool16 IsValidFormatSample(const WideString& sample) const;
    /// The result text of a value in a format (a catalogue name or a sample); without a format, with the
    /// larger of decimalCount and 2 decimals and trailing zeros removed. An unreadable format gives the
    /// translated "#error".
    void FormatResult(const WideString& formatName, int32 decimalCount, double value, WideString& text) const;
    /// Reduces a cell text to a plain number text: the locale's decimal separator becomes ".", "+", "-" and
    /// the digits stay, everything else goes; a text in parentheses ("($ 5.00)") without a sign of its own
    /// gets a "-".
    void NormaliseNumberText(WideString& text, const icu::Locale& locale) const;

    /// The token type and precedence of an operator or punctuation name; false when it is none.
    bool FindOperator(const WideString& name, int32& tokenType, int32& precedence) const;
    /// The first character of each operator name in catalogue order, NUL-terminated, in a buffer of at
    /// least 12 bytes; returns the count (11).
    int32 GetOperatorChars(char* buffer) const;
    /// The same characters as a wide string.
    const std::u16string& OperatorChars() const { return fOperatorChars; }

    /// Reads a sample into a pattern, its kind and its treatment; kCalcenzaFormulaSyntaxError when invalid.
    ErrorCode RecognizeNumber(const WideString& sample, NumberPattern& pattern, int32& kind,
                              FormatTreatment& treatment) const;

private:
    void BuildFormulaCatalogue();

    K2Vector<FormulaFunctionGroup> fKeywords;
    K2Vector<FormulaFunction> fFunctions;
    K2Vector<FormulaFunction> fOperators;
    K2Vector<FormulaFormat> fFormats;
    std::u16string fOperatorChars;
};

/// The text upper-cased character by character.
WideString UpperCased(const WideString& text);
