/*
 * Implements the interfaces of the table boss, a cell iterator, two table commands and the
 * TableUtils helpers, all on top of TableModel, TableAttrStore and TextStory. Each interface
 * method finds the TableModel or TableAttrStore on its own boss through ModelOf or AttrsOf and
 * forwards to it, returning kFailure, zero or null when that lookup fails. Cell texts are story
 * threads whose owner is the table's UID and whose key is a grid ID, so text offsets map to cells
 * and back through FindThread, ThreadAt and GetGridAddress. AtHostStart registers every
 * implementation and boss class, and runs when the static gHooked is initialised.
 */
#include "AttributeClassIDs.h"
#include "CellIterator.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "Host.h"
#include "HostStartHooks.h"
#include "HostFactories.h"
#include "ICopyCellsCmdData.h"
#include "IRangeData.h"
#include "IRealNumberData.h"
#include "ITableAttrReal.h"
#include "ITableAttrAccessor.h"
#include "ITableFrame.h"
#include "CommandIDs.h"
#include "IGridAreaData.h"
#include "ITableCellThread.h"
#include "ITableCommands.h"
#include "ITableText.h"
#include "ITableTextContainer.h"
#include "ITextThreadOwner.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TableAttrStore.h"
#include "TableModel.h"
#include "TableUtils.h"
#include "TextStory.h"

#include <algorithm>
#include <set>

// ---- Cell iterator

CellIterator::CellIterator(const ITableModel* model, const GridArea& area) : fModel(model)
{
    // A null model yields an iterator that is already at its end; a null fModel is the end marker
    // throughout.
    if (!model) {
        fModel = nullptr;
        return;
    }
    // Clips the requested area to the table, so rows 2 to 10 asked of a 5-row table become rows 2
    // to 5.
    const GridArea total = model->GetTotalArea();
    fArea = GridArea(std::max(area.topRow, total.topRow), std::max(area.leftCol, total.leftCol),
                     std::min(area.bottomRow, total.bottomRow), std::min(area.rightCol, total.rightCol));
    // Both emptiness tests are needed: an empty request stays empty, and so does a request lying
    // wholly outside the table, whose clipped area ends up inverted.
    if (area.IsEmpty() || fArea.IsEmpty()) {
        fModel = nullptr;
        return;
    }
    // Settle may move past the top-left if that position is not where any cell is first met.
    fPos = fArea.GetTopLeft();
    Settle();
}

// Walks row by row from fPos and stops at the first position where a cell is first met inside the
// clipped area, so a merged cell is visited once even when its anchor lies outside the area. For a
// cell over rows 0 to 2 and columns 0 to 1, with the area starting at (1,1), firstMet is (1,1);
// only fPos (1,1) matches, and fAnchor is still set to (0,0).
void CellIterator::Settle()
{
    while (fModel) {
        // Passing the bottom row ends the iteration by clearing fModel.
        if (fPos.row >= fArea.bottomRow) {
            fModel = nullptr;
            return;
        }
        const GridArea cell = fModel->GetCellArea(fPos);
        const GridAddress firstMet(std::max(cell.topRow, fArea.topRow), std::max(cell.leftCol, fArea.leftCol));
        // An empty cell area, as for a position holding no cell, is never reported and the walk
        // goes on.
        if (!cell.IsEmpty() && firstMet == fPos) {
            fAnchor = cell.GetTopLeft();
            return;
        }
        // Wraps to the left column of the next row.
        if (++fPos.col >= fArea.rightCol) {
            fPos.col = fArea.leftCol;
            ++fPos.row;
        }
    }
}

// Steps off the current position before Settle; without the step Settle would match the same cell
// again. Once ended it does nothing.
CellIterator& CellIterator::operator++()
{
    if (!fModel)
        return *this;
    if (++fPos.col >= fArea.rightCol) {
        fPos.col = fArea.leftCol;
        ++fPos.row;
    }
    Settle();
    return *this;
}

