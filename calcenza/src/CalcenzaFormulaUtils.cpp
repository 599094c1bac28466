/*
 * Implements the formula utilities: a catalogue of functions, range keywords and formats that
 * lives as long as the object, plus the operations that use it over tables. Text conversions and
 * parsing build a TableFormulaCells view of the table and a CalcenzaFormulaParser for the given
 * cell on each call. Formula runs are found with a FormulaIterator over the table's text. Writing
 * goes through commands, created here and processed at once, that replace text or apply and remove
 * the formula text attribute. DocumentHasFormulas walks every user-accessible story down to its
 * tables.
 */
#include "ICalcenzaFormulaUtils.h"

#include "CPMUnknown.h"
#include "CalcenzaFormulaParser.h"
#include "FormulaCatalogue.h"
#include "FormulaLanguage.h"
#include "ImplementationFactory.h"
#include "TableFormulaCells.h"

#include "AttributeBossList.h"
#include "CmdUtils.h"
#include "CreateObject.h"
#include "FormulaIterator.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaUpdateFormulaCmdData.h"
#include "IStoryList.h"
#include "ITableTextContainer.h"
#include "ITextAttrUtils.h"
#include "ITextModel.h"
#include "ITextModelCmds.h"
#include "ITextThreadHierarchy.h"
#include "ITextThreadOwner.h"
#include "ISession.h"

#include <boost/make_shared.hpp>

/// The formula utilities on the utilities boss: the catalogue, built once, and the operations of the
/// formula language over the host's tables.
class CalcenzaFormulaUtils : public CPMUnknown<ICalcenzaFormulaUtils>
{
public:
    explicit CalcenzaFormulaUtils(IPMUnknown* boss) : CPMUnknown<ICalcenzaFormulaUtils>(boss) {}

    // Catalogue queries are forwarded unchanged; fCatalogue is const, so none of them alter it.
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

