#pragma once
#include "CalcenzaID.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "PMString.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

#include <unicode/locid.h>

class ICalcenzaFormulaUIData;
class ITableModel;

/// The one service through which the table-formula plug-ins reach formulas: the catalogue of functions,
/// range keywords and number formats; converting, checking and proposing formulas; reading cells;
/// formatting results; writing results and formula attributes and processing the formula commands; and
/// finding formula runs. A table is named by its UIDRef, a cell by its GridAddress (0-based), text
/// positions are indexes into the table's text model. The order of the operations is part of the contract
/// between the plug-ins.
class ICalcenzaFormulaUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICALCENZAFORMULAUTILS);

    // Catalogue
    /// Appends every function's translated name, in catalogue order.
    virtual void FillFunctionList(K2Vector<PMString>& list) const = 0;
    /// The function's name, translated when asked; empty outside the catalogue.
    virtual void GetFunctionName(WideString& name, int32 index, bool16 translated) const = 0;
    virtual void GetFunctionExample(WideString& example, int32 index) const = 0;
    virtual int32 GetFunctionTokenType(int32 index) const = 0;
    virtual int32 GetFunctionPrecedence(int32 index) const = 0;
    /// The id of the function whose translated or untranslated name it is; -1 when none.
    virtual int32 FindFunction(const PMString& name) const = 0;
    virtual int32 FindRangeKeyword(const PMString& name) const = 0;
    virtual void GetRangeKeywordName(WideString& name, int32 index, bool16 translated) const = 0;
    /// Appends the 36 format names, translated, in catalogue order.
    virtual void FillFormatList(K2Vector<PMString>& list) const = 0;
    virtual int32 FindFormat(const PMString& name) const = 0;
    virtual void GetFormatName(PMString& name, int32 index, bool16 translatedNone) const = 0;
    virtual void GetFormatPattern(WideString& pattern, int32 index) const = 0;
    /// Reads a typed number-format sample: true with its pattern and kind when valid.
    virtual bool16 ParseFormatSample(const WideString& sample, WideString& pattern, int32& kind) const = 0;
    virtual bool16 IsValidFormatSample(const WideString& sample) const = 0;

    // Formula language
    /// The stored form of a typed formula in a cell.
    virtual ErrorCode ToStoredForm(const UIDRef& table, const GridAddress& cell, const WideString& typed,
                                   WideString& stored) const = 0;
    /// The typed form of a stored formula in a cell.
    virtual ErrorCode ToDisplayForm(const UIDRef& table, const GridAddress& cell, const WideString& stored,
                                    WideString& typed) const = 0;
    /// Whether a stored formula parses in a cell: 0, or the parser's error code.
    virtual ErrorCode ParseFormula(const UIDRef& table, const GridAddress& cell,
                                   const WideString& stored) const = 0;
    /// Appends "SUM(ABOVE)" or "SUM(LEFT)" (translated) when the cell of the text index has numbers above
    /// it or, failing that, to its left.
    virtual void ProposeFormula(const UIDRef& table, int32 textIndex, WideString& text) const = 0;
    /// Writes the first character of each operator name and a NUL into a buffer of at least 12 bytes;
    /// returns the count (11).
    virtual int32 GetOperatorChars(char* buffer) const = 0;
    /// The text range of a cell: start, and end one past its end marker; untouched when it cannot be read.
    virtual void GetCellTextRange(const UIDRef& table, const GridAddress& cell, int32& start,
                                  int32& end) const = 0;
    /// Appends a body cell's text (without its end marker) and sets the locale of its text;
    /// kCalcenzaNotANumberError when the cell is outside the body or cannot be read.
    virtual ErrorCode GetCellText(const ITableModel* model, WideString& text, const GridAddress& cell,
                                  icu::Locale& locale) const = 0;
    virtual ErrorCode ClassifyToken(const WideString& token, int32& type, int32& precedence) const = 0;
    /// The cell whose text holds a text index: 0, or 1 when it lies in no cell of the table.
    virtual ErrorCode GetCellOfTextIndex(const UIDRef& table, int32 index, GridAddress& cell) const = 0;
    /// Appends the A1 form of a stored reference (the table is not used); always 0.
    virtual ErrorCode GridToA1(const UIDRef& table, const GridAddress& cell, const WideString& reference,
                               WideString& out) const = 0;
    /// Appends the stored form of an A1 reference; kCalcenzaHeaderCellsError outside the body.
    virtual ErrorCode A1ToGrid(const UIDRef& table, const GridAddress& cell, const WideString& reference,
                               WideString& out) const = 0;
    virtual ErrorCode ParseNumber(const WideString& text, double& value, int32* decimalCount = nullptr) const = 0;
    virtual ErrorCode ExpandRangeArgument(const UIDRef& table, const GridAddress& cell,
                                          const WideString& functionName, const WideString& firstReference,
                                          const WideString& secondReference, WideString& out) const = 0;
    virtual ErrorCode ExpandKeywordArgument(const UIDRef& table, const GridAddress& cell,
                                            const WideString& functionName, const WideString& keyword,
                                            WideString& out) const = 0;
    virtual ErrorCode ResolveGridReference(const UIDRef& table, const GridAddress& cell,
                                           const WideString& reference, GridAddress& out) const = 0;
    /// The result text of a value in a number format.
    virtual void FormatResult(const WideString& formatName, int32 decimalCount, double value,
                              WideString& text) const = 0;

    // Writing formulas and the formula commands
    /// Recomputes the formula runs of a text range, or of an area when textStart is -1, with one undoable
    /// command; the command's error code, or 1 when it cannot be made.
    virtual ErrorCode ProcessUpdateFormulaCmd(const UIDRef& table, const GridArea& area, int32 textStart,
                                              int32 textEnd) const = 0;
    /// Recomputes every formula of a document with one undoable command.
    virtual ErrorCode ProcessUpdateAllFormulasCmd(const UIDRef& document) const = 0;
    /// Inserts or edits a formula as the data describes, with one undoable command.
    virtual ErrorCode ProcessInsertFormulaCmd(const ICalcenzaFormulaUIData* data) const = 0;
    /// Replaces text with a result: a new formula's result gets a trailing space without the formula
    /// attribute; an edit replaces the whole formula run at textStart and moves textStart to its start.
    /// 1 for an empty result; otherwise the last command's error code.
    virtual ErrorCode WriteResultText(const UIDRef& table, int32& textStart, int32 textEnd, bool16 isNew,
                                      const WideString& result) const = 0;
    /// Lays the formula attribute with this formula and format over exactly the range (replacing any there).
    virtual ErrorCode ApplyFormulaAttribute(const UIDRef& table, int32 textStart, int32 length,
                                            const WideString& formula, const WideString& formatName) const = 0;

    // Formula runs
    /// The formula run at a text index: its formula, format, start and length.
    virtual bool16 FindFormulaAt(const UIDRef& table, int32 textIndex, WideString& formula, WideString& format,
                                 int32& start, int32& length) const = 0;
    virtual bool16 AreaHasFormulas(const UIDRef& table, const GridArea& area) const = 0;
    virtual bool16 RangeHasFormulas(const UIDRef& table, int32 textStart, int32 textEnd) const = 0;
    virtual bool16 DocumentHasFormulas(const UIDRef& document) const = 0;
    virtual bool16 RangeHasNoFormula(const UIDRef& table, int32 textStart, int32 textEnd) const = 0;
    /// The cell's text can be reached and holds no formula run.
    virtual bool16 CellCanTakeFormula(const UIDRef& table, const GridAddress& cell) const = 0;
    /// The range lies within one formula run, the only one the range meets.
    virtual bool16 RangeIsFormula(const UIDRef& table, int32 textStart, int32 textEnd) const = 0;
    virtual bool16 CellIsFormula(const UIDRef& table, const GridAddress& cell) const = 0;
    /// Appends the formula and the format of the formula run in the range: 0, or 1 when there is none.
    virtual ErrorCode GetFormulaList(const UIDRef& table, int32 textStart, int32 length,
                                     K2Vector<WideString>& list) const = 0;

    /// Reduces a cell text to a plain number text with the locale's decimal separator; a number in
    /// parentheses is negative.
    virtual void NormaliseNumberText(WideString& text, const icu::Locale& locale) const = 0;

    virtual ~ICalcenzaFormulaUtils() = default;
};
