/*
 * Holds a table's grid of cells and keeps the story's per-cell text threads in step with it. The
 * grid is a row-major vector of grid IDs, one per row and column; every slot of a merged cell
 * holds its anchor's ID. A lazily rebuilt index maps each ID to the bounding area of its slots.
 * Init, merges, unmerges, inserts and deletes call WillChange, rewrite slots, clear the index flag
 * and call SyncText, which rebuilds this owner's threads from the distinct IDs. KeepState shares
 * one snapshot until the next WillChange.
 */
#include "TableModel.h"

#include "ICopyCellsCmdData.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TextStory.h"

#include <algorithm>
#include <set>

namespace {

// Used by Init, and by InsertRows when no positive height is given.
constexpr PMReal kDefaultRowHeight = 12.0;
// Cap on rows times columns (2^24 slots), checked by InsertRows and when reading.
constexpr int32 kMaxCells = 1 << 24;

/// The paragraphs of a slice take the paragraph attributes of their first character.
void FixParagraphs(TextSlice& slice)
{
    std::vector<TextRun> para;
    int32 at = 0, start = 0;
    // Returns the old paragraph run covering pos, or null when pos lies past every run.
    auto attrsAt = [&slice](int32 pos) -> const TextRun* {
        int32 p = 0;
        for (const TextRun& r : slice.paraRuns) {
            if (pos < p + r.length)
                return &r;
            p += r.length;
        }
        return nullptr;
    };
    const int32 n = static_cast<int32>(slice.text.size());
    for (at = 0; at < n; ++at)
        if (TextStory::IsParagraphEnd(slice.text[static_cast<size_t>(at)]) || at == n - 1) {
            const TextRun* first = attrsAt(start);
            // With no covering run, the paragraph gets an empty attribute list.
            TextRun run = first ? *first : TextRuns::Make(0, AttributeBossList());
            run.length = at + 1 - start;
            para.push_back(std::move(run));
            start = at + 1;
        }
    TextRuns::Normalize(para);
    slice.paraRuns.swap(para);
}

/// Appends one slice to another.
void Append(TextSlice& to, const TextSlice& from)
{
    // Runs carry only lengths, so appending them keeps them in line with the appended text.
    to.text += from.text;
    to.charRuns.insert(to.charRuns.end(), from.charRuns.begin(), from.charRuns.end());
    to.paraRuns.insert(to.paraRuns.end(), from.paraRuns.begin(), from.paraRuns.end());
}

} // namespace

TextStory* TableModel::Story() const
{
    IDataBase* db = ::GetDataBase(this);
    InterfacePtr<ITextModel> model(db, fStory, PMIID(IID_ITEXTMODEL));
    // Null when the text model is missing or not a TextStory; callers then fail or do nothing.
    return dynamic_cast<TextStory*>(model.get());
}

void TableModel::BuildIndex() const
{
    // The index stays valid until a grid change clears fIndexValid.
    if (fIndexValid)
        return;
    fCells.clear();
    for (int32 r = 0; r < fRows; ++r)
        for (int32 c = 0; c < fCols; ++c) {
            const int32 id = SlotAt(r, c);
            auto it = fCells.find(id);
            if (it == fCells.end()) {
                // Each ID's area grows to cover every slot holding that ID. Slots (0,0), (0,1),
                // (1,0) and (1,1) with ID 7 give rows 0 to 2 and columns 0 to 2, with bottom and
                // right exclusive.
                fCells.emplace(id, GridArea(r, c, r + 1, c + 1));
            } else {
                GridArea& a = it->second;
                a.topRow = std::min(a.topRow, r);
                a.leftCol = std::min(a.leftCol, c);
                a.bottomRow = std::max(a.bottomRow, r + 1);
                a.rightCol = std::max(a.rightCol, c + 1);
            }
        }
    fIndexValid = true;
}

bool16 TableModel::IsValidGridAddress(const GridAddress& at) const
{
    return at.row >= 0 && at.row < fRows && at.col >= 0 && at.col < fCols;
}

GridArea TableModel::GetCellArea(const GridAddress& at) const
{
    if (!IsValidGridAddress(at))
        return GridArea();
    BuildIndex();
    // at() always finds the ID, since the index is built from this same grid.
    return fCells.at(SlotAt(at.row, at.col));
}