namespace {

// Returns null when the boss's ITableModel is not a TableModel.
TableModel* ModelOf(const IPMUnknown* face)
{
    InterfacePtr<ITableModel> model(face, PMIID(IID_ITABLEMODEL));
    return dynamic_cast<TableModel*>(model.get()); // the boss keeps it alive
}

TableAttrStore* AttrsOf(const IPMUnknown* face)
{
    InterfacePtr<ITableAttrAccessor> attrs(face, PMIID(IID_ITABLEATTRACCESSOR));
    return dynamic_cast<TableAttrStore*>(attrs.get()); // the boss keeps it alive
}

// Forwards the row commands to TableModel and the attribute commands to TableAttrStore; the
// attribute store hears of row changes only after the model's change succeeds.
class TableCommands : public CPMUnknown<ITableCommands>
{
public:
    explicit TableCommands(IPMUnknown* boss) : CPMUnknown<ITableCommands>(boss) {}
    // The store is told the index of the first new row: inserting 2 rows after row 3 reports rows
    // starting at 4, inserting before row 3 reports rows starting at 3.
    ErrorCode InsertRows(const RowRange& rows, Tables::ERelativePosition pos, PMReal rowHeight, int32) override
    {
        TableModel* model = ModelOf(this);
        const ErrorCode error = model ? model->InsertRows(rows, pos, rowHeight) : kFailure;
        if (!error)
            if (TableAttrStore* attrs = AttrsOf(this))
                attrs->RowsInserted(pos == Tables::eAfter ? rows.start + 1 : rows.start, rows.count);
        return error;
    }
    // Attributes are shifted only when the model deleted the rows without error.
    ErrorCode DeleteRows(const RowRange& rows) override
    {
        TableModel* model = ModelOf(this);
        const ErrorCode error = model ? model->DeleteRows(rows) : kFailure;
        if (!error)
            if (TableAttrStore* attrs = AttrsOf(this))
                attrs->RowsDeleted(rows.start, rows.count);
        return error;
    }
    ErrorCode ApplyTableAttributes(const AttributeBossList& attrs) override
    {
        TableAttrStore* store = AttrsOf(this);
        // Table-wide attributes use kTable with a zero start and count.
        return store ? store->Apply(TableAttrStore::kTable, 0, 0, attrs) : kFailure;
    }
    ErrorCode ApplyRowAttributes(const RowRange& rows, const AttributeBossList& attrs) override
    {
        TableAttrStore* store = AttrsOf(this);
        return store ? store->Apply(TableAttrStore::kRows, rows.start, rows.count, attrs) : kFailure;
    }
    ErrorCode ApplyColumnAttributes(const ColRange& cols, const AttributeBossList& attrs) override
    {
        TableAttrStore* store = AttrsOf(this);
        return store ? store->Apply(TableAttrStore::kColumns, cols.start, cols.count, attrs) : kFailure;
    }
    ErrorCode ApplyCellAttributes(const GridArea& area, const AttributeBossList& attrs) override
    {
        TableAttrStore* store = AttrsOf(this);
        return store ? store->ApplyToCells(area, attrs) : kFailure;
    }
    ErrorCode ClearCellOverrides(const GridArea& area, const AttributeBossList& attrs) override
    {
        TableAttrStore* store = AttrsOf(this);
        return store ? store->ClearCells(area, attrs) : kFailure;
    }
    ErrorCode MakeHeaderRows(const RowRange& rows) override
    {
        TableModel* model = ModelOf(this);
        return model ? model->MakeHeaderRows(rows) : kFailure;
    }
    ErrorCode MakeFooterRows(const RowRange& rows) override
    {
        TableModel* model = ModelOf(this);
        return model ? model->MakeFooterRows(rows) : kFailure;
    }
    ErrorCode MakeBodyRows(const RowRange& rows) override
    {
        TableModel* model = ModelOf(this);
        return model ? model->MakeBodyRows(rows) : kFailure;
    }
    // Yields 0.0 when the boss has no TableModel.
    PMReal GetRowHeight(int32 row) const override
    {
        TableModel* model = ModelOf(this);
        return model ? model->GetRowHeight(row) : 0.0;
    }
};

class TableText : public CPMUnknown<ITableText>
{
public:
    explicit TableText(IPMUnknown* boss) : CPMUnknown<ITableText>(boss) {}
    // Adds a reference before returning, so the caller owns one and must release it; null when
    // there is no model or story.
    ITextModel* QueryTextModel() const override
    {
        TableModel* model = ModelOf(this);
        TextStory* story = model ? model->Story() : nullptr;
        if (story)
            story->AddRef();
        return story;
    }
    // Looks up the thread owned by the given table UID with the grid ID as key; s receives its
    // start offset and the length is the thread's whole span. Either out pointer may be null.
    bool16 GetCellTextRange(UID table, GridID id, int32* start, int32* length) const override
    {
        TableModel* model = ModelOf(this);
        TextStory* story = model ? model->Story() : nullptr;
        int32 s = 0;
        const int32 at = story ? story->FindThread(table.Get(), id.Get(), &s) : -1;
        if (at < 0)
            return kFalse;
        if (start)
            *start = s;
        if (length)
            *length = story->Threads()[static_cast<size_t>(at)].span;
        return kTrue;
    }
    int32 GetTextModelLength() const override
    {
        TableModel* model = ModelOf(this);
        TextStory* story = model ? model->Story() : nullptr;
        return story ? story->TotalLength() : 0;
    }
    // Finds the thread holding the text index and answers only if this table owns it, so text of
    // other tables or of the story itself gives kFalse.
    bool16 GetCellOfTextIndex(int32 index, GridAddress* anchor) const override
    {
        TableModel* model = ModelOf(this);
        TextStory* story = model ? model->Story() : nullptr;
        const int32 at = story ? story->ThreadAt(index, nullptr) : -1;
        if (at < 0 || story->Threads()[static_cast<size_t>(at)].owner != ::GetUID(this).Get())
            return kFalse;
        // The thread key is a grid ID; a key that maps to no valid address also gives kFalse.
        const GridAddress a = model->GetGridAddress(GridID(story->Threads()[static_cast<size_t>(at)].key));
        if (!model->IsValidGridAddress(a))
            return kFalse;
        if (anchor)
            *anchor = a;
        return kTrue;
    }
};

class TableTextContainer : public CPMUnknown<ITableTextContainer>
{
public:
    explicit TableTextContainer(IPMUnknown* boss) : CPMUnknown<ITableTextContainer>(boss) {}
    // Delegates to ITableText on the same boss, which hands back an added reference.
    ITextModel* QueryTextModel() const override
    {
        InterfacePtr<ITableText> text(this, PMIID(IID_ITABLETEXT));
        return text ? text->QueryTextModel() : nullptr;
    }
    UIDRef GetTextModelRef() const override
    {
        TableModel* model = ModelOf(this);
        return model ? UIDRef(::GetDataBase(this), model->GetStoryUID()) : UIDRef::gNull;
    }
    // Uses the cell's top-left position to find its grid ID, returns -1 on any failure, and
    // otherwise returns the thread span less one, the same last character that
    // TableUtils::GetCellText leaves out.
    int32 GetCellText(const GridArea& cell, int32* start) const override
    {
        TableModel* model = ModelOf(this);
        InterfacePtr<ITableText> text(this, PMIID(IID_ITABLETEXT));
        const GridAddress at = cell.GetTopLeft();
        int32 s = 0, n = 0;
        if (!model || !text || !model->IsValidGridAddress(at) ||
            !text->GetCellTextRange(::GetUID(this), model->GetGridID(at), &s, &n))
            return -1;
        if (start)
            *start = s;
        return n - 1;
    }
};

class TableThreadOwner : public CPMUnknown<ITextThreadOwner>
{
public:
    explicit TableThreadOwner(IPMUnknown* boss) : CPMUnknown<ITextThreadOwner>(boss) {}
    // Returns null unless the story holds a thread with this table's UID and the given key.
    ITextThread* QueryThread(int32 key) const override
    {
        TableModel* model = ModelOf(this);
        TextStory* story = model ? model->Story() : nullptr;
        if (!story || story->FindThread(::GetUID(this).Get(), key, nullptr) < 0)
            return nullptr;
        return story->MakeThreadObject(::GetUID(this).Get(), key);
    }
    // Collects, in story order, the key of each thread whose owner is this table's UID.
    K2Vector<int32> GetThreadKeys() const override
    {
        K2Vector<int32> keys;
        TableModel* model = ModelOf(this);
        TextStory* story = model ? model->Story() : nullptr;
        if (story) {
            const uint32 owner = ::GetUID(this).Get();
            story->Threads().ForEach(0, story->Threads().size(), [&keys, owner](const TextStory::Thread& t) {
                if (t.owner == owner)
                    keys.push_back(t.key);
            });
        }
        return keys;
    }
    UIDRef GetTextModelRef() const override
    {
        TableModel* model = ModelOf(this);
        return model ? UIDRef(::GetDataBase(this), model->GetStoryUID()) : UIDRef::gNull;
    }
};

class TableCellThread : public CPMUnknown<ITableCellThread>
{
public:
    explicit TableCellThread(IPMUnknown* boss) : CPMUnknown<ITableCellThread>(boss) {}
    // Reaches the table through the owner ref of the thread on the same boss; a default
    // GridAddress when no table model is found.
    GridAddress GetGridAddress() const override
    {
        InterfacePtr<ITableModel> model(GetTableRef(), PMIID(IID_ITABLEMODEL));
        return model ? model->GetGridAddress(GetGridID()) : GridAddress();
    }
    GridID GetGridID() const override
    {
        // The thread key is the cell's grid ID; kInvalidGridID when the boss has no ITextThread.
        InterfacePtr<ITextThread> thread(this, PMIID(IID_ITEXTTHREAD));
        return thread ? GridID(thread->GetKey()) : kInvalidGridID;
    }
    UIDRef GetTableRef() const override
    {
        InterfacePtr<ITextThread> thread(this, PMIID(IID_ITEXTTHREAD));
        return thread ? thread->GetOwnerRef() : UIDRef::gNull;
    }
};

// Holds one grid area as set; nothing checks it.
class GridAreaData : public CPMUnknown<IGridAreaData>
{
public:
    explicit GridAreaData(IPMUnknown* boss) : CPMUnknown<IGridAreaData>(boss) {}
    void Set(const GridArea& area) override { fArea = area; }
    GridArea GetGridArea() const override { return fArea; }

private:
    GridArea fArea;
};

// Holds the copy parameters as given; CopyCellsCmd reads them back.
class CopyCellsCmdData : public CPMUnknown<ICopyCellsCmdData>
{
public:
    explicit CopyCellsCmdData(IPMUnknown* boss) : CPMUnknown<ICopyCellsCmdData>(boss) {}
    void Set(const UIDRef& sourceTable, const GridArea& sourceArea, const UIDRef& targetTable,
             const GridAddress& target, int32 flags) override
    {
        fSource = sourceTable;
        fArea = sourceArea;
        fTarget = targetTable;
        fAddress = target;
        fFlags = flags;
    }
    UIDRef GetSourceTable() const override { return fSource; }
    GridArea GetSourceArea() const override { return fArea; }
    UIDRef GetTargetTable() const override { return fTarget; }
    GridAddress GetTargetAddress() const override { return fAddress; }
    int32 GetFlags() const override { return fFlags; }

private:
    UIDRef fSource;
    GridArea fArea;
    UIDRef fTarget;
    GridAddress fAddress;
    int32 fFlags = 0;
};

/// Copies cells as its ICopyCellsCmdData says (kCopyCellsCmdBoss).
class CopyCellsCmd : public Command
{
public:
    explicit CopyCellsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    // The command targets the target table's database, or none when the data interface is missing.
    void SetUpTarget() override
    {
        InterfacePtr<ICopyCellsCmdData> data(this, PMIID(IID_ICOPYCELLSCMDDATA));
        SetTarget(data ? data->GetTargetTable().GetDataBase() : nullptr);
    }
    // Both tables must be TableModel objects or the copy fails with kFailure; any failure is
    // reported through the global error code, as Do returns nothing.
    void Do() override
    {
        InterfacePtr<ICopyCellsCmdData> data(this, PMIID(IID_ICOPYCELLSCMDDATA));
        InterfacePtr<ITableModel> source(data ? data->GetSourceTable() : UIDRef::gNull, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ITableModel> target(data ? data->GetTargetTable() : UIDRef::gNull, PMIID(IID_ITABLEMODEL));
        TableModel* from = dynamic_cast<TableModel*>(source.get());
        TableModel* to = dynamic_cast<TableModel*>(target.get());
        const ErrorCode error = from && to ? to->CopyCellsFrom(from, data->GetSourceArea(), data->GetTargetAddress(),
                                                               data->GetFlags())
                                           : ErrorCode(kFailure);
        if (error)
            ErrorUtils::PMSetGlobalErrorCode(error);
    }
};

/// Sets the width of columns (kResizeColumnsCmdBoss): the width from IRealNumberData, the columns (first,
/// count) from IRangeData, the table as the one item. The width is a column override of the column-width
/// attribute. kTableAreaError for columns outside the table or a width that is negative or not a number.
class ResizeColumnsCmd : public Command
{
public:
    explicit ResizeColumnsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    // Needs exactly one item in the item list, the table; any other count leaves table null and
    // the command fails with kFailure.
    void Do() override
    {
        InterfacePtr<IRealNumberData> width(this, PMIID(IID_IREALNUMBERDATA));
        InterfacePtr<IRangeData> cols(this, PMIID(IID_IRANGEDATA));
        InterfacePtr<ITableCommands> table(fItemList.Length() == 1 ? fItemList.GetRef(0) : UIDRef::gNull,
                                           PMIID(IID_ITABLECOMMANDS));
        ErrorCode error = kFailure;
        if (width && cols && table) {
            const PMReal w = width->GetRealNumber();
            InterfacePtr<ITableAttrReal> attr(
                static_cast<ITableAttrReal*>(CreateObject(ClassID(kColumnWidthAttrBoss), PMIID(IID_ITABLEATTRREAL))));
            // The negated comparison rejects negative widths and also NaN, for which every
            // comparison is false; a column count below one is rejected too.
            if (!(w >= 0.0) || !attr || cols->GetCount() < 1)
                error = kTableAreaError;
            else {
                attr->Set(w);
                AttributeBossList list;
                list.ApplyAttribute(attr);
                // The width attribute goes in as a column override through the table's own
                // ITableCommands, so the attribute store handles it.
                error = table->ApplyColumnAttributes(ColRange(cols->GetStart(), cols->GetCount()), list);
            }
        }
        if (error)
            ErrorUtils::PMSetGlobalErrorCode(error);
    }
};

// Registers each implementation, then defines the three boss classes from them.
void AtHostStart()
{
    using namespace HostFactories;
    RegisterPersistent<TableModel>(kTableModelImpl);
    Register<ResizeColumnsCmd>(kResizeColumnsCmdImpl);
    Register<TableCommands>(kTableCommandsImpl);
    Register<TableText>(kTableTextImpl);
    Register<TableTextContainer>(kTableTextContainerImpl);
    Register<TableThreadOwner>(kTableThreadOwnerImpl);
    Register<TableCellThread>(kTableCellThreadImpl);
    Register<GridAreaData>(kGridAreaDataImpl);
    Register<CopyCellsCmdData>(kCopyCellsCmdDataImpl);
    Register<CopyCellsCmd>(kCopyCellsCmdImpl);
    DefineClass(kTableModelBoss, "kTableModelBoss",
                {{IID_ITABLEMODEL, kTableModelImpl},
                 {IID_ITABLECOMMANDS, kTableCommandsImpl},
                 {IID_ITABLETEXT, kTableTextImpl},
                 {IID_ITABLETEXTCONTAINER, kTableTextContainerImpl},
                 {IID_ITEXTTHREADOWNER, kTableThreadOwnerImpl}});
    DefineClass(kResizeColumnsCmdBoss, "kResizeColumnsCmdBoss",
                {{IID_ICOMMAND, kResizeColumnsCmdImpl},
                 {IID_IREALNUMBERDATA, kRealNumberDataImpl},
                 {IID_IRANGEDATA, kRangeDataImpl}});
    DefineClass(kCopyCellsCmdBoss, "kCopyCellsCmdBoss",
                {{IID_ICOMMAND, kCopyCellsCmdImpl}, {IID_ICOPYCELLSCMDDATA, kCopyCellsCmdDataImpl}});
    // Adds ITableCellThread to the cell text thread boss, letting each cell thread find its table
    // and grid address.
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kCellTextThreadBoss), PMIID(IID_ITABLECELLTHREAD),
                                                ImplementationID(kTableCellThreadImpl));
}