    ErrorCode ToStoredForm(const UIDRef& table, const GridAddress& cell, const WideString& typed,
                           WideString& stored) const override
    {
        // Each conversion builds a fresh view of the table, so it sees the table's cells as they
        // are at the time of the call.
        const TableFormulaCells cells(table);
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
    ErrorCode ParseFormula(const UIDRef& table, const GridAddress& cell, const WideString& stored) const override
    {
        const TableFormulaCells cells(table);
        CalcenzaFormulaParser parser(fCatalogue, cells, cell);
        FormulaPostfixList postfix;
        // The postfix list is thrown away; only the parse's error code is returned.
        return parser.Parse(stored, postfix);
    }
    void ProposeFormula(const UIDRef& table, int32 textIndex, WideString& text) const override
    {
        const TableFormulaCells cells(table);
        GridAddress cell;
        // An index outside every cell leaves text untouched.
        if (cells.GetCellOfTextIndex(textIndex, cell))
            FormulaLanguage::ProposeFormula(fCatalogue, cells, cell, text);
    }
    int32 GetOperatorChars(char* buffer) const override { return fCatalogue.GetOperatorChars(buffer); }
    void GetCellTextRange(const UIDRef& table, const GridAddress& cell, int32& start, int32& end) const override
    {
        int32 s = 0, e = 0;
        // start and end are written only on success, so callers preset them to detect failure, as
        // CellCanTakeFormula does with -1.
        if (TableFormulaCells(table).GetCellTextRange(cell, s, e)) {
            start = s;
            end = e;
        }
    }
    ErrorCode GetCellText(const ITableModel* model, WideString& text, const GridAddress& cell,
                          icu::Locale& locale) const override
    {
        return TableFormulaCells(model).GetCellText(cell, text, locale);
    }
    ErrorCode ClassifyToken(const WideString& token, int32& type, int32& precedence) const override
    {
        return FormulaLanguage::ClassifyToken(fCatalogue, token, type, precedence);
    }
    ErrorCode GetCellOfTextIndex(const UIDRef& table, int32 index, GridAddress& cell) const override
    {
        return TableFormulaCells(table).GetCellOfTextIndex(index, cell) ? kSuccess : kFailure;
    }
    // The table argument is unused; the result depends only on the cell and the reference.
    ErrorCode GridToA1(const UIDRef&, const GridAddress& cell, const WideString& reference,
                       WideString& out) const override
    {
        return FormulaLanguage::GridToA1(cell, reference, out);
    }
    ErrorCode A1ToGrid(const UIDRef& table, const GridAddress& cell, const WideString& reference,
                       WideString& out) const override
    {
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
        return FormulaLanguage::ExpandRangeArgument(fCatalogue, TableFormulaCells(table), cell, functionName,
                                                    firstReference, secondReference, out);
    }
    ErrorCode ExpandKeywordArgument(const UIDRef& table, const GridAddress& cell, const WideString& functionName,
                                    const WideString& keyword, WideString& out) const override
    {
        return FormulaLanguage::ExpandKeywordArgument(fCatalogue, TableFormulaCells(table), cell, functionName,
                                                      keyword, out);
    }
    // As with GridToA1, the table is unused and only the cell and the reference decide the result.
    ErrorCode ResolveGridReference(const UIDRef&, const GridAddress& cell, const WideString& reference,
                                   GridAddress& out) const override
    {
        return FormulaLanguage::ResolveGridReference(cell, reference, out);
    }
    void FormatResult(const WideString& formatName, int32 decimalCount, double value,
                      WideString& text) const override
    {
        fCatalogue.FormatResult(formatName, decimalCount, value, text);
    }

    // Writing formulas and the formula commands
    ErrorCode ProcessUpdateFormulaCmd(const UIDRef& table, const GridArea& area, int32 textStart,
                                      int32 textEnd) const override;
    ErrorCode ProcessUpdateAllFormulasCmd(const UIDRef& document) const override;
    ErrorCode ProcessInsertFormulaCmd(const ICalcenzaFormulaUIData* data) const override;
    ErrorCode WriteResultText(const UIDRef& table, int32& textStart, int32 textEnd, bool16 isNew,
                              const WideString& result) const override;
    ErrorCode ApplyFormulaAttribute(const UIDRef& table, int32 textStart, int32 length, const WideString& formula,
                                    const WideString& formatName) const override;

    // Formula runs
    bool16 FindFormulaAt(const UIDRef& table, int32 textIndex, WideString& formula, WideString& format,
                         int32& start, int32& length) const override
    {
        FormulaIterator runs(table);
        runs.InitByTextRange(textIndex, textIndex);
        // Only the first run the iterator yields for that single index is reported.
        if (!runs.NextRun())
            return kFalse;
        runs.GetRun(&formula, &format, &start, &length);
        return kTrue;
    }
    bool16 AreaHasFormulas(const UIDRef& table, const GridArea& area) const override
    {
        FormulaIterator runs(table);
        runs.InitByArea(area);
        // True as soon as one run is found in the area.
        return runs.NextRun();
    }
    bool16 RangeHasFormulas(const UIDRef& table, int32 textStart, int32 textEnd) const override
    {
        FormulaIterator runs(table);
        runs.InitByTextRange(textStart, textEnd);
        return runs.NextRun();
    }
    bool16 DocumentHasFormulas(const UIDRef& document) const override;
    bool16 RangeHasNoFormula(const UIDRef& table, int32 textStart, int32 textEnd) const override
    {
        return RangeHasFormulas(table, textStart, textEnd) ? kFalse : kTrue;
    }
    bool16 CellCanTakeFormula(const UIDRef& table, const GridAddress& cell) const override
    {
        // A cell whose text cannot be reached takes nothing.
        int32 start = -1, end = -1;
        GetCellTextRange(table, cell, start, end);
        // A cell whose range was found takes a formula only when no formula run lies in its text
        // range.
        return start >= 0 && RangeHasNoFormula(table, start, end) ? kTrue : kFalse;
    }
    bool16 RangeIsFormula(const UIDRef& table, int32 textStart, int32 textEnd) const override
    {
        FormulaIterator runs(table);
        runs.InitByTextRange(textStart, textEnd);
        if (!runs.NextRun())
            return kFalse;
        int32 start = 0, length = 0;
        runs.GetRun(nullptr, nullptr, &start, &length);
        // A second run in the range means the range is not one formula.
        if (!runs.AtEnd() && runs.NextRun())
            return kFalse;
        // The single run must cover the whole range: a run at 10 with length 5 reaches 15, so 12
        // to 15 passes and 8 to 15 fails.
        return start <= textStart && start + length >= textEnd ? kTrue : kFalse;
    }
    /// The cell's text, apart from its end marker and trailing spaces, is one formula run.
    bool16 CellIsFormula(const UIDRef& table, const GridAddress& cell) const override;
    ErrorCode GetFormulaList(const UIDRef& table, int32 textStart, int32 length,
                             K2Vector<WideString>& list) const override
    {
        FormulaIterator runs(table);
        // The end passed is textStart + length - 1, so length 5 at 10 searches from 10 to 14.
        runs.InitByTextRange(textStart, textStart + length - 1);
        if (!runs.NextRun())
            return kFailure;
        WideString formula, format;
        runs.GetRun(&formula, &format);
        // The pair is appended to whatever the list already holds; the script provider passes an
        // empty list and so gets exactly two entries.
        list.push_back(formula);
        list.push_back(format);
        return kSuccess;
    }

    void NormaliseNumberText(WideString& text, const icu::Locale& locale) const override
    {
        fCatalogue.NormaliseNumberText(text, locale);
    }

private:
    // Built once when the utilities object is created and never changed afterwards.
    const FormulaCatalogue fCatalogue;
};

namespace {

/// The story that holds a table's text (one reference), or null.
ITextModel* QueryTableText(const UIDRef& table)
{
    // Null when the table has no text container; the caller owns the returned reference.
    InterfacePtr<ITableTextContainer> container(table, PMIID(IID_ITABLETEXTCONTAINER));
    return container ? container->QueryTextModel() : nullptr;
}

/// Processes a command made by a builder (null when it could not be made: 1).
ErrorCode ProcessMadeCommand(ICommand* made)
{
    // The InterfacePtr adopts the reference the builder returned, so the command is released after
    // processing.
    InterfacePtr<ICommand> cmd(made);
    return cmd ? CmdUtils::ProcessCommand(cmd.get()) : ErrorCode(kFailure);
}

ErrorCode RemoveFormulaAttribute(ITextModel* text, const ITextAttrUtils* attrUtils, int32 start, int32 length)
{
    K2Vector<ClassID> classes;
    classes.push_back(ClassID(kCalcenzaFormulaTextAttrBoss));
    // Only the formula attribute class is removed from the character attribute strand; other
    // character attributes in the range stay.
    return ProcessMadeCommand(
        attrUtils->BuildRemoveTextAttrCmd(text, start, length, classes, ClassID(kCharAttrStrandBoss)));
}

} // namespace

bool16 CalcenzaFormulaUtils::CellIsFormula(const UIDRef& table, const GridAddress& cell) const
{
    int32 start = -1, end = -1;
    GetCellTextRange(table, cell, start, end);
    InterfacePtr<ITextModel> text(QueryTableText(table));
    WideString cellText;
    // The length end - start - 1 leaves out the cell's end marker. An empty cell (end <= start), a
    // missing story or unreadable text is not a formula.
    if (start < 0 || end <= start || !text || !text->GetText(start, end - start - 1, cellText))
        return kFalse;
    // A result is written with a space after it that carries no formula.
    const std::u16string& units = cellText.UTF16();
    const size_t kept = units.find_last_not_of(u' ');
    // A cell holding only spaces is not a formula.
    if (kept == std::u16string::npos)
        return kFalse;
    // Worked example: a cell from 100 to 106 reads the 5 units "12.5 ", whose last non-space is at
    // 3, so one run must cover 100 to 104.
    return RangeIsFormula(table, start, start + static_cast<int32>(kept) + 1);
}

ErrorCode CalcenzaFormulaUtils::ProcessUpdateFormulaCmd(const UIDRef& table, const GridArea& area, int32 textStart,
                                                        int32 textEnd) const
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaUpdateFormulaCmdBoss)));
    InterfacePtr<ICalcenzaUpdateFormulaCmdData> data(cmd.get(), PMIID(IID_ICALCENZAUPDATEFORMULACMDDATA));
    if (!cmd || !data)
        return kFailure;
    // The table is both the command's item and part of its data, along with the area and text
    // range to update.
    cmd->SetItemList(UIDList(table));
    data->SetTable(table);
    data->SetArea(area);
    data->SetTextStart(textStart);
    data->SetTextEnd(textEnd);
    return CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode CalcenzaFormulaUtils::ProcessUpdateAllFormulasCmd(const UIDRef& document) const
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaUpdateAllFormulasCmdBoss)));
    if (!cmd)
        return kFailure;
    cmd->SetItemList(UIDList(document));
    return CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode CalcenzaFormulaUtils::ProcessInsertFormulaCmd(const ICalcenzaFormulaUIData* given) const
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaInsertFormulaCmdBoss)));
    // The command gets its own data, filled by CopyFrom from the caller's, so later changes to the
    // caller's object do not reach it.
    InterfacePtr<ICalcenzaFormulaUIData> data(cmd.get(), PMIID(IID_ICALCENZAFORMULAUIDATA));
    if (!cmd || !data || !given)
        return kFailure;
    // The command's item is the table named in the given data.
    cmd->SetItemList(UIDList(given->GetTable()));
    data->CopyFrom(given);
    return CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode CalcenzaFormulaUtils::WriteResultText(const UIDRef& table, int32& textStart, int32 textEnd, bool16 isNew,
                                                const WideString& result) const
{
    // An empty result writes nothing and fails.
    if (result.empty())
        return kFailure;
    InterfacePtr<ITextModel> text(QueryTableText(table));
    InterfacePtr<ITextModelCmds> textCmds(text.get(), PMIID(IID_ITEXTMODELCMDS));
    InterfacePtr<ITextAttrUtils> attrUtils(UtilsBoss::QueryUtils<ITextAttrUtils>());
    // textCmds is queried from the text model, so a table without text also stops here.
    if (!textCmds || !attrUtils)
        return kFailure;
    // ReplaceCmd takes the replacement through a shared pointer.
    boost::shared_ptr<WideString> replacement = boost::make_shared<WideString>(result);
    int32 length = textEnd - textStart;
    if (isNew) {
        // A new result is followed by a space and replaces the range from textStart to textEnd.
        replacement->Append(UTF32TextChar(0x20));
    } else {
        WideString formula, format;
        int32 runStart = 0, runLength = 0;
        // An existing result is replaced over the whole formula run at textStart, and textStart
        // moves to the run's start for the caller; if no run is found, the given range is used.
        if (FindFormulaAt(table, textStart, formula, format, runStart, runLength)) {
            textStart = runStart;
            length = runLength;
        }
    }
    // Measured after the space is added, so the space sits at textStart + replacementLength - 1:
    // "42" written at 50 becomes "42 ", with its space at 52.
    const int32 replacementLength = replacement->NumUTF16TextChars();
    ErrorCode error = ProcessMadeCommand(textCmds->ReplaceCmd(textStart, length, replacement));
    // For an edit, or when the replace fails, the replace result is the final result.
    if (error != kSuccess || !isNew)
        return error;
    // The appended space carries no formula.
    return RemoveFormulaAttribute(text.get(), attrUtils.get(), textStart + replacementLength - 1, 1);
}

