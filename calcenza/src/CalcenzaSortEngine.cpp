/*
 * Sorts the rows of a table area by rebuilding them. Sort checks the area and reads each row into
 * a record whose key texts are prepared once. It orders the records, inserts empty target rows
 * after each section's part of the area, copies each record's cells into its target row and then
 * deletes the original rows. FindSections runs inside InsertTargetRows and fills fSections, which
 * ShiftedRow, TargetRow and DeleteSourceRows read, so they only hold after the insertion.
 * SetTable, SetSortingOptions and SetSortArea must come before Sort.
 */
#include "CalcenzaSortEngine.h"

#include "CellIterator.h"
#include "CmdUtils.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSortingData.h"
#include "ICopyCellsCmdData.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "ITableCommands.h"
#include "ITableModel.h"
#include "ITableText.h"
#include "ITextModel.h"
#include "PersistUtils.h"
#include "QvStringUtils.h"

#include <algorithm>

namespace {

/// Cell-copy flags: everything for whole rows, the text alone where only some columns move.
constexpr int32 kCopyWholeCells = 0x1F;
constexpr int32 kCopyTextOnly = 0x10;

// Lower-cases each character on its own, without a locale; it is used only when case must not
// matter.
WideString LowerCased(const WideString& text)
{
    WideString lower;
    const int32 n = text.CharCount();
    for (int32 i = 0; i < n; ++i)
        lower.Append(UnicodeClass::ToLower(text.GetUTF32TextChar(i)));
    return lower;
}

} // namespace

/// The "less" relation of the sort, made once per value of the case flag.
template <bool CaseSensitive>
struct SortRowsLess
{
    // The engine whose CompareSortRows decides the order; it must outlive the std::sort call that
    // holds this functor.
    const CalcenzaSortEngine* engine;
    bool operator()(const CalcenzaSortEngine::TblSortRowData& a, const CalcenzaSortEngine::TblSortRowData& b) const
    {
        return engine->CompareSortRows(a, b, CaseSensitive ? kTrue : kFalse);
    }
};

CalcenzaSortEngine::TblSortRowData::TblSortRowData(K2Vector<SortCell> cells_, K2Vector<SortKey> keys_, int32 row_)
    : cells(std::move(cells_)), keys(std::move(keys_)), row(row_)
{
}

CalcenzaSortEngine::TblSortRowData::~TblSortRowData() = default;

CalcenzaSortEngine::CalcenzaSortEngine() = default;

CalcenzaSortEngine::~CalcenzaSortEngine() = default;

void CalcenzaSortEngine::SetTable(const UIDRef& table)
{
    fTable = table;
}

void CalcenzaSortEngine::SetSortArea(const GridArea& area)
{
    fArea = area;
}

bool16 CalcenzaSortEngine::IsValid() const
{
    return fTable != UIDRef::gNull && !fKeys.empty() ? kTrue : kFalse;
}

void CalcenzaSortEngine::SetSortingOptions(const ICalcenzaSortingData* options)
{
    // Keys from an earlier call are dropped first, so null options leave no key and IsValid false.
    fKeys.clear();
    if (!options)
        return;
    const int32 columns[3] = {options->GetKey1Column(), options->GetKey2Column(), options->GetKey3Column()};
    const int32 types[3] = {options->GetKey1Type(), options->GetKey2Type(), options->GetKey3Type()};
    const int32 orders[3] = {options->GetKey1Order(), options->GetKey2Order(), options->GetKey3Order()};
    // A column of 0 or less marks an unused slot. The options count columns from 1 and the engine
    // from 0, so option column 3 becomes table column 2. Slot order is kept, so with key 1 unused,
    // key 2 is compared first.
    for (int32 k = 0; k < 3; ++k)
        if (columns[k] > 0)
            fKeys.push_back(SortKey{columns[k] - 1, types[k], orders[k] == 0 ? kTrue : kFalse});
    CreateCollator(options->GetLanguageIndex());
    fCaseSensitive = options->GetCaseSensitive();
    fScope = options->GetScope();
}