// Initialising this static runs the hook registration when the module loads.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace

namespace TableUtils {

// Returns a null ref on bad input: negative row counts, no columns, no rows at all, or more than
// 2^24 cells (16,777,216), the product taken in int64.
UIDRef CreateTable(const UIDRef& story, int32 headerRows, int32 bodyRows, int32 footerRows, int32 columns)
{
    IDataBase* db = story.GetDataBase();
    InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
    if (!db || !text || headerRows < 0 || bodyRows < 0 || footerRows < 0 || columns < 1 ||
        headerRows + bodyRows + footerRows < 1 ||
        static_cast<int64>(headerRows + bodyRows + footerRows) * columns > (1 << 24))
        return UIDRef::gNull;
    const UID uid = db->NewUID(ClassID(kTableModelBoss));
    InterfacePtr<ITableModel> model(db, uid, PMIID(IID_ITABLEMODEL));
    TableModel* impl = dynamic_cast<TableModel*>(model.get());
    // A boss whose model is not a TableModel gives a null ref.
    if (!impl)
        return UIDRef::gNull;
    const UID frame = db->NewUID(ClassID(kTableFrameBoss));
    // On failing to get a frame UID, the new table UID is deleted again.
    if (!frame.IsValid()) {
        db->DeleteUID(uid);
        return UIDRef::gNull;
    }
    // Init lays out the cell threads in the story before the frame is attached; the frame is then
    // given the model UID, linking the two both ways.
    impl->Init(story.GetUID(), headerRows, bodyRows, footerRows, columns);
    impl->SetFrame(frame);
    if (InterfacePtr<ITableFrame> f{db, frame, PMIID(IID_ITABLEFRAME)})
        f->SetModelUID(uid);
    return UIDRef(db, uid);
}

// end is s plus the thread's full span; GetCellText and SetCellText both stop one character short
// of it.
bool16 GetCellTextRange(const UIDRef& table, const GridAddress& at, int32* start, int32* end)
{
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableText> text(table, PMIID(IID_ITABLETEXT));
    if (!model || !text || !model->IsValidGridAddress(at))
        return kFalse;
    int32 s = 0, n = 0;
    if (!text->GetCellTextRange(table.GetUID(), model->GetGridID(at), &s, &n))
        return kFalse;
    if (start)
        *start = s;
    if (end)
        *end = s + n;
    return kTrue;
}

bool16 GetCellText(const UIDRef& table, const GridAddress& at, WideString& out)
{
    // Clears out first, so it is empty whenever kFalse is returned early.
    out.Clear();
    int32 start = 0, end = 0;
    InterfacePtr<ITableText> text(table, PMIID(IID_ITABLETEXT));
    InterfacePtr<ITextModel> model(text ? text->QueryTextModel() : nullptr);
    if (!model || !GetCellTextRange(table, at, &start, &end))
        return kFalse;
    // A thread of span 4 at offset 10 gives end 14 and reads 3 characters from 10.
    return model->GetText(start, end - start - 1, out);
}

// Replaces the cell text over the same range GetCellText reads; kTableAreaError when the table or
// cell is not found.
ErrorCode SetCellText(const UIDRef& table, const GridAddress& at, const WideString& value)
{
    int32 start = 0, end = 0;
    InterfacePtr<ITableText> text(table, PMIID(IID_ITABLETEXT));
    InterfacePtr<ITextModel> model(text ? text->QueryTextModel() : nullptr);
    if (!model || !GetCellTextRange(table, at, &start, &end))
        return kTableAreaError;
    return model->Replace(start, end - start - 1, value);
}

// Looks for the column-width attribute first among the column's overrides, then among the table
// attributes, and otherwise falls back to a newly created attribute's value; 0.0 for a column
// outside the table.
PMReal GetColumnWidth(const UIDRef& table, int32 col)
{
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    if (!model || !attrs || col < 0 || col >= model->GetTotalCols().count)
        return 0.0;
    for (const ITableAttrAccessor::AttrList& list : {attrs->GetColumnOverrides(col, 0), attrs->GetTableAttributes()})
        if (list)
            if (InterfacePtr<ITableAttrReal> width{static_cast<ITableAttrReal*>(
                    list->QueryByClassID(ClassID(kColumnWidthAttrBoss), PMIID(IID_ITABLEATTRREAL)))})
                return width->Get();
    InterfacePtr<ITableAttrReal> standard(
        static_cast<ITableAttrReal*>(CreateObject(ClassID(kColumnWidthAttrBoss), PMIID(IID_ITABLEATTRREAL))));
    return standard ? standard->Get() : 0.0;
}

// Walks the threads keeping at as each thread's start offset and records each table owner once, in
// first-met order, whose thread starts in [start, end); owner 0 is text no table owns. For spans 5
// (owner 0), 3 and 3 (both owner 7) and range [4, 9), the starts are 0, 5 and 8, so owner 7 is
// recorded once.
UIDList GetTableFramesInRange(const UIDRef& story, int32 start, int32 end)
{
    IDataBase* db = story.GetDataBase();
    UIDList out(db);
    InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
    TextStory* impl = dynamic_cast<TextStory*>(text.get());
    if (!impl)
        return out;
    // A table lies where its first cell's text begins; the story lays tables out one after the other.
    std::vector<uint32> owners;
    int32 at = 0;
    impl->Threads().ForEach(0, impl->Threads().size(), [&](const TextStory::Thread& t) {
        if (t.owner != 0 && at >= start && at < end && std::find(owners.begin(), owners.end(), t.owner) == owners.end())
            owners.push_back(t.owner);
        at += t.span;
    });
    // Appends a frame only when the model exists and its frame UID is valid in the database.
    for (uint32 owner : owners) {
        InterfacePtr<ITableModel> model(db, UID(owner), PMIID(IID_ITABLEMODEL));
        if (model && model->GetFrameUID().IsValid() && db->IsValidUID(model->GetFrameUID()))
            out.Append(model->GetFrameUID());
    }
    return out;
}

} // namespace TableUtils