ErrorCode CalcenzaFormulaUtils::ApplyFormulaAttribute(const UIDRef& table, int32 textStart, int32 length,
                                                      const WideString& formula, const WideString& formatName) const
{
    InterfacePtr<ITextModel> text(QueryTableText(table));
    InterfacePtr<ITextAttrUtils> attrUtils(UtilsBoss::QueryUtils<ITextAttrUtils>());
    if (!text || !attrUtils)
        return kFailure;
    // Existing formula attributes in the range are removed before the new one is applied.
    const ErrorCode removed = RemoveFormulaAttribute(text.get(), attrUtils.get(), textStart, length);
    // The new attribute boss gets the formula and the format name before it goes into the list to
    // apply.
    InterfacePtr<ICalcenzaFormulaData> attr(static_cast<ICalcenzaFormulaData*>(
        CreateObject(ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA))));
    if (!attr)
        return kFailure;
    attr->SetStoredFormula(formula);
    attr->SetFormulaFormat(formatName);
    // A failed removal is returned as is, and nothing is applied.
    if (removed != kSuccess)
        return removed;
    AttributeBossList attrs;
    attrs.ApplyAttribute(attr.get());
    // The apply command covers length characters from textStart on the character attribute strand.
    return ProcessMadeCommand(
        attrUtils->BuildApplyTextAttrCmd(text.get(), textStart, length, attrs, ClassID(kCharAttrStrandBoss)));
}

