/*
 * Stores a table's attribute overrides and style assignments, and exposes them to readers,
 * modifiers, style utilities and commands. TableAttrStore holds one override list for the whole
 * table, lists keyed by row index and by column index, lists and cell-style UIDs keyed by cell
 * grid ID, and the table style UID. Readers layer overrides over the resolved attributes of the
 * effective style. Apply, Clear and the cell setters check their range against the table model,
 * return without marking the store when nothing would change, and call PreDirty before their first
 * write. The style utilities and TableAttrCmds wrap store calls in a kTableAttrCmdBoss command,
 * whose body finds the store through the table model in the command's item list.
 */
#include "BossObject.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "ICellStyleUtils.h"
#include "IDataBase.h"
#include "IPMStream.h"
#include "ITableAttrModifier.h"
#include "ITableCommands.h"
#include "ITableModel.h"
#include "ITableStyleUtils.h"
#include "InterfacePtr.h"
#include "PartLayouts.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableAttrStore.h"
#include "TextStyleUtils.h"

#include <algorithm>
#include <functional>

namespace {

AttributeBossList CopyAttributes(const AttributeBossList& attrs)
{
    // Each boss is cloned, so the stored lists hold their own objects rather than those in attrs.
    // A boss that fails to clone is left out, so the result can have fewer entries than attrs.
    AttributeBossList copies;
    for (int32 i = 0; i < attrs.CountBosses(); ++i) {
        InterfacePtr<IPMUnknown> attr(attrs.QueryBossN(i, PMIID(IID_IBOSSOBJECT)));
        InterfacePtr<IPMUnknown> copy(PersistUtils::CloneBoss(attr, PMIID(IID_IBOSSOBJECT)));
        if (copy)
            copies.ApplyAttribute(copy);
    }
    return copies;
}

ITableAttrAccessor::AttrList Share(const AttributeBossList& list)
{
    // An empty list comes back as nullptr, so callers test the pointer rather than the list. A
    // non-empty list is shared as a copy taken at the call.
    return list.IsEmpty() ? nullptr : std::make_shared<const AttributeBossList>(list);
}

ITableAttrAccessor::AttrList Find(const ChunkedIntMap<AttributeBossList>& map, int32 key)
{
    const AttributeBossList* found = map.Find(key);
    // A missing key and an empty entry both give nullptr.
    return found ? Share(*found) : nullptr;
}

void Strip(AttributeBossList& list, const AttributeBossList& classes, bool clearAll)
{
    // With clearAll every override goes; otherwise only overrides of the attribute classes listed
    // in classes are removed.
    if (clearAll)
        list.ClearAllOverrides();
    else
        list.ClearOverrides(classes);
}

/// Whether stripping a list would take anything away: a clear that would not leaves the store unmarked.
bool Strips(const AttributeBossList* list, const AttributeBossList& classes, bool clearAll)
{
    // A null or empty list has nothing to lose. Without clearAll, at least one class in classes
    // must be present. For example, a list holding only class A, checked against classes {B},
    // gives false.
    if (!list || list->IsEmpty())
        return false;
    if (clearAll)
        return true;
    for (int32 n = 0; n < classes.CountBosses(); ++n)
        if (list->ContainsAttribute(classes.GetClassN(n)))
            return true;
    return false;
}

/// Strips one entry and drops it when nothing is left, so that the map holds no empty list (touching only
/// that entry keeps a clear's cost to what it clears).
void StripOrDrop(ChunkedIntMap<AttributeBossList>& map, int32 key, const AttributeBossList& classes, bool clearAll)
{
    // map[key] would insert an empty entry for an absent key. Callers check Contains first, so
    // only existing entries reach this point.
    Strip(map[key], classes, clearAll);
    if (map[key].IsEmpty())
        map.Erase(key);
}

TableAttrStore* StoreOf(const IPMUnknown* face)
{
    InterfacePtr<ITableAttrAccessor> accessor(face, PMIID(IID_ITABLEATTRACCESSOR));
    // Null when face has no accessor, or when its accessor is not a TableAttrStore.
    return dynamic_cast<TableAttrStore*>(accessor.get()); // the boss keeps it alive
}

} // namespace

// ---- The store

ITableModel* TableAttrStore::Model() const
{
    // Null when the boss carries no table model; every store method then fails or returns empty.
    InterfacePtr<ITableModel> model(this, PMIID(IID_ITABLEMODEL));
    return model.get(); // the boss keeps it alive
}