void CalcenzaSortEngine::CreateCollator(int16 languageIndex)
{
    WideString language, country;
    InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
    if (languages)
        languages->GetLocaleCodes(languageIndex, language, country);
    // Both codes are needed; if either is empty the collator falls back to en_US.
    const icu::Locale locale = !language.IsEmpty() && !country.IsEmpty()
                                   ? icu::Locale(QvStringUtils::ToNarrow(language).c_str(),
                                                 QvStringUtils::ToNarrow(country).c_str())
                                   : icu::Locale("en", "US");
    UErrorCode status = U_ZERO_ERROR;
    fCollator.reset(icu::Collator::createInstance(locale, status));
    // The numeric collator is dropped first, so it never outlives a collator of an earlier
    // language. If createInstance fails, both stay empty and CompareSortRows compares plain text.
    fNumericCollator.reset();
    if (!fCollator)
        return;
    // The base collator compares digits as characters; only the clone below reads digit runs as
    // numbers.
    fCollator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_OFF, status);
    fNumericCollator.reset(fCollator->clone());
    if (fNumericCollator)
        fNumericCollator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
}

int32 CalcenzaSortEngine::Sort()
{
    // An empty area, such as leftCol 2 with rightCol 2, returns 1 before the table is touched.
    if (!IsValid() || fArea.leftCol >= fArea.rightCol || fArea.topRow >= fArea.bottomRow)
        return 1;
    InterfacePtr<ITableModel> model(fTable, PMIID(IID_ITABLEMODEL));
    // An area that leaves the table would have rows inserted and deleted where there are none.
    if (!model || !model->GetTotalArea().Contains(fArea))
        return 1;
    // The formula utilities are taken again on each sort; without them, cells are read straight
    // from the story and numeric texts are not normalised.
    fFormulaUtils.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());

    K2Vector<TblSortRowData> rows;
    // Every row is read and sorted before any change, so the records hold the table's text as it
    // was.
    CollectSortedRows(model, rows);
    // Without the target rows the area's rows must stay: deleting them would lose the table's text.
    if (InsertTargetRows(model) != kSuccess)
        return 1;
    // Record k fills the k-th row of the area. Its cells come from the row where its own original
    // lies once the target rows are in.
    for (int32 k = 0; k < rows.Length(); ++k) {
        const TblSortRowData& record = rows[static_cast<size_t>(k)];
        CopyRowCells(model, record, TargetRow(fArea.topRow + k), ShiftedRow(record.row));
    }
    DeleteSourceRows(model);
    return 0;
}

void CalcenzaSortEngine::FindSections(const ITableModel* model)
{
    // Rows keep their kind by position: each part of the area in one section (header, body, footer) gets
    // its target rows from a row of that section.
    fSections.clear();
    // Edges are the area's top, the body start and the footer start clamped into the area, and the
    // area's bottom. For area rows 0..5, body at 2 and footer at 10: edges {0,2,5,5} give header
    // {0,2,0} and body {2,3,2}, and the empty footer part is skipped.
    const int32 bodyTop = model->GetBodyRows().start;
    const int32 footerTop = model->GetFooterRows().start;
    const int32 edges[] = {fArea.topRow, std::max(fArea.topRow, std::min(bodyTop, fArea.bottomRow)),
                           std::max(fArea.topRow, std::min(footerTop, fArea.bottomRow)), fArea.bottomRow};
    int32 inserted = 0;
    for (int32 i = 0; i < 3; ++i) {
        if (edges[i + 1] <= edges[i])
            continue;
        // insertedBefore counts the target rows of the sections above, which push this section's
        // rows down once they are inserted.
        fSections.push_back(Section{edges[i], edges[i + 1] - edges[i], inserted});
        inserted += edges[i + 1] - edges[i];
    }
}

// With the sections above, row 3 lies in body {2,3,2} and moves to 5.
int32 CalcenzaSortEngine::ShiftedRow(int32 row) const
{
    for (const Section& s : fSections)
        if (row >= s.top && row < s.top + s.count)
            return row + s.insertedBefore;
    return row;
}

// With the sections above, position 2 maps to 2+2+3 = 7, the first of body's target rows, which
// follow its own shifted rows 4..6.
int32 CalcenzaSortEngine::TargetRow(int32 position) const
{
    for (const Section& s : fSections)
        if (position >= s.top && position < s.top + s.count)
            return position + s.insertedBefore + s.count;
    return position;
}

void CalcenzaSortEngine::CollectSortedRows(const ITableModel* model, K2Vector<TblSortRowData>& rows)
{
    // A key whose column lies past the row's cells compares an empty text.
    for (int32 r = fArea.topRow; r < fArea.bottomRow; ++r) {
        TblSortRowData record(ReadRowCells(model, r), fKeys, r);
        for (const SortKey& key : record.keys) {
            const bool inTable = key.column >= 0 && key.column < record.cells.Length();
            record.compared.push_back(inTable ? ComparedText(record.cells[static_cast<size_t>(key.column)], key)
                                              : WideString());
        }
        rows.push_back(std::move(record));
    }
    // Rows equal on every key have no fixed order among themselves, since std::sort does not keep
    // the input order.
    if (fCaseSensitive)
        std::sort(rows.begin(), rows.end(), SortRowsLess<true>{this});
    else
        std::sort(rows.begin(), rows.end(), SortRowsLess<false>{this});
}