GridAddress TableModel::GetCellAnchor(const GridAddress& at) const
{
    return IsValidGridAddress(at) ? GetCellArea(at).GetTopLeft() : GridAddress();
}

GridSpan TableModel::GetCellSpan(const GridAddress& at) const
{
    return IsValidGridAddress(at) ? GetCellArea(at).GetSpan() : GridSpan(0, 0);
}

GridID TableModel::GetGridID(const GridAddress& at) const
{
    // Every address inside a merged cell returns the anchor's ID.
    return IsValidGridAddress(at) ? GridID(SlotAt(at.row, at.col)) : kInvalidGridID;
}

GridAddress TableModel::GetGridAddress(GridID id) const
{
    BuildIndex();
    auto it = fCells.find(id.Get());
    // An unknown ID gives a default GridAddress.
    return it == fCells.end() ? GridAddress() : it->second.GetTopLeft();
}

bool16 TableModel::CanMergeCells(const GridArea& area) const
{
    if (area.IsEmpty() || !GetTotalArea().Contains(area))
        return kFalse;
    // A single slot has nothing to merge with.
    if (area.bottomRow - area.topRow == 1 && area.rightCol - area.leftCol == 1)
        return kFalse;
    // Not across the edges of the header, body and footer rows.
    for (int32 edge : {fHeader, fRows - fFooter})
        if (area.topRow < edge && area.bottomRow > edge)
            return kFalse;
    // Every cell touching the area must lie wholly inside it, so a merge never splits an existing
    // merged cell.
    for (int32 r = area.topRow; r < area.bottomRow; ++r)
        for (int32 c = area.leftCol; c < area.rightCol; ++c)
            if (!area.Contains(GetCellArea(GridAddress(r, c))))
                return kFalse;
    // Nothing to do when the area is one cell already.
    return GetCellArea(area.GetTopLeft()) != area;
}

ErrorCode TableModel::MergeCells(const GridArea& area)
{
    if (!CanMergeCells(area))
        return kTableAreaError;
    TextStory* story = Story();
    if (!story)
        return kFailure;
    // The anchor keeps its ID. Every other ID in the area is listed once, in row-major order.
    const int32 anchor = SlotAt(area.topRow, area.leftCol);
    std::vector<int32> others;
    for (int32 r = area.topRow; r < area.bottomRow; ++r)
        for (int32 c = area.leftCol; c < area.rightCol; ++c) {
            const int32 id = SlotAt(r, c);
            if (id != anchor && std::find(others.begin(), others.end(), id) == others.end())
                others.push_back(id);
        }
    // The anchor's text, then each non-empty other text after a CR, then the anchor's end marker.
    auto threadSlice = [story, this](int32 id) {
        // The whole thread, end marker included; a missing thread gives an empty slice.
        int32 start = 0;
        const int32 at = story->FindThread(::GetUID(this).Get(), id, &start);
        return at < 0 ? TextSlice() : story->ExtractSlice(start, story->Threads()[static_cast<size_t>(at)].span);
    };
    const TextSlice anchorSlice = threadSlice(anchor);
    const int32 anchorLength = static_cast<int32>(anchorSlice.text.size());
    // An empty start, used when the anchor has no text.
    TextSlice merged = story->ExtractSlice(0, 0);
    if (anchorLength > 0) {
        int32 start = 0;
        story->FindThread(::GetUID(this).Get(), anchor, &start);
        // anchorLength - 1 leaves out the anchor's end marker, which is appended last.
        merged = story->ExtractSlice(start, anchorLength - 1);
    }
    for (int32 id : others) {
        const TextSlice other = threadSlice(id);
        // A text of one character is just its end marker, so an empty cell adds no blank
        // paragraph. Anchor "A", then "B" and an empty cell, gives A, CR, B and the anchor's end
        // marker.
        if (other.text.size() <= 1)
            continue;
        TextSlice cr;
        cr.text.assign(1, kTextChar_CR);
        // The CR takes the attributes of the last runs so far, or empty ones when there are none.
        cr.charRuns.push_back(merged.charRuns.empty() ? TextRuns::Make(1, AttributeBossList()) : merged.charRuns.back());
        cr.charRuns.back().length = 1;
        cr.paraRuns.push_back(merged.paraRuns.empty() ? TextRuns::Make(1, AttributeBossList()) : merged.paraRuns.back());
        cr.paraRuns.back().length = 1;
        Append(merged, cr);
        int32 start = 0;
        story->FindThread(::GetUID(this).Get(), id, &start);
        Append(merged, story->ExtractSlice(start, static_cast<int32>(other.text.size()) - 1));
    }
    int32 anchorStart = 0;
    story->FindThread(::GetUID(this).Get(), anchor, &anchorStart);
    Append(merged, story->ExtractSlice(anchorStart + anchorLength - 1, 1));
    FixParagraphs(merged);
    TextRuns::Normalize(merged.charRuns);

    // All text is read before WillChange and the slot rewrite, while every ID still has its
    // thread.
    WillChange();
    for (int32 r = area.topRow; r < area.bottomRow; ++r)
        for (int32 c = area.leftCol; c < area.rightCol; ++c)
            Slot(r, c) = anchor;
    fIndexValid = false;
    // Only the anchor gets content; the other IDs are gone from the grid, so they are absent from
    // the list SyncText passes on.
    SyncText({{anchor, &merged}});
    return kSuccess;
}