ITableAttrAccessor::AttrList TableAttrStore::GetTableAttributes() const
{
    // The effective table style's resolved attributes come first, and table overrides are applied
    // over them, so an override beats the style's value.
    AttributeBossList all = TextStyleUtils::GetResolvedAttributes(::GetDataBase(this), GetTableStyle());
    all.ApplyAttributes(fTable);
    return Share(all);
}

ITableAttrAccessor::AttrList TableAttrStore::GetTableOverrides() const
{
    // The overrides alone, without style attributes; nullptr when there are none.
    return Share(fTable);
}

ITableAttrAccessor::AttrList TableAttrStore::GetRowOverrides(int32 row, int32) const
{
    // The second argument is ignored; lookup is by row index only.
    return Find(fRows, row);
}

ITableAttrAccessor::AttrList TableAttrStore::GetColumnOverrides(int32 col, int32) const
{
    return Find(fColumns, col);
}

ITableAttrAccessor::AttrList TableAttrStore::GetCellOverrides(const GridAddress& at, GridArea* cellArea) const
{
    const ITableModel* model = Model();
    // cellArea is filled even without a model, with an empty GridArea.
    if (cellArea)
        *cellArea = model ? model->GetCellArea(at) : GridArea();
    // Cell overrides are keyed by grid ID. With TableModel every address inside a merged cell
    // yields the anchor's ID, so all of them find one list.
    return model ? Find(fCells, model->GetGridID(at).Get()) : nullptr;
}

AttributeBossList TableAttrStore::GetCellAttributes(const GridAddress& at) const
{
    AttributeBossList all;
    const ITableModel* model = Model();
    // An invalid address, or a missing model, gives an empty list.
    if (!model || !model->IsValidGridAddress(at))
        return all;
    IDataBase* db = ::GetDataBase(this);
    // Only the cell style and the cell's own overrides contribute here. When the cell has no
    // style, EffectiveStyle receives kInvalidUID.
    all = TextStyleUtils::GetResolvedAttributes(db, TextStyleUtils::EffectiveStyle(db, kCellStyle, GetCellStyle(at)));
    if (AttrList own = GetCellOverrides(at, nullptr))
        all.ApplyAttributes(*own);
    return all;
}

void TableAttrStore::WalkCellOverrides(CellOverridesCallback& callback) const
{
    const ITableModel* model = Model();
    if (!model)
        return;
    const GridArea total = model->GetTotalArea();
    // Addresses without a cell override are skipped. A false return from the callback ends the
    // walk at once.
    for (CellIterator it = model->begin(total); it != model->end(total); ++it) {
        const AttributeBossList* own = fCells.Find(model->GetGridID(*it).Get());
        if (own && !callback(model->GetCellArea(*it), own))
            return;
    }
}

UID TableAttrStore::GetTableStyle() const
{
    // fTableStyle is kept as it was set; the effective style is worked out again on each read.
    return TextStyleUtils::EffectiveStyle(::GetDataBase(this), kTableStyle, fTableStyle);
}

UID TableAttrStore::GetCellStyle(const GridAddress& at) const
{
    const ITableModel* model = Model();
    if (!model)
        return kInvalidUID;
    const uint32* style = fCellStyles.Find(model->GetGridID(at).Get());
    // kInvalidUID when the cell has no stored style.
    return style ? UID(*style) : kInvalidUID;
}

ErrorCode TableAttrStore::Apply(Scope scope, int32 first, int32 count, const AttributeBossList& attrs)
{
    const ITableModel* model = Model();
    if (!model)
        return kFailure;
    // kTable skips the range check. kRows is checked against the total rows and kColumns against
    // the total columns. With rows start 0 and End 5, first 3 with count 2 passes (3+2=5), but
    // count 3 fails (6>5).
    const RowRange all = scope == kColumns ? model->GetTotalCols() : model->GetTotalRows();
    if (scope != kTable && (first < all.start || count < 0 || first + count > all.End()))
        return kTableAreaError;
    // Empty attrs, or a zero count, succeeds without PreDirty, so the store stays unmarked.
    if (attrs.IsEmpty() || (scope != kTable && count == 0))
        return kSuccess;
    // Cloned once, before marking, and the same cloned list is applied to every row or column in
    // the range.
    const AttributeBossList copies = CopyAttributes(attrs);
    PreDirty();
    if (scope == kTable)
        fTable.ApplyAttributes(copies);
    for (int32 i = first; scope != kTable && i < first + count; ++i)
        (scope == kRows ? fRows : fColumns)[i].ApplyAttributes(copies);
    return kSuccess;
}