K2Vector<SortCell> CalcenzaSortEngine::ReadRowCells(const ITableModel* model, int32 row) const
{
    K2Vector<SortCell> cells;
    // One entry per table column, so every record's cells has exactly n entries whatever the
    // spans.
    const int32 n = model->GetTotalCols().count;
    for (int32 c = 0; c < n;) {
        // A span below 1 still moves on, so that no table can make the walk endless.
        const int32 span = std::min(std::max(model->GetCellSpan(GridAddress(row, c)).colSpan, 1), n - c);
        icu::Locale locale("en", "US");
        WideString text;
        // The formula utilities may supply the cell's text and its locale; when they are missing
        // or fail, the story text is used with en_US.
        if (!fFormulaUtils || fFormulaUtils->GetCellText(model, text, GridAddress(row, c), locale) != kSuccess) {
            locale = icu::Locale("en", "US");
            text = ReadCellText(model, GridAddress(row, c));
        }
        cells.push_back(SortCell{text, locale, span});
        // Span-0 placeholders keep each entry's index equal to its column; CopyRowCells skips
        // them.
        for (int32 i = 1; i < span; ++i)
            cells.push_back(SortCell{WideString(), locale, 0});
        c += span;
    }
    return cells;
}

WideString CalcenzaSortEngine::ReadCellText(const ITableModel* model, const GridAddress& address)
{
    WideString text;
    if (!model || !model->IsValidGridAddress(address))
        return text;
    InterfacePtr<ITableText> tableText(model, PMIID(IID_ITABLETEXT));
    InterfacePtr<ITextModel> story(tableText ? tableText->QueryTextModel() : nullptr);
    if (!story)
        return text;
    int32 start = -1, length = -1;
    if (!tableText->GetCellTextRange(::GetUID(model), model->GetGridID(address), &start, &length))
        return text;
    // The range must hold at least the closing character and lie within the story.
    const int32 total = story->TotalLength();
    // For start 10 and length 4, three characters from 10 are read. A length of 0 or a range past
    // the story's end gives empty text.
    if (start < 0 || start > total || length < 1 || length > total - start)
        return text;
    story->GetText(start, length - 1, text);
    return text;
}

WideString CalcenzaSortEngine::ComparedText(const SortCell& cell, const SortKey& key) const
{
    // The host's string of the cell's text, lower-cased unless case matters.
    WideString text = fCaseSensitive ? cell.text : LowerCased(cell.text);
    // Number text is normalised only for a numeric key when a collator exists and the utilities
    // are present, using the locale the cell was read with.
    if (fCollator && key.type == 1 && fFormulaUtils)
        fFormulaUtils->NormaliseNumberText(text, cell.locale);
    return text;
}

bool16 CalcenzaSortEngine::CompareSortRows(const TblSortRowData& a, const TblSortRowData& b,
                                           bool16 caseSensitive) const
{
    // Records of different widths are never less than each other, so the sort treats them as
    // equal.
    if (a.cells.Length() != b.cells.Length())
        return kFalse;
    // Keys are compared in order and the first unequal one decides. If all are equal the result is
    // kFalse both ways, as a strict ordering requires.
    for (size_t k = 0; k < a.keys.size() && k < b.keys.size(); ++k) {
        const SortKey& key = a.keys[k];
        if (k >= a.compared.size() || k >= b.compared.size())
            break;
        const WideString& ta = a.compared[k];
        const WideString& tb = b.compared[k];
        int32 c = 0;
        if (!fCollator) {
            const int32 order = QvStringUtils::CompareText(ta, caseSensitive, tb);
            // The text comparison is reduced to its sign so that both branches give -1, 0 or 1.
            c = order < 0 ? -1 : order > 0 ? 1 : 0;
        } else {
            // Numeric collation on for a key of type 1 only.
            icu::Collator* collator = key.type == 1 && fNumericCollator ? fNumericCollator.get() : fCollator.get();
            // Read-only aliases of the prepared texts.
            const icu::UnicodeString ua(false, ta.GrabUTF16Buffer(), ta.NumUTF16TextChars());
            const icu::UnicodeString ub(false, tb.GrabUTF16Buffer(), tb.NumUTF16TextChars());
            UErrorCode status = U_ZERO_ERROR;
            c = collator->compare(ua, ub, status);
        }
        if (c != 0)
            return key.ascending ? (c < 0 ? kTrue : kFalse) : (c > 0 ? kTrue : kFalse);
    }
    return kFalse;
}