bool16 CalcenzaFormulaUtils::DocumentHasFormulas(const UIDRef& document) const
{
    InterfacePtr<IStoryList> stories(document, PMIID(IID_ISTORYLIST));
    if (!stories)
        return kFalse;
    // Each user-accessible story is checked in turn; the first table with a formula in its body
    // area ends the search with kTrue.
    for (int32 n = 0; n < stories->GetUserAccessibleStoryCount(); ++n) {
        const UIDRef story = stories->GetNthUserAccessibleStoryUID(n);
        InterfacePtr<ITextThreadHierarchy> owners(story, PMIID(IID_ITEXTTHREADHIERARCHY));
        if (!owners)
            continue;
        // The owner walk starts at the story's own UID and follows GetNextOwner until it yields
        // kInvalidUID; owners that are not tables are passed over.
        for (UID owner = story.GetUID(); owner != kInvalidUID; owner = owners->GetNextOwner(owner)) {
            const UIDRef ownerRef(story.GetDataBase(), owner);
            InterfacePtr<ITextThreadOwner> threads(ownerRef, PMIID(IID_ITEXTTHREADOWNER));
            InterfacePtr<ITableModel> table(threads.get(), PMIID(IID_ITABLEMODEL));
            // Only the area that GetBodyArea returns is searched for formula runs.
            if (table && AreaHasFormulas(ownerRef, table->GetBodyArea()))
                return kTrue;
        }
    }
    return kFalse;
}

CREATE_PMINTERFACE(CalcenzaFormulaUtils, kCalcenzaFormulaUtilsImpl);