ErrorCode TableAttrStore::Clear(Scope scope, int32 first, int32 count, const AttributeBossList& classes, bool clearAll)
{
    const ITableModel* model = Model();
    if (!model)
        return kFailure;
    const RowRange all = scope == kColumns ? model->GetTotalCols() : model->GetTotalRows();
    if (scope != kTable && (first < all.start || count < 0 || first + count > all.End()))
        return kTableAreaError;
    // For kTable, lines refers to fColumns, but both loops below are skipped.
    ChunkedIntMap<AttributeBossList>& lines = scope == kRows ? fRows : fColumns;
    // A const view, so Find cannot insert entries while checking.
    const ChunkedIntMap<AttributeBossList>& found = lines;
    bool strips = scope == kTable && Strips(&fTable, classes, clearAll);
    // The check stops at the first row or column that would lose something.
    for (int32 i = first; scope != kTable && !strips && i < first + count; ++i)
        strips = Strips(found.Find(i), classes, clearAll);
    // Nothing would be stripped, so success is returned without PreDirty.
    if (!strips)
        return kSuccess;
    PreDirty();
    if (scope == kTable)
        Strip(fTable, classes, clearAll);
    for (int32 i = first; scope != kTable && i < first + count; ++i)
        if (lines.Contains(i))
            StripOrDrop(lines, i, classes, clearAll);
    return kSuccess;
}

bool TableAttrStore::CellsIn(const GridArea& area, std::vector<int32>& ids) const
{
    const ITableModel* model = Model();
    // False makes the callers return kTableAreaError; an area must be non-empty and lie wholly
    // inside the table.
    if (!model || area.IsEmpty() || !model->GetTotalArea().Contains(area))
        return false;
    for (CellIterator it = model->begin(area); it != model->end(area); ++it)
        ids.push_back(model->GetGridID(*it).Get());
    return true;
}

ErrorCode TableAttrStore::ApplyToCells(const GridArea& area, const AttributeBossList& attrs)
{
    std::vector<int32> ids;
    if (!CellsIn(area, ids))
        return kTableAreaError;
    // An empty attrs list succeeds without marking the store.
    if (attrs.IsEmpty())
        return kSuccess;
    const AttributeBossList copies = CopyAttributes(attrs);
    PreDirty();
    for (int32 id : ids)
        fCells[id].ApplyAttributes(copies);
    return kSuccess;
}

ErrorCode TableAttrStore::ClearCells(const GridArea& area, const AttributeBossList& classes, bool clearAll)
{
    std::vector<int32> ids;
    if (!CellsIn(area, ids))
        return kTableAreaError;
    const ChunkedIntMap<AttributeBossList>& cells = fCells;
    // No cell in the area would lose anything, so the store is left unmarked.
    if (std::none_of(ids.begin(), ids.end(), [&](int32 id) { return Strips(cells.Find(id), classes, clearAll); }))
        return kSuccess;
    PreDirty();
    for (int32 id : ids)
        if (fCells.Contains(id))
            StripOrDrop(fCells, id, classes, clearAll);
    return kSuccess;
}

ErrorCode TableAttrStore::SetCellStyle(const GridArea& area, UID style)
{
    std::vector<int32> ids;
    if (!CellsIn(area, ids))
        return kTableAreaError;
    const ChunkedIntMap<uint32>& styles = fCellStyles;
    const auto hasStyle = [&](int32 id) {
        const uint32* now = styles.Find(id);
        // A valid style counts as already set when the stored UID equals it. kInvalidUID counts as
        // set when nothing is stored.
        return style.IsValid() ? now && *now == style.Get() : now == nullptr;
    };
    // When every cell already matches, the store is not marked.
    if (std::all_of(ids.begin(), ids.end(), hasStyle))
        return kSuccess;
    PreDirty();
    for (int32 id : ids)
        if (style.IsValid())
            fCellStyles[id] = style.Get();
        else
            fCellStyles.Erase(id);
    return kSuccess;
}

