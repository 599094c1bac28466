/*
 * Implements the formula utilities by sharing one catalogue among all calls. Catalogue queries are
 * passed straight to it, and language operations go to the static FormulaLanguage functions. Any
 * operation on a table first wraps the table in a TableFormulaCells view built for that call. The
 * conversions and the parse also build a CalcenzaFormulaParser for the given cell. No state
 * outlives a call except the catalogue, so the order in which callers use these methods does not
 * matter.
 */
#include "ICalcenzaFormulaUtils.h"

#include "CPMUnknown.h"
#include "CalcenzaFormulaParser.h"
#include "FormulaCatalogue.h"
#include "FormulaLanguage.h"
#include "ImplementationFactory.h"
#include "TableFormulaCells.h"

/// The formula utilities on the utilities boss: the catalogue, built once, and the operations of the
/// formula language over the host's tables.
class CalcenzaFormulaUtils : public CPMUnknown<ICalcenzaFormulaUtils>
{
public:
    explicit CalcenzaFormulaUtils(IPMUnknown* boss) : CPMUnknown<ICalcenzaFormulaUtils>(boss) {}

    void FillFunctionList(K2Vector<PMString>& list) const override { fCatalogue.FillFunctionList(list); }
    void GetFunctionName(WideString& name, int32 index, bool16 translated) const override
    {
        fCatalogue.GetFunctionName(name, index, translated);
    }
    void GetFunctionExample(WideString& example, int32 index) const override
    {
        fCatalogue.GetFunctionExample(example, index);
    }
    int32 GetFunctionTokenType(int32 index) const override { return fCatalogue.GetFunctionTokenType(index); }
    int32 GetFunctionPrecedence(int32 index) const override { return fCatalogue.GetFunctionPrecedence(index); }
    int32 FindFunction(const PMString& name) const override { return fCatalogue.FindFunction(name); }
    int32 FindRangeKeyword(const PMString& name) const override { return fCatalogue.FindRangeKeyword(name); }
    void GetRangeKeywordName(WideString& name, int32 index, bool16 translated) const override
    {
        fCatalogue.GetRangeKeywordName(name, index, translated);
    }
    void FillFormatList(K2Vector<PMString>& list) const override { fCatalogue.FillFormatList(list); }
    int32 FindFormat(const PMString& name) const override { return fCatalogue.FindFormat(name); }
    void GetFormatName(PMString& name, int32 index, bool16 translatedNone) const override
    {
        fCatalogue.GetFormatName(name, index, translatedNone);
    }
    void GetFormatPattern(WideString& pattern, int32 index) const override
    {
        fCatalogue.GetFormatPattern(pattern, index);
    }
    bool16 ParseFormatSample(const WideString& sample, WideString& pattern, int32& kind) const override
    {
        return fCatalogue.ParseFormatSample(sample, pattern, kind);
    }
    bool16 IsValidFormatSample(const WideString& sample) const override
    {
        return fCatalogue.IsValidFormatSample(sample);
    }