ErrorCode TableModel::UnmergeCell(const GridAddress& at)
{
    if (!IsValidGridAddress(at))
        return kTableAreaError;
    const GridArea area = GetCellArea(at);
    // An already single cell changes nothing and is not marked.
    if (area.GetSpan() == GridSpan(1, 1))
        return kSuccess;
    WillChange();
    for (int32 r = area.topRow; r < area.bottomRow; ++r)
        for (int32 c = area.leftCol; c < area.rightCol; ++c)
            if (r != area.topRow || c != area.leftCol)
                Slot(r, c) = fNextGridID++;
    fIndexValid = false;
    SyncText();
    return kSuccess;
}

void TableModel::SyncText(const std::map<int32, const TextSlice*>& contents)
{
    TextStory* story = Story();
    if (!story)
        return;
    std::vector<TextStory::ThreadContent> threads;
    std::set<int32> seen;
    // Each distinct ID once, in row-major first-seen order, paired with its content from contents
    // or nullptr.
    for (int32 id : fGrid)
        if (seen.insert(id).second) {
            auto it = contents.find(id);
            threads.push_back(TextStory::ThreadContent{id, it == contents.end() ? nullptr : it->second});
        }
    story->RebuildOwner(::GetUID(this).Get(), threads);
}

void TableModel::Init(UID story, int32 header, int32 body, int32 footer, int32 columns)
{
    WillChange();
    fStory = story;
    fHeader = header;
    fFooter = footer;
    fRows = header + body + footer;
    fCols = columns;
    // The arguments are not checked. Every slot gets a fresh ID, so a new table has no merged
    // cells.
    fGrid.resize(static_cast<size_t>(fRows * fCols));
    for (int32& id : fGrid)
        id = fNextGridID++;
    fRowHeights.assign(static_cast<size_t>(fRows), kDefaultRowHeight);
    fIndexValid = false;
    SyncText();
}

ErrorCode TableModel::InsertRows(const RowRange& rows, Tables::ERelativePosition pos, PMReal height)
{
    // start must name an existing row, and only before or after is accepted.
    if (rows.start < 0 || rows.start >= fRows || rows.count < 0 || (pos != Tables::eBefore && pos != Tables::eAfter))
        return kTableAreaError;
    if (rows.count == 0)
        return kSuccess;
    // Multiplied in int64, so the product cannot overflow before it meets the cap.
    if (static_cast<int64>(fRows + rows.count) * fCols > kMaxCells)
        return kTableAreaError;
    WillChange();
    const int32 at = pos == Tables::eAfter ? rows.start + 1 : rows.start;
    std::vector<int32> added(static_cast<size_t>(rows.count * fCols));
    for (int32 c = 0; c < fCols; ++c) {
        // When the boundary at at runs through a merged cell in column c, the new slots take that
        // cell's ID and extend it. With rows 0 and 1 of column 0 merged under ID 5, inserting
        // before row 1 gives the new slot ID 5.
        const bool spans = at > 0 && at < fRows && SlotAt(at - 1, c) == SlotAt(at, c);
        for (int32 r = 0; r < rows.count; ++r)
            added[static_cast<size_t>(r * fCols + c)] = spans ? SlotAt(at, c) : fNextGridID++;
    }
    fGrid.insert(fGrid.begin() + static_cast<std::ptrdiff_t>(at) * fCols, added.begin(), added.end());
    fRowHeights.insert(fRowHeights.begin() + at, static_cast<size_t>(rows.count),
                       height > 0 ? height : kDefaultRowHeight);
    // The section is picked from rows.start, not the insertion point. With a header of 1,
    // inserting after row 0 grows the header to 2.
    if (rows.start < fHeader)
        fHeader += rows.count;
    else if (rows.start >= fRows - fFooter)
        fFooter += rows.count;
    fRows += rows.count;
    fIndexValid = false;
    SyncText();
    return kSuccess;
}