void TableAttrStore::ClearCellStyles()
{
    // No styles to clear, so the store is not marked.
    if (fCellStyles.Empty())
        return;
    PreDirty();
    fCellStyles.Clear();
}

void TableAttrStore::SetTableStyle(UID style)
{
    // Setting the current style again leaves the store unmarked.
    if (style == fTableStyle)
        return;
    PreDirty();
    fTableStyle = style;
}

void TableAttrStore::RowsInserted(int32 at, int32 count)
{
    // Nothing needs to shift when count is not positive, there are no row overrides, or every key
    // lies below at.
    if (count <= 0 || fRows.Empty() || fRows.LastKey() < at)
        return;
    PreDirty();
    ChunkedIntMap<AttributeBossList> moved;
    // Keys below at stay and the rest move up by count. For at 2 and count 3, row 1 stays, row 2
    // becomes 5 and row 4 becomes 7. Column and cell maps are untouched; cells are keyed by grid
    // ID, not by row.
    fRows.ForEach([&](int32 row, const AttributeBossList& attrs) { moved[row < at ? row : row + count] = attrs; });
    fRows = std::move(moved);
}

void TableAttrStore::RowsDeleted(int32 first, int32 count)
{
    if (count <= 0 || fRows.Empty() || fRows.LastKey() < first)
        return;
    PreDirty();
    ChunkedIntMap<AttributeBossList> moved;
    // Rows inside the deleted range are dropped and later rows move down. For first 2 and count 2,
    // rows 2 and 3 go, row 1 stays and row 5 becomes 3.
    fRows.ForEach([&](int32 row, const AttributeBossList& attrs) {
        if (row < first)
            moved[row] = attrs;
        else if (row >= first + count)
            moved[row - count] = attrs;
    });
    fRows = std::move(moved);
}

struct TableAttrStore::State
{
    // Snapshot of every store field, handed out by KeepState and restored by PutState.
    UID tableStyle;
    AttributeBossList table;
    ChunkedIntMap<AttributeBossList> rows, columns, cells;
    ChunkedIntMap<uint32> cellStyles;
};

std::shared_ptr<const void> TableAttrStore::KeepState() const
{
    // Every map is copied, so later edits to the store leave the snapshot as it was.
    return std::make_shared<const State>(State{fTableStyle, fTable, fRows, fColumns, fCells, fCellStyles});
}

void TableAttrStore::PutState(const std::shared_ptr<const void>& kept)
{
    // kept must come from a TableAttrStore's KeepState, since the static_cast checks nothing.
    const State& state = *static_cast<const State*>(kept.get());
    fTableStyle = state.tableStyle;
    fTable = state.table;
    fRows = state.rows;
    fColumns = state.columns;
    fCells = state.cells;
    fCellStyles = state.cellStyles;
}

void TableAttrStore::ReadWrite(IPMStream* s, ImplementationID)
{
    // Stream order: the table style reference and the table overrides; then, for rows, columns and
    // cells in turn, a count and its key/list pairs; last, a count and the key/UID pairs of cell
    // styles.
    uint32 style = fTableStyle.Get();
    s->XferReference(style);
    fTableStyle = UID(style);
    TextStyleUtils::XferAttributeBossList(s, fTable);
    for (ChunkedIntMap<AttributeBossList>* map : {&fRows, &fColumns, &fCells}) {
        int32 n = static_cast<int32>(map->Size());
        s->XferInt32(n);
        if (s->IsWriting()) {
            map->ForEach([s](int32 key, const AttributeBossList& attrs) {
                // The transfer call takes a modifiable list, so each entry is written from a local
                // copy.
                AttributeBossList list = attrs;
                s->XferInt32(key);
                TextStyleUtils::XferAttributeBossList(s, list);
            });
            continue;
        }
        // Reading discards existing entries. The loop stops once the stream leaves kGood, so a
        // short stream keeps only what was read.
        map->Clear();
        for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
            int32 key = 0;
            s->XferInt32(key);
            TextStyleUtils::XferAttributeBossList(s, (*map)[key]);
        }
    }
    int32 n = static_cast<int32>(fCellStyles.Size());
    s->XferInt32(n);
    if (s->IsWriting()) {
        fCellStyles.ForEach([s](int32 key, uint32 uid) {
            s->XferInt32(key);
            s->XferReference(uid);
        });
        return;
    }
    // Same rule as the maps: old cell styles are dropped and reading stops on a bad stream.
    fCellStyles.Clear();
    for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
        int32 key = 0;
        uint32 uid = 0;
        s->XferInt32(key);
        s->XferReference(uid);
        if (uid != 0) // a style the target cannot hold leaves the cell with the default
            fCellStyles[key] = uid;
    }
}