    // A new cells view and parser are made on every call, so each conversion reads the table as it
    // is now. Stored references are relative to the given cell, so one typed text stores
    // differently in different cells.
    ErrorCode ToStoredForm(const UIDRef& table, const GridAddress& cell, const WideString& typed,
                           WideString& stored) const override
    {
        const TableFormulaCells cells(table);
        // The parser keeps pointers to the catalogue and to the local cells view; both outlive it
        // because the parser is a local of this same call.
        CalcenzaFormulaParser parser(fCatalogue, cells, cell);
        return parser.ToStoredText(typed, stored);
    }
    ErrorCode ToDisplayForm(const UIDRef& table, const GridAddress& cell, const WideString& stored,
                            WideString& typed) const override
    {
        const TableFormulaCells cells(table);
        CalcenzaFormulaParser parser(fCatalogue, cells, cell);
        return parser.ToDisplayText(stored, typed);
    }
    // Parses only to check the formula: the postfix list is dropped and just the code is returned,
    // where any non-zero code means the formula cannot be used.
    ErrorCode ParseFormula(const UIDRef& table, const GridAddress& cell, const WideString& stored) const override
    {
        const TableFormulaCells cells(table);
        CalcenzaFormulaParser parser(fCatalogue, cells, cell);
        FormulaPostfixList postfix;
        return parser.Parse(stored, postfix);
    }
    void ProposeFormula(const UIDRef& table, int32 textIndex, WideString& text) const override
    {
        const TableFormulaCells cells(table);
        GridAddress cell;
        // When the text index lies in no cell of the table, nothing is proposed and the text is
        // left as the caller passed it.
        if (cells.GetCellOfTextIndex(textIndex, cell))
            FormulaLanguage::ProposeFormula(fCatalogue, cells, cell, text);
    }
    int32 GetOperatorChars(char* buffer) const override { return fCatalogue.GetOperatorChars(buffer); }
    void GetCellTextRange(const UIDRef& table, const GridAddress& cell, int32& start, int32& end) const override
    {
        int32 s = 0, e = 0;
        // The lookup writes into temporaries, so start and end change only on success; on failure
        // the caller keeps whatever values it set beforehand.
        if (TableFormulaCells(table).GetCellTextRange(cell, s, e)) {
            start = s;
            end = e;
        }
    }
    ErrorCode GetCellText(const ITableModel* model, WideString& text, const GridAddress& cell,
                          icu::Locale& locale) const override
    {
        // This overload takes a table model rather than a UIDRef and builds the cells view from
        // it.
        return TableFormulaCells(model).GetCellText(cell, text, locale);
    }
    ErrorCode ClassifyToken(const WideString& token, int32& type, int32& precedence) const override
    {
        return FormulaLanguage::ClassifyToken(fCatalogue, token, type, precedence);
    }
    ErrorCode GetCellOfTextIndex(const UIDRef& table, int32 index, GridAddress& cell) const override
    {
        // Maps the lookup's boolean onto kSuccess or kFailure, so the caller learns whether the
        // cell exists but gets no other error detail.
        return TableFormulaCells(table).GetCellOfTextIndex(index, cell) ? kSuccess : kFailure;
    }
    ErrorCode GridToA1(const UIDRef&, const GridAddress& cell, const WideString& reference,
                       WideString& out) const override
    {
        // The table argument is unused: converting a GRID reference to A1 depends only on the
        // formula cell and the reference text.
        return FormulaLanguage::GridToA1(cell, reference, out);
    }
    ErrorCode A1ToGrid(const UIDRef& table, const GridAddress& cell, const WideString& reference,
                       WideString& out) const override
    {
        // Unlike GridToA1, this direction reads the table, so a cells view is built for it.
        return FormulaLanguage::A1ToGrid(TableFormulaCells(table), cell, reference, out);
    }
    ErrorCode ParseNumber(const WideString& text, double& value, int32* decimalCount) const override
    {
        return FormulaLanguage::ParseNumber(text, value, decimalCount);
    }
    ErrorCode ExpandRangeArgument(const UIDRef& table, const GridAddress& cell, const WideString& functionName,
                                  const WideString& firstReference, const WideString& secondReference,
                                  WideString& out) const override
    {
        // Passes the catalogue and the cell's table on, so the range is expanded over the table's
        // contents at the time of the call.
        return FormulaLanguage::ExpandRangeArgument(fCatalogue, TableFormulaCells(table), cell, functionName,
                                                    firstReference, secondReference, out);
    }
    ErrorCode ExpandKeywordArgument(const UIDRef& table, const GridAddress& cell, const WideString& functionName,
                                    const WideString& keyword, WideString& out) const override
    {
        return FormulaLanguage::ExpandKeywordArgument(fCatalogue, TableFormulaCells(table), cell, functionName,
                                                      keyword, out);
    }
    ErrorCode ResolveGridReference(const UIDRef&, const GridAddress& cell, const WideString& reference,
                                   GridAddress& out) const override
    {
        // Like GridToA1, resolving a reference uses only the formula cell, so the table is not
        // opened.
        return FormulaLanguage::ResolveGridReference(cell, reference, out);
    }
    void FormatResult(const WideString& formatName, int32 decimalCount, double value,
                      WideString& text) const override
    {
        fCatalogue.FormatResult(formatName, decimalCount, value, text);
    }

    // The formula commands and the formula text attribute are not part of this build yet: the operations
    // that write fail without changing anything, and the queries find no formula run, as in a document
    // that has none.
    ErrorCode ProcessUpdateFormulaCmd(const UIDRef&, const GridArea&, int32, int32) const override
    {
        return kFailure;
    }
    ErrorCode ProcessUpdateAllFormulasCmd(const UIDRef&) const override { return kFailure; }
    ErrorCode ProcessInsertFormulaCmd(const ICalcenzaFormulaUIData*) const override { return kFailure; }
    ErrorCode WriteResultText(const UIDRef&, int32&, int32, bool16, const WideString&) const override
    {
        return kFailure;
    }
    ErrorCode ApplyFormulaAttribute(const UIDRef&, int32, int32, const WideString&,
                                    const WideString&) const override
    {
        return kFailure;
    }
    bool16 FindFormulaAt(const UIDRef&, int32, WideString&, WideString&, int32&, int32&) const override
    {
        return kFalse;
    }
    bool16 AreaHasFormulas(const UIDRef&, const GridArea&) const override { return kFalse; }
    bool16 RangeHasFormulas(const UIDRef&, int32, int32) const override { return kFalse; }
    bool16 DocumentHasFormulas(const UIDRef&) const override { return kFalse; }
    bool16 RangeHasNoFormula(const UIDRef&, int32, int32) const override { return kTrue; }
    // The only query in this group that reads the table: a cell can take a formula exactly when it
    // has a text range. The start and end values found are discarded.
    bool16 CellCanTakeFormula(const UIDRef& table, const GridAddress& cell) const override
    {
        int32 start = -1, end = -1;
        return TableFormulaCells(table).GetCellTextRange(cell, start, end) ? kTrue : kFalse;
    }
    bool16 RangeIsFormula(const UIDRef&, int32, int32) const override { return kFalse; }
    bool16 CellIsFormula(const UIDRef&, const GridAddress&) const override { return kFalse; }
    ErrorCode GetFormulaList(const UIDRef&, int32, int32, K2Vector<WideString>&) const override
    {
        return kFailure;
    }

    void NormaliseNumberText(WideString& text, const icu::Locale& locale) const override
    {
        fCatalogue.NormaliseNumberText(text, locale);
    }

private:
    // Being const, only const members of FormulaCatalogue can be called on it, and a
    // CalcenzaFormulaUtils object cannot be copy-assigned.
    const FormulaCatalogue fCatalogue;
};

// Binds the class to kCalcenzaFormulaUtilsImpl so the object model can create it on the boss.
CREATE_PMINTERFACE(CalcenzaFormulaUtils, kCalcenzaFormulaUtilsImpl);