ErrorCode TableModel::DeleteRows(const RowRange& rows)
{
    // The range must fit the table and leave at least one row.
    if (rows.start < 0 || rows.count < 1 || rows.start >= fRows || rows.count > fRows - rows.start ||
        rows.count >= fRows)
        return kTableAreaError;
    WillChange();
    const int32 end = rows.End();
    // Counts the rows of [s, e) that fall in the deleted range. With 6 rows, header 2 and footer
    // 1, deleting rows 1 to 5 removes 1 header and 1 footer row, leaving header 1, footer 0 and 1
    // row.
    auto overlap = [&](int32 s, int32 e) { return std::max(0, std::min(e, end) - std::max(s, rows.start)); };
    const int32 headerGone = overlap(0, fHeader);
    const int32 footerGone = overlap(fRows - fFooter, fRows);
    fGrid.erase(fGrid.begin() + static_cast<std::ptrdiff_t>(rows.start) * fCols,
                fGrid.begin() + static_cast<std::ptrdiff_t>(end) * fCols);
    fRowHeights.erase(fRowHeights.begin() + rows.start, fRowHeights.begin() + end);
    fHeader -= headerGone;
    fFooter -= footerGone;
    fRows -= rows.count;
    fIndexValid = false;
    SyncText();
    return kSuccess;
}

PMReal TableModel::GetRowHeight(int32 row) const
{
    // A row outside the table has height 0.
    return row >= 0 && row < fRows ? fRowHeights[static_cast<size_t>(row)] : 0.0;
}

ErrorCode TableModel::CopyCellsFrom(TableModel* source, const GridArea& area, const GridAddress& target, int32 flags)
{
    // The source must be in the same database and the area must lie inside it. The target area of
    // the same span must fit in this table.
    if (!source || ::GetDataBase(source) != ::GetDataBase(this) || area.IsEmpty() ||
        !source->GetTotalArea().Contains(area))
        return kTableAreaError;
    const GridArea targetArea(target, area.GetSpan());
    if (!GetTotalArea().Contains(targetArea))
        return kTableAreaError;
    // Offsets that move a source address to its target address.
    const int32 dr = target.row - area.topRow, dc = target.col - area.leftCol;

    // The source cells, read before anything changes: clipped areas and texts.
    struct SourceCell
    {
        GridArea clipped;
        bool whole;
        TextSlice text;
    };
    std::vector<SourceCell> cells;
    TextStory* sourceStory = source->Story();
    if (!sourceStory)
        return kFailure;
    for (CellIterator it = source->begin(area); it != source->end(area); ++it) {
        const GridArea cell = source->GetCellArea(*it);
        SourceCell sc;
        sc.clipped = GridArea(std::max(cell.topRow, area.topRow), std::max(cell.leftCol, area.leftCol),
                              std::min(cell.bottomRow, area.bottomRow), std::min(cell.rightCol, area.rightCol));
        // whole marks cells lying entirely inside the area. The text is taken without its end
        // marker.
        sc.whole = area.Contains(cell);
        int32 start = 0;
        const int32 at = sourceStory->FindThread(::GetUID(source).Get(), source->GetGridID(*it).Get(), &start);
        if (at >= 0)
            sc.text = sourceStory->ExtractSlice(start, sourceStory->Threads()[static_cast<size_t>(at)].span - 1);
        cells.push_back(std::move(sc));
    }

    if (flags & ICopyCellsCmdData::kCopySpans) {
        for (const SourceCell& sc : cells) {
            // Only whole cells spanning more than one slot are copied as merges.
            if (!sc.whole || sc.clipped.GetSpan() == GridSpan(1, 1))
                continue;
            const GridArea to(sc.clipped.topRow + dr, sc.clipped.leftCol + dc, sc.clipped.bottomRow + dr,
                              sc.clipped.rightCol + dc);
            bool single = true;
            for (int32 r = to.topRow; r < to.bottomRow && single; ++r)
                for (int32 c = to.leftCol; c < to.rightCol && single; ++c)
                    single = GetCellSpan(GridAddress(r, c)) == GridSpan(1, 1);
            // A merge is made only over target slots that are all single cells. MergeCells' result
            // is not checked, so a refused merge leaves the target as it was.
            if (single && CanMergeCells(to))
                MergeCells(to);
        }
    }
    if (flags & ICopyCellsCmdData::kCopyText) {
        TextStory* story = Story();
        if (!story)
            return kFailure;
        std::map<int32, TextSlice> slices;
        for (const SourceCell& sc : cells) {
            // The target ID comes from the clipped top-left moved by the offsets; after a span
            // copy, it can be a merged target cell's anchor. When two source cells map to one ID,
            // the later slice replaces the earlier.
            const int32 id = GetGridID(GridAddress(sc.clipped.topRow + dr, sc.clipped.leftCol + dc)).Get();
            int32 start = 0;
            const int32 at = story->FindThread(::GetUID(this).Get(), id, &start);
            if (at < 0)
                continue;
            TextSlice slice = sc.text;
            // The source text ends with the target thread's own end marker.
            Append(slice, story->ExtractSlice(start + story->Threads()[static_cast<size_t>(at)].span - 1, 1));
            FixParagraphs(slice);
            TextRuns::Normalize(slice.charRuns);
            slices[id] = std::move(slice);
        }
        if (!slices.empty()) {
            // PreDirty rather than WillChange: copying text leaves the grid as it is, so the
            // shared snapshot stays valid.
            PreDirty();
            std::map<int32, const TextSlice*> contents;
            for (const auto& s : slices)
                contents[s.first] = &s.second;
            if (!story->ReplaceThreadContents(::GetUID(this).Get(), contents))
                SyncText(contents);
        }
    }
    return kSuccess;
}