namespace {

// Forwards table, row and column clears to the store on the same boss, and keeps a batch-update
// depth.
class TableAttrModifier : public CPMUnknown<ITableAttrModifier>
{
public:
    explicit TableAttrModifier(IPMUnknown* boss) : CPMUnknown<ITableAttrModifier>(boss) {}
    ErrorCode ClearRowOverrides(const RowRange& rows, const AttributeBossList* attrs) override
    {
        return Clear(TableAttrStore::kRows, rows.start, rows.count, attrs);
    }
    ErrorCode ClearColumnOverrides(const ColRange& cols, const AttributeBossList* attrs) override
    {
        return Clear(TableAttrStore::kColumns, cols.start, cols.count, attrs);
    }
    ErrorCode ClearTableOverrides(const AttributeBossList* attrs) override
    {
        return Clear(TableAttrStore::kTable, 0, 0, attrs);
    }
    // A nesting counter: each nonzero call adds one, and each zero call takes one away, never
    // below zero. On, on, off leaves depth 1, so IsBatchUpdate stays true.
    void SetBatchUpdate(int32 on) override { fDepth = on ? fDepth + 1 : std::max(0, fDepth - 1); }
    bool16 IsBatchUpdate() const override { return fDepth > 0; }

private:
    ErrorCode Clear(TableAttrStore::Scope scope, int32 first, int32 count, const AttributeBossList* attrs)
    {
        TableAttrStore* store = StoreOf(this);
        if (!store)
            return kFailure;
        // A null attrs becomes an empty class list; a boss without a TableAttrStore gives
        // kFailure.
        return store->Clear(scope, first, count, attrs ? *attrs : AttributeBossList());
    }