ErrorCode CalcenzaSortEngine::InsertTargetRows(ITableModel* model)
{
    // Whole-row copies span from column 0 to the body's right column.
    const int32 width = model->GetBodyArea().rightCol;
    InterfacePtr<ITableCommands> commands(model, PMIID(IID_ITABLECOMMANDS));
    if (!commands)
        return kFailure;
    FindSections(model);
    // Each section's rows go right below its part of the area and join its section; the last part first,
    // so that the rows of the parts above stay where they are until their turn.
    for (size_t i = fSections.size(); i-- > 0;) {
        const Section& s = fSections[i];
        // For body {2,3,2} before any insertion, three rows go after row 4, as rows 5..7.
        const ErrorCode inserted =
            commands->InsertRows(RowRange(s.top + s.count - 1, s.count), Tables::eAfter, 0.0, 0);
        if (inserted != kSuccess) {
            // The rows already added are empty: take them out again.
            for (size_t j = fSections.size(); --j > i;) {
                const Section& added = fSections[j];
                commands->DeleteRows(RowRange(added.top + added.count, added.count));
            }
            return inserted;
        }
    }
    // For scopes 1 and 2, each row's full content is copied first, and the sorted records later
    // overwrite only the area's text.
    if (fScope == 1 || fScope == 2) {
        for (const Section& s : fSections) {
            // Whole rows first, so that the columns outside the area keep their cells.
            const int32 source = s.top + s.insertedBefore;
            const int32 target = source + s.count;
            // A failed copy leaves that section's target rows empty and moves on to the next
            // section.
            if (CopyCells(GridArea(source, 0, source + s.count, width), GridAddress(target, 0), kCopyWholeCells) !=
                kSuccess)
                continue;
            // Merges copied inside the area are undone, because CopyRowCells merges again to match
            // each sorted record.
            UnmergeCells(model, GridArea(target, fArea.leftCol, target + s.count, fArea.rightCol));
        }
    }
    return kSuccess;
}

void CalcenzaSortEngine::UnmergeCells(ITableModel* model, const GridArea& area)
{
    // Anchors are gathered before any unmerge, so the iterator walks the grid as it was.
    K2Vector<GridAddress> merged;
    for (CellIterator it(model, area); !it.AtEnd(); ++it)
        if (model->GetCellSpan(*it).colSpan > 1)
            merged.push_back(*it);
    for (const GridAddress& anchor : merged)
        model->UnmergeCell(anchor);
}

void CalcenzaSortEngine::CopyRowCells(ITableModel* model, const TblSortRowData& record, int32 target, int32 source)
{
    // Scope 0 copies whole cells here; other scopes copy only text, since their formats came with
    // the whole-row copy.
    const int32 flags = fScope == 0 ? kCopyWholeCells : kCopyTextOnly;
    for (int32 i = 0; i < record.cells.Length(); ++i) {
        const int32 span = record.cells[static_cast<size_t>(i)].span;
        // Placeholders of spanned columns and columns outside the area are skipped.
        if (span <= 0 || i < fArea.leftCol || i >= fArea.rightCol)
            continue;
        if (span > 1)
            model->MergeCells(GridArea(target, i, target + 1, i + span));
        CopyCells(GridArea(source, i, source + 1, i + span), GridAddress(target, i), flags);
    }
}

ErrorCode CalcenzaSortEngine::CopyCells(const GridArea& source, const GridAddress& target, int32 flags)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(ClassID(kCopyCellsCmdBoss)));
    InterfacePtr<ICopyCellsCmdData> data(command.get(), PMIID(IID_ICOPYCELLSCMDDATA));
    if (!command || !data)
        return kFailure;
    // Source and target both lie in fTable; the result is the command's error code, or kFailure
    // when the command or its data cannot be had.
    data->Set(fTable, source, fTable, target, flags);
    return CmdUtils::ProcessCommand(command);
}

void CalcenzaSortEngine::DeleteSourceRows(ITableModel* model)
{
    InterfacePtr<ITableCommands> commands(model, PMIID(IID_ITABLECOMMANDS));
    if (!commands)
        return;
    // Each section's originals lie at top+insertedBefore. Deleting the last section first keeps
    // the positions of those above valid.
    for (size_t i = fSections.size(); i-- > 0;)
        commands->DeleteRows(RowRange(fSections[i].top + fSections[i].insertedBefore, fSections[i].count));
}