struct TableModel::State
{
    UID story;
    UID frame;
    int32 rows, cols, header, footer, nextGridID;
    std::vector<int32> grid;
    std::vector<PMReal> rowHeights;
};

void TableModel::WillChange()
{
    // Drops the shared snapshot, so the next KeepState records the changed grid.
    PreDirty();
    fLastKept.reset();
}

std::shared_ptr<const void> TableModel::KeepState() const
{
    // The grid changes only with the table's layout; until then every command shares one kept state.
    if (!fLastKept)
        fLastKept = std::make_shared<const State>(
            State{fStory, fFrame, fRows, fCols, fHeader, fFooter, fNextGridID, fGrid, fRowHeights});
    return fLastKept;
}

void TableModel::PutState(const std::shared_ptr<const void>& kept)
{
    // Putting back the snapshot that is already current changes nothing.
    if (kept == fLastKept)
        return;
    const State& state = *static_cast<const State*>(kept.get());
    fStory = state.story;
    fFrame = state.frame;
    fRows = state.rows;
    fCols = state.cols;
    fHeader = state.header;
    fFooter = state.footer;
    // Grid IDs are handed out once: an ID of cells taken away may still key data of theirs.
    const bool raised = fNextGridID > state.nextGridID;
    fNextGridID = std::max(fNextGridID, state.nextGridID);
    fGrid = state.grid;
    fRowHeights = state.rowHeights;
    fIndexValid = false;
    // When the current fNextGridID is beyond the snapshot's, the snapshot no longer matches and is
    // dropped instead of reused. A snapshot at 10 with a current 14 keeps 14 and resets fLastKept.
    if (raised)
        fLastKept.reset();
    else
        fLastKept = std::static_pointer_cast<const State>(kept);
}