    int32 fDepth = 0;
};

/// Runs one operation on the table of its item list (kTableAttrCmdBoss).
class TableAttrCmd : public Command
{
public:
    // Receives the table model found for the first item of the command's item list.
    typedef std::function<ErrorCode(IPMUnknown* table)> Body;
    explicit TableAttrCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(Body body) { fBody = std::move(body); }

protected:
    void Do() override
    {
        InterfacePtr<ITableModel> model(fItemList.GetRef(0), PMIID(IID_ITABLEMODEL));
        // A missing model or body counts as kFailure. A nonzero result is set as the global error
        // code instead of being returned.
        const ErrorCode error = model && fBody ? fBody(model) : kFailure;
        if (error)
            ErrorUtils::PMSetGlobalErrorCode(error);
    }

private:
    Body fBody;
};

ICommand* MakeTableAttrCmd(const UIDRef& table, TableAttrCmd::Body body)
{
    // When the created command is not a TableAttrCmd, it is released and null is returned.
    ICommand* out = CmdUtils::CreateCommand(ClassID(kTableAttrCmdBoss));
    TableAttrCmd* cmd = dynamic_cast<TableAttrCmd*>(out);
    if (!cmd) {
        if (out)
            out->Release();
        return nullptr;
    }
    cmd->SetItemList(UIDList(table));
    cmd->Set(std::move(body));
    return out;
}

ErrorCode Process(ICommand* cmd)
{
    // hold takes over the reference from MakeTableAttrCmd and releases it after processing. A null
    // command, from a failed make, gives kFailure.
    InterfacePtr<ICommand> hold(cmd);
    return cmd ? CmdUtils::ProcessCommand(cmd) : ErrorCode(kFailure);
}

class CellStyleUtils : public CPMUnknown<ICellStyleUtils>
{
public:
    explicit CellStyleUtils(IPMUnknown* boss) : CPMUnknown<ICellStyleUtils>(boss) {}
    void GetCellAttributes(const ITableModel* table, const GridAddress& at, AttributeBossList& out,
                           const UIDRef&) const override
    {
        InterfacePtr<ITableAttrAccessor> accessor(table, PMIID(IID_ITABLEATTRACCESSOR));
        // The UIDRef argument is ignored; no accessor gives an empty list.
        out = accessor ? accessor->GetCellAttributes(at) : AttributeBossList();
    }
    void GetCellStyles(const UIDRef& table, const GridArea& area, UIDList& out) const override
    {
        // out is reset to an empty list of the table's database first, so every early return
        // leaves it empty.
        out = UIDList(table.GetDataBase());
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ITableAttrAccessor> accessor(table, PMIID(IID_ITABLEATTRACCESSOR));
        if (!model || !accessor || area.IsEmpty())
            return;
        for (CellIterator it = model->begin(area); it != model->end(area); ++it) {
            const UID style = accessor->GetCellStyle(*it);
            // Only valid styles are collected, each once, in the order first met.
            if (style.IsValid() && out.Location(style) < 0)
                out.Append(style);
        }
    }
    ErrorCode ApplyCellStyle(const UIDRef& style, const UIDRef& table, const GridArea& area,
                             bool16 clearAllOverrides, bool16 clearConflicting) const override
    {
        StyleKind kind = kParagraphStyle;
        // The style must be in the table's database and be a cell style. kind starts at
        // kParagraphStyle, so a failed lookup cannot pass as kCellStyle.
        if (style.GetDataBase() != table.GetDataBase() ||
            !TextStyleUtils::GetStyleKind(style.GetDataBase(), style.GetUID(), &kind) || kind != kCellStyle)
            return kStyleError;
        IDataBase* db = style.GetDataBase();
        const UID uid = style.GetUID();
        // The body is stored in the command, so area, UID, database and flags are captured by
        // value.
        return Process(MakeTableAttrCmd(table, [=](IPMUnknown* t) {
            TableAttrStore* store = StoreOf(t);
            if (!store)
                return ErrorCode(kFailure);
            if (ErrorCode error = store->SetCellStyle(area, uid))
                return error;
            // clearConflicting strips the cell overrides whose classes appear in the style's
            // resolved attributes; clearAllOverrides strips all of them. A failing SetCellStyle
            // returns before any clear.
            if (clearAllOverrides || clearConflicting)
                return store->ClearCells(area, TextStyleUtils::GetResolvedAttributes(db, uid),
                                         clearAllOverrides != 0);
            return ErrorCode(kSuccess);
        }));
    }
};

class TableStyleUtils : public CPMUnknown<ITableStyleUtils>
{
public:
    explicit TableStyleUtils(IPMUnknown* boss) : CPMUnknown<ITableStyleUtils>(boss) {}
    bool16 GetTableStyle(const UIDRef& table, UID& style) const override
    {
        InterfacePtr<ITableAttrAccessor> accessor(table, PMIID(IID_ITABLEATTRACCESSOR));
        if (!accessor)
            return kFalse;
        const UID shown = accessor->GetTableStyle();
        InterfacePtr<IStyleTable> styles(TextStyleUtils::QueryStyleTable(table.GetDataBase()));
        // The style table's default table style is reported as kInvalidUID, still with kTrue.
        // Without a style table, the effective style is reported as it is.
        style = styles && shown == styles->GetDefaultStyle(kTableStyle) ? kInvalidUID : shown;
        return kTrue;
    }
    ErrorCode ApplyTableStyle(const UIDRef& style, const UIDRef& table, int32 overrides,
                              bool16 clearCellStyles) const override
    {
        StyleKind kind = kParagraphStyle;
        if (style.GetDataBase() != table.GetDataBase() ||
            !TextStyleUtils::GetStyleKind(style.GetDataBase(), style.GetUID(), &kind) || kind != kTableStyle)
            return kStyleError;
        IDataBase* db = style.GetDataBase();
        const UID uid = style.GetUID();
        return Process(MakeTableAttrCmd(table, [=](IPMUnknown* t) {
            TableAttrStore* store = StoreOf(t);
            if (!store)
                return ErrorCode(kFailure);
            store->SetTableStyle(uid);
            if (clearCellStyles)
                store->ClearCellStyles();
            // The style is set first, then cell styles are cleared if asked. Overrides 1 strips
            // table overrides that conflict with the new style, 2 strips all of them, and any
            // other value keeps them.
            if (overrides == 1 || overrides == 2)
                return store->Clear(TableAttrStore::kTable, 0, 0, TextStyleUtils::GetResolvedAttributes(db, uid),
                                    overrides == 2);
            return ErrorCode(kSuccess);
        }));
    }
};

void AtHostStart()
{
    using namespace HostFactories;
    RegisterPersistent<TableAttrStore>(kTableAttrAccessorImpl);
    Register<TableAttrModifier>(kTableAttrModifierImpl);
    Register<CellStyleUtils>(kCellStyleUtilsImpl);
    Register<TableStyleUtils>(kTableStyleUtilsImpl);
    Register<TableAttrCmd>(kTableAttrCmdImpl);
    DefineClass(kTableAttrCmdBoss, "kTableAttrCmdBoss", {{IID_ICOMMAND, kTableAttrCmdImpl}});
    ObjectModel& om = ObjectModel::Instance();
    // Gives every table model boss the store as its ITableAttrAccessor, beside the modifier added
    // below.
    om.AddInterfaceToClass(ClassID(kTableModelBoss), PMIID(IID_ITABLEATTRACCESSOR),
                           ImplementationID(kTableAttrAccessorImpl));
    // Row and column overrides sit by index and cell overrides by grid ID: the model lays them out.
    PartLayouts::Bind(ImplementationID(kTableModelImpl), ImplementationID(kTableAttrAccessorImpl));
    om.AddInterfaceToClass(ClassID(kTableModelBoss), PMIID(IID_ITABLEATTRMODIFIER),
                           ImplementationID(kTableAttrModifierImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ICELLSTYLEUTILS), ImplementationID(kCellStyleUtilsImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITABLESTYLEUTILS), ImplementationID(kTableStyleUtilsImpl));
}

// Evaluated during static initialization so that AtHostStart is queued as a host start hook.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

ICommand* StoreCmd(const UIDRef& table, std::function<ErrorCode(TableAttrStore*)> op)
{
    return MakeTableAttrCmd(table, [op](IPMUnknown* t) {
        TableAttrStore* store = StoreOf(t);
        // When the table boss has no TableAttrStore, the command's body yields kFailure.
        return store ? op(store) : ErrorCode(kFailure);
    });
}

} // namespace