void TableModel::ReadWrite(IPMStream* s, ImplementationID)
{
    // Reading replaces the whole state, so no snapshot can stay shared.
    if (s->IsReading())
        fLastKept.reset();
    // Order: story, owned frame, the five counts, then every grid slot and every row height.
    uint32 story = fStory.Get();
    s->XferReference(story);
    uint32 frame = fFrame.Get();
    s->XferOwnedReference(frame);
    s->XferInt32(fRows);
    s->XferInt32(fCols);
    s->XferInt32(fHeader);
    s->XferInt32(fFooter);
    s->XferInt32(fNextGridID);
    const bool reading = s->IsReading();
    // The counts are checked before the grid is sized, with the product in int64.
    const bool sound = fRows >= 0 && fCols >= 0 && static_cast<int64>(fRows) * fCols <= kMaxCells && fHeader >= 0 &&
                       fFooter >= 0 && fHeader + fFooter <= fRows;
    if (reading) {
        fStory = UID(story);
        fFrame = UID(frame);
        // Unsound counts or a bad stream leave an empty table and skip the grid and heights.
        if (!sound || s->GetStreamState() != IPMStream::kGood) {
            fRows = fCols = fHeader = fFooter = 0;
            fGrid.clear();
            fRowHeights.clear();
            fIndexValid = false;
            return;
        }
        fGrid.assign(static_cast<size_t>(fRows * fCols), 0);
        fRowHeights.assign(static_cast<size_t>(fRows), kDefaultRowHeight);
    }
    for (int32& id : fGrid)
        s->XferInt32(id);
    for (PMReal& h : fRowHeights)
        s->XferReal(h);
    if (reading) {
        for (int32 id : fGrid)
            if (id <= 0 || id >= fNextGridID)
                fNextGridID = std::max(fNextGridID, id + 1);
        fIndexValid = false;
    }
}

bool TableModel::SpansBorder(int32 b) const
{
    // A boundary at row 0 or at fRows is the table's edge, and no cell can cross it.
    if (b <= 0 || b >= fRows)
        return false;
    for (int32 c = 0; c < fCols; ++c)
        if (SlotAt(b - 1, c) == SlotAt(b, c))
            return true;
    return false;
}

bool16 TableModel::CanTakeHeaderRows(const RowRange& rows) const
{
    // rows must start at or before the current header end, so the header stays one block from row
    // 0.
    if (rows.start < 0 || rows.count < 1 || rows.start > fHeader || rows.End() > fRows)
        return kFalse;
    const int32 header = std::max(fHeader, rows.End());
    // At least one body row must remain, and the new edge must not cut a merged cell. With 5 rows
    // and a footer of 1, rows 1 and 2 make a header of 3, and 3 + 1 < 5 passes.
    return header + fFooter < fRows && !SpansBorder(header) ? kTrue : kFalse;
}

bool16 TableModel::CanTakeFooterRows(const RowRange& rows) const
{
    // rows must end at the last row; the footer becomes the larger of its old size and count.
    if (rows.start < 0 || rows.count < 1 || rows.End() != fRows)
        return kFalse;
    const int32 footer = std::max(fFooter, rows.count);
    return fHeader + footer < fRows && !SpansBorder(fRows - footer) ? kTrue : kFalse;
}

void TableModel::SetSections(int32 header, int32 footer)
{
    // Unchanged sections skip WillChange, so the snapshot stays shared.
    if (header == fHeader && footer == fFooter)
        return;
    WillChange();
    fHeader = header;
    fFooter = footer;
}

ErrorCode TableModel::MakeHeaderRows(const RowRange& rows)
{
    if (!CanTakeHeaderRows(rows))
        return kTableAreaError;
    SetSections(std::max(fHeader, rows.End()), fFooter);
    return kSuccess;
}

ErrorCode TableModel::MakeFooterRows(const RowRange& rows)
{
    if (!CanTakeFooterRows(rows))
        return kTableAreaError;
    SetSections(fHeader, std::max(fFooter, rows.count));
    return kSuccess;
}

ErrorCode TableModel::MakeBodyRows(const RowRange& rows)
{
    if (rows.start < 0 || rows.count < 1 || rows.End() > fRows)
        return kTableAreaError;
    const int32 bodyEnd = fRows - fFooter;
    // Rows already in the body need no change.
    if (rows.start >= fHeader && rows.End() <= bodyEnd)
        return kSuccess;
    // Rows ending at the header's end shrink it to rows.start. With a header of 3, rows 1 and 2
    // leave a header of 1.
    if (rows.End() == fHeader && !SpansBorder(rows.start)) {
        SetSections(rows.start, fFooter);
        return kSuccess;
    }
    // Rows starting at the body's end shrink the footer by count; rows.End() <= fRows keeps count
    // within the footer.
    if (rows.start == bodyEnd && !SpansBorder(rows.End())) {
        SetSections(fHeader, fFooter - rows.count);
        return kSuccess;
    }
    return kTableAreaError;
}

void TableModel::SetFrame(UID frame)
{
    // WillChange runs even when the frame is unchanged.
    WillChange();
    fFrame = frame;
}