namespace TableAttrCmds {

ICommand* ApplyTableAttrCmd(const UIDRef& table, const AttributeBossList& attrs)
{
    // attrs and ranges are copied into the body, so later changes to the caller's arguments do not
    // reach the command. Ranges and areas are checked only when it runs.
    return StoreCmd(table, [attrs](TableAttrStore* s) { return s->Apply(TableAttrStore::kTable, 0, 0, attrs); });
}

ICommand* ApplyRowAttrCmd(const UIDRef& table, const RowRange& rows, const AttributeBossList& attrs)
{
    return StoreCmd(table, [=](TableAttrStore* s) { return s->Apply(TableAttrStore::kRows, rows.start, rows.count, attrs); });
}

ICommand* ApplyColumnAttrCmd(const UIDRef& table, const ColRange& cols, const AttributeBossList& attrs)
{
    return StoreCmd(table,
                    [=](TableAttrStore* s) { return s->Apply(TableAttrStore::kColumns, cols.start, cols.count, attrs); });
}

ICommand* ApplyCellAttrCmd(const UIDRef& table, const GridArea& area, const AttributeBossList& attrs)
{
    return StoreCmd(table, [=](TableAttrStore* s) { return s->ApplyToCells(area, attrs); });
}

ICommand* ClearTableOverridesCmd(const UIDRef& table, const AttributeBossList& attrs)
{
    return StoreCmd(table, [attrs](TableAttrStore* s) { return s->Clear(TableAttrStore::kTable, 0, 0, attrs); });
}

ICommand* ClearRowOverridesCmd(const UIDRef& table, const RowRange& rows, const AttributeBossList& attrs)
{
    return StoreCmd(table, [=](TableAttrStore* s) { return s->Clear(TableAttrStore::kRows, rows.start, rows.count, attrs); });
}

ICommand* ClearColumnOverridesCmd(const UIDRef& table, const ColRange& cols, const AttributeBossList& attrs)
{
    return StoreCmd(table,
                    [=](TableAttrStore* s) { return s->Clear(TableAttrStore::kColumns, cols.start, cols.count, attrs); });
}

ICommand* ClearCellOverridesCmd(const UIDRef& table, const GridArea& area, const AttributeBossList& attrs)
{
    return StoreCmd(table, [=](TableAttrStore* s) { return s->ClearCells(area, attrs); });
}

} // namespace TableAttrCmds
