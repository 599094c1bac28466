/*
 * Passes table styling from the tables of a source text frame's story to target tables. It works
 * step by step: table-level settings and table style, header and footer rows, row overrides,
 * column widths, cell attributes, cell paragraph styles and cell styles. Most steps run only when
 * the command's attribute codes hold their code, as tested through Has. Each row, column or cell
 * step collects one record per source row, column or cell, finds the repeating block in those
 * records, and lays the records onto the target positions through
 * TableStyleSearch::LayRepeatingBlock. Steps throw CQvException when they fail; this ends the
 * pass, and changes made before stay.
 */
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "CQvException.h"
#include "CellEdgeApplier.h"
#include "ClearOverrides.h"
#include "CmdUtils.h"
#include "CommandIDs.h"
#include "CreateObject.h"
#include "ICellStyleUtils.h"
#include "IGridAreaData.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingCoreUtils.h"
#include "IQvStylingUtils.h"
#include "IRangeData.h"
#include "IRealNumberData.h"
#include "ISession.h"
#include "IStrand.h"
#include "ITableAttrAccessor.h"
#include "ITableAttrReal.h"
#include "ITableCommands.h"
#include "ITableFrame.h"
#include "ITableModel.h"
#include "ITableStyleUtils.h"
#include "ITableTextContainer.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "ITextUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PassStyleCmd.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "RequiredInterfacePtr.h"
#include "StyleCodeSelection.h"
#include "TableStyleRecords.h"
#include "TableStyleSearch.h"
#include "TableUtils.h"
#include "TextStrandIDs.h"

#include <memory>
#include <vector>

using namespace TableStyleRecords;
using TableStyleSearch::Split;

namespace {

/// The attribute groups of the table pass.
enum : int32 {
    kTableSettingsCode = AttributeCodes::kTable,
    kCellsCode = AttributeCodes::kTableCell,
    kRowsCode = AttributeCodes::kTableRow,
    kColumnsCode = AttributeCodes::kTableColumn,
    kTableStylesCode = AttributeCodes::kTableStyles,
    kCellStylesCode = AttributeCodes::kTableCellStyles,
};

/// How a cell style is laid on target cells: the overrides of the classes it sets go (kClearConflicting),
/// the others stay (not kClearAllOverrides).
constexpr bool16 kClearAllOverrides = kFalse;
constexpr bool16 kClearConflicting = kTrue;

/// The table-level attribute classes of rows (kRowsCode) and of columns (kColumnsCode).
const uint32 kRowClasses[] = {kRowStrokeCountFirstAttrBoss,        kRowStrokeCountNextAttrBoss,
                              kRowStrokeWeightFirstAttrBoss,       kRowStrokeWeightNextAttrBoss,
                              kRowStrokeTypeFirstAttrBoss,         kRowStrokeTypeNextAttrBoss,
                              kRowStrokeColorFirstAttrBoss,        kRowStrokeColorNextAttrBoss,
                              kRowStrokeTintFirstAttrBoss,         kRowStrokeTintNextAttrBoss,
                              kRowStrokeOverprintFirstAttrBoss,    kRowStrokeOverprintNextAttrBoss,
                              kRowStrokeGapColorFirstAttrBoss,     kRowStrokeGapColorNextAttrBoss,
                              kRowStrokeGapTintFirstAttrBoss,      kRowStrokeGapTintNextAttrBoss,
                              kRowStrokeGapOverprintFirstAttrBoss, kRowStrokeGapOverprintNextAttrBoss,
                              kRowStrokeSkipFirstAttrBoss,         kRowStrokeSkipLastAttrBoss,
                              kRowFillCountFirstAttrBoss,          kRowFillCountNextAttrBoss,
                              kRowFillColorFirstAttrBoss,          kRowFillColorNextAttrBoss,
                              kRowFillTintFirstAttrBoss,           kRowFillTintNextAttrBoss,
                              kRowFillOverprintFirstAttrBoss,      kRowFillOverprintNextAttrBoss,
                              kRowFillSkipFirstAttrBoss,           kRowFillSkipLastAttrBoss};
const uint32 kColumnClasses[] = {kColumnStrokeCountFirstAttrBoss,        kColumnStrokeCountNextAttrBoss,
                                 kColumnStrokeWeightFirstAttrBoss,       kColumnStrokeWeightNextAttrBoss,
                                 kColumnStrokeTypeFirstAttrBoss,         kColumnStrokeTypeNextAttrBoss,
                                 kColumnStrokeColorFirstAttrBoss,        kColumnStrokeColorNextAttrBoss,
                                 kColumnStrokeTintFirstAttrBoss,         kColumnStrokeTintNextAttrBoss,
                                 kColumnStrokeOverprintFirstAttrBoss,    kColumnStrokeOverprintNextAttrBoss,
                                 kColumnStrokeGapColorFirstAttrBoss,     kColumnStrokeGapColorNextAttrBoss,
                                 kColumnStrokeGapTintFirstAttrBoss,      kColumnStrokeGapTintNextAttrBoss,
                                 kColumnStrokeGapOverprintFirstAttrBoss, kColumnStrokeGapOverprintNextAttrBoss,
                                 kColumnStrokeSkipFirstAttrBoss,         kColumnStrokeSkipLastAttrBoss,
                                 kColumnFillCountFirstAttrBoss,          kColumnFillCountNextAttrBoss,
                                 kColumnFillColorFirstAttrBoss,          kColumnFillColorNextAttrBoss,
                                 kColumnFillTintFirstAttrBoss,           kColumnFillTintNextAttrBoss,
                                 kColumnFillOverprintFirstAttrBoss,      kColumnFillOverprintNextAttrBoss,
                                 kColumnFillSkipFirstAttrBoss,           kColumnFillSkipLastAttrBoss};

// An attribute list holding one freshly created attribute of each given class, used only as a
// class mask for ClearOverrides and CopyTheseAttributes. A class that cannot be created is left
// out of the mask.
template <size_t N>
AttributeBossList ClassList(const uint32 (&classes)[N])
{
    AttributeBossList list;
    for (uint32 cls : classes)
        if (InterfacePtr<IPMUnknown> attr{CreateObject(ClassID(cls), PMIID(IID_IPMUNKNOWN))})
            list.ApplyAttribute(attr);
    return list;
}

/// One cell's area.
GridArea Cell(int32 row, int32 col)
{
    // Grid areas are half-open: the cell at row 2, column 3 is GridArea(2, 3, 3, 4).
    return GridArea(row, col, row + 1, col + 1);
}

/// The repeating block of a step's records, logged with the step's format; without records the step fails
/// with the text none.
template <class T, class Equal>
Split FindLogged(const std::vector<T>& records, Equal equal, const char* format, const char* none)
{
    if (records.empty())
        throw CQvException(none);
    // The three %d values of format are filled from the found split.
    const Split found = RepeatingBlock::Find(records, equal);
    TableStyleSearch::LogRepeatingBlock(format, found);
    return found;
}

/// Finds and logs the repeating block of a step's records (as FindLogged) and lays them onto count target
/// positions.
template <class T, class Equal, class Apply>
void LayLogged(const std::vector<T>& records, Equal equal, const char* format, const char* none, int32 count,
               Apply apply)
{
    TableStyleSearch::LayRepeatingBlock(records, FindLogged(records, equal, format, none), count, apply);
}

/// Collects a record per cell of the source table, row by row (read(row, column, records of the row) adds the
/// cell's record, or none), and lays the rows onto the rows of the area by their repeating pattern:
/// layRow(target row, records of the source row).
template <class T, class Read, class Equal, class LayRow>
void PassCellRows(ITableModel* source, const GridArea& area, Read read, Equal equal, const char* format,
                  const char* none, LayRow layRow)
{
    // Entry r - rows.start holds source row r. A row whose cells add no record still takes its
    // place, as an empty vector.
    std::vector<std::vector<T>> records;
    const RowRange rows = source->GetTotalRows();
    const ColRange cols = source->GetTotalCols();
    for (int32 r = rows.start; r < rows.End(); ++r) {
        std::vector<T> row;
        for (int32 c = cols.start; c < cols.End(); ++c)
            read(r, c, row);
        records.push_back(std::move(row));
    }
    // Rows are compared cell by cell with the step's own equality.
    auto sameRow = [equal](const std::vector<T>& a, const std::vector<T>& b) { return SameRow(a, b, equal); };
    // Target rows are counted from 0 by the layer and shifted by area.topRow before layRow gets
    // them.
    LayLogged(records, sameRow, format, none, area.bottomRow - area.topRow,
              [&](int32 i, const std::vector<T>& row) { layRow(area.topRow + i, row); });
}

} // namespace

/// Passes table styling from the tables of a source text frame to one target table (a table frame or table
/// model, over the selected area or the whole table) or to every table of target text frames: the table
/// level, then rows, columns, cell attributes, cell text and cell styles, each laid onto the target by its
/// repeating pattern. A failure ends the pass; what was done before stays.
class PassTableStylesCmd : public PassStyleCmd
{
public:
    explicit PassTableStylesCmd(IPMUnknown* boss) : PassStyleCmd(boss, "kPassTableStylesCmd") {}
    ~PassTableStylesCmd() override = default;

protected:
    void DoPass() override;

private:
    // False for every code when the styling utilities could not be had, so each step guarded by
    // Has is skipped.
    bool Has(int32 code) const
    {
        return fUtils && fUtils->ContainsAttributeCode(fCodes, code);
    }

    UIDList CollectStoryTables(ITextModel* story);
    ITextModel* QueryStoryOfFrame(IHierarchy* hier, bool throwWhenNotText);
    void PassTableStyles(const UIDRef& source, const UIDRef& target, const GridArea& area);
    void CheckTarget(ITableModel* target, const GridArea& area);

    void DoTableAttributes(ITableModel* source, ITableAttrAccessor* sourceAttrs, ITableModel* target,
                           ITableCommands* targetCmds);
    void DoHeaderFooterRows(ITableModel* source, ITableModel* target, ITableCommands* targetCmds);
    void DoRowAttributes(ITableModel* source, ITableAttrAccessor* sourceAttrs, ITableModel* target,
                         ITableCommands* targetCmds, int32 first, int32 count);
    void DoColumnAttributes(ITableModel* source, ITableModel* target, int32 first, int32 count);
    void DoCellAttributes(ITableModel* source, ITableModel* target, ITableCommands* targetCmds, const GridArea& area);
    void DoCellTextStyles(ITableModel* source, ITableModel* target, const GridArea& area);
    void DoCellStyles(ITableModel* source, ITableModel* target, const GridArea& area);

    void ApplyCellAttrForRow(ITableModel* target, ITableCommands* targetCmds, int32 row, int32 first, int32 count,
                             const std::vector<AttrRecord>& record);
    void ApplyCellStylesForRow(ITableModel* target, int32 row, int32 first, int32 count,
                               const std::vector<UIDRef>& record);
    void ApplyCellTextStyleForRow(ITableModel* target, int32 row, int32 first, int32 count,
                                  const std::vector<CellTextRecord>& record);
    /// The edge applier of the current target row, made when the pass area is not the whole table.
    CellEdgeApplier* EdgeApplier(ITableModel* target, std::unique_ptr<CellEdgeApplier>& applier) const
    {
        // Made on the first cell laid in the row; with the whole table selected, none is made and
        // cell edges are left alone.
        if (!fWholeTable && !applier)
            applier.reset(new CellEdgeApplier(target));
        return applier.get();
    }

    // The pass's attribute codes, read at the start of DoPass. Has tests them and the cell text
    // step hands them on in its selection.
    K2Vector<int32> fCodes;
    // Set by PassTableStyles for each table: true only when the pass area equals the target's
    // total area.
    bool16 fWholeTable = kFalse;
    // May be null, in which case Has reports every code absent.
    InterfacePtr<IQvStylingUtils> fUtils;
};

// The source must be a text frame; QueryStoryOfFrame throws otherwise. If the first item is a
// table frame or table model, only that table is styled. It takes the source story's first table,
// over the command's grid area when one is set and not empty, else over the whole table. Otherwise
// each item, from last to first, must be a text frame. Each of its tables takes the source table
// of the same index, or the last source table once the sources run out.
void PassTableStylesCmd::DoPass()
{
    fCodes = PassCodes();
    fUtils.reset(UtilsBoss::QueryUtils<IQvStylingUtils>());

    const UIDRef sourceRef = PassSource();
    InterfacePtr<IPMUnknown> sourceItem(sourceRef, PMIID(IID_IHIERARCHY));
    RequiredInterfacePtr<IHierarchy> sourceHier(sourceItem, PMIID(IID_IHIERARCHY), "No hierarchy interface on source item");
    InterfacePtr<ITextModel> sourceStory(QueryStoryOfFrame(sourceHier, true));
    const UIDList sources = CollectStoryTables(sourceStory);

    if (fItemList.Length() == 0)
        return;
    const UIDRef first = fItemList.GetRef(0);
    UIDRef target;
    // A table frame stands for its model, and a table model is taken as it is. Anything else
    // leaves target without a database, which selects the text-frame walk below.
    if (InterfacePtr<ITableFrame> frame{first, PMIID(IID_ITABLEFRAME)})
        frame->GetModelRef(target);
    else if (InterfacePtr<ITableModel> model{first, PMIID(IID_ITABLEMODEL)})
        target = first;

    if (target.GetDataBase()) {
        // Without a source table there is nothing to pass.
        if (sources.Length() == 0)
            return;
        InterfacePtr<ITableModel> model(target, PMIID(IID_ITABLEMODEL));
        GridArea area = model ? model->GetTotalArea() : GridArea();
        InterfacePtr<IGridAreaData> selected(this, PMIID(IID_IGRIDAREADATA));
        if (selected && !selected->GetGridArea().IsEmpty())
            area = selected->GetGridArea();
        PassTableStyles(sources.GetRef(0), target, area);
        return;
    }

    // Runs only while the source story holds at least one table.
    for (int32 i = fItemList.Length() - 1; i >= 0 && sources.Length() > 0; --i) {
        InterfacePtr<IPMUnknown> item(fItemList.GetRef(i), PMIID(IID_IHIERARCHY));
        RequiredInterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
        InterfacePtr<ITextModel> story(QueryStoryOfFrame(hier, false));
        if (!story)
            return; // not a text frame: the walk stops here
        const UIDList tables = CollectStoryTables(story);
        for (int32 v = 0; v < tables.Length(); ++v) {
            InterfacePtr<ITableModel> model(tables.GetRef(v), PMIID(IID_ITABLEMODEL));
            // With three target tables and two sources, targets 0, 1 and 2 take sources 0, 1 and
            // 1.
            const int32 s = v < sources.Length() ? v : sources.Length() - 1;
            PassTableStyles(sources.GetRef(s), tables.GetRef(v), model ? model->GetTotalArea() : GridArea());
        }
    }
}

// The story of the text frame behind hier. When hier is not a text frame, this throws if
// throwWhenNotText is set and returns null otherwise. A text frame whose story cannot be had
// throws.
ITextModel* PassTableStylesCmd::QueryStoryOfFrame(IHierarchy* hier, bool throwWhenNotText)
{
    RequiredInterfacePtr<ITextFrameUtils> frames(InterfacePtr<IPMUnknown>(UtilsBoss::QueryUtils(PMIID(IID_ITEXTFRAMEUTILS))),
                                                 PMIID(IID_ITEXTFRAMEUTILS));
    IDataBase* db = ::GetDataBase(hier);
    const UID frameUID = frames->GetTextFrameUID(hier, 0);
    // Instantiated before the text-frame test; it is used only once that test passes.
    InterfacePtr<IPMUnknown> frameObject(db && frameUID.IsValid() ? db->Instantiate(frameUID, PMIID(IID_IMULTICOLUMNTEXTFRAME))
                                                                  : nullptr);
    if (!frames->IsTextFrame(hier, 0)) {
        if (throwWhenNotText)
            throw CQvException("Source item is not a textframe.");
        return nullptr;
    }
    RequiredInterfacePtr<IMultiColumnTextFrame> textFrame(frameObject, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    ITextModel* story = textFrame->QueryTextModel();
    if (!story)
        ThrowMissingInterface();
    return story;
}

// The table models of the tables anchored anywhere in story's text, in the order GetOwnedItems
// gives them. Owned items that are not table frames are skipped, and without the text utilities
// the list is empty.
UIDList PassTableStylesCmd::CollectStoryTables(ITextModel* story)
{
    const UIDRef storyRef = ::GetUIDRef(story);
    UIDList tables(storyRef.GetDataBase());
    InterfacePtr<ITextUtils> textUtils(UtilsBoss::QueryUtils<ITextUtils>());
    UIDList owned(storyRef.GetDataBase());
    if (textUtils)
        textUtils->GetOwnedItems(story, 0, story->TotalLength(), owned, kFalse);
    for (int32 i = 0; i < owned.Length(); ++i) {
        InterfacePtr<ITableFrame> frame(owned.GetRef(i), PMIID(IID_ITABLEFRAME));
        UIDRef model;
        if (frame)
            frame->GetModelRef(model);
        if (model.GetDataBase())
            tables.Append(model.GetUID());
    }
    return tables;
}

void PassTableStylesCmd::CheckTarget(ITableModel* target, const GridArea& area)
{
    // An area that is not the table's own would have rows, columns and cells styled that the table does not
    // hold: refused before anything changes.
    if (area.IsEmpty() || !target->GetTotalArea().Contains(area))
        throw CQvException("Selected area is outside the table");
}

// The table level runs first and only for the whole table. It clears table overrides and may lay a
// table style and change header and footer rows. Rows, columns, cell attributes, cell text and
// cell styles follow, each laid on top of what the earlier steps set. CheckTarget refuses a bad
// area before any of them changes the target.
void PassTableStylesCmd::PassTableStyles(const UIDRef& sourceRef, const UIDRef& targetRef, const GridArea& area)
{
    InterfacePtr<IPMUnknown> sourceObject(sourceRef, PMIID(IID_ITABLEMODEL));
    InterfacePtr<IPMUnknown> targetObject(targetRef, PMIID(IID_ITABLEMODEL));
    RequiredInterfacePtr<ITableModel> source(sourceObject, PMIID(IID_ITABLEMODEL));
    RequiredInterfacePtr<ITableAttrAccessor> sourceAttrs(source, PMIID(IID_ITABLEATTRACCESSOR));
    RequiredInterfacePtr<ITableModel> target(targetObject, PMIID(IID_ITABLEMODEL));
    RequiredInterfacePtr<ITableCommands> targetCmds(target, PMIID(IID_ITABLECOMMANDS));
    CheckTarget(target, area);

    // Decides, for the rest of this table, whether the table level runs and whether cell edges are
    // applied cell by cell.
    fWholeTable = area == target->GetTotalArea() ? kTrue : kFalse;
    if (fWholeTable)
        DoTableAttributes(source, sourceAttrs, target, targetCmds);
    DoRowAttributes(source, sourceAttrs, target, targetCmds, area.topRow, area.bottomRow - area.topRow);
    DoColumnAttributes(source, target, area.leftCol, area.rightCol - area.leftCol);
    DoCellAttributes(source, target, targetCmds, area);
    DoCellTextStyles(source, target, area);
    DoCellStyles(source, target, area);
}

// Runs when the codes hold table settings, table styles, rows or columns. With settings or styles
// it clears the target's table overrides, lays the source's table style when styles is asked, and
// with settings lays the source's table overrides and matches header and footer rows. With only
// rows or columns asked, it lays just those line classes from the source's overrides, without
// clearing anything.
void PassTableStylesCmd::DoTableAttributes(ITableModel* source, ITableAttrAccessor* sourceAttrs, ITableModel* target,
                                           ITableCommands* targetCmds)
{
    const bool settings = Has(kTableSettingsCode), rows = Has(kRowsCode), columns = Has(kColumnsCode),
               styles = Has(kTableStylesCode), cellStyles = Has(kCellStylesCode);
    if (!settings && !styles && !rows && !columns)
        return;
    const UIDRef sourceRef = ::GetUIDRef(source), targetRef = ::GetUIDRef(target);
    InterfacePtr<ITableStyleUtils> styleUtils(UtilsBoss::QueryUtils<ITableStyleUtils>());
    UID style = kInvalidUID;
    if (styleUtils)
        styleUtils->GetTableStyle(sourceRef, style);
    const ITableAttrAccessor::AttrList own = sourceAttrs->GetTableOverrides();
    // A source without table overrides works from an empty list.
    AttributeBossList working = own ? *own : AttributeBossList();

    if (styles || settings) {
        ClearOverrides::ClearTableOverrides(target);
        // A source that shows the default table style has none of its own to lay.
        if (styles && styleUtils && style.IsValid() &&
            styleUtils->ApplyTableStyle(UIDRef(sourceRef.GetDataBase(), style), targetRef, 1,
                                        cellStyles ? kFalse : kTrue) != kSuccess)
            throw CQvException("ApplyTableStyle failed");
        if (settings) {
            // Row and column line classes whose codes are absent are taken out of the working
            // list, so only asked-for lines are laid with the settings.
            if (!rows)
                working.ClearOverrides(ClassList(kRowClasses));
            if (!columns)
                working.ClearOverrides(ClassList(kColumnClasses));
            if (targetCmds->ApplyTableAttributes(working) != kSuccess)
                throw CQvException("ApplyTableAttributes failed");
            DoHeaderFooterRows(source, target, targetCmds);
        }
        // With styles asked but not settings, no table overrides are laid at this level, row and
        // column lines included.
        return;
    }
    // Copies only the row or column line classes asked for; the other table overrides of the
    // source are not laid.
    AttributeBossList lines;
    if (rows)
        lines.CopyTheseAttributes(working, ClassList(kRowClasses));
    if (columns)
        lines.CopyTheseAttributes(working, ClassList(kColumnClasses));
    if (!lines.IsEmpty() && targetCmds->ApplyTableAttributes(lines) != kSuccess)
        throw CQvException("ApplyTableAttributes failed");
}

// Makes the target's header and footer row counts match the source's. Nothing changes when they
// already match, or when the target has no more rows than the source's headers and footers
// together: a source with one header and one footer needs a target of at least three rows. The
// target's existing headers and footers become body rows first. Then the source's header range and
// the target's last sf rows become header and footer, each only where the target can take it.
void PassTableStylesCmd::DoHeaderFooterRows(ITableModel* source, ITableModel* target, ITableCommands* targetCmds)
{
    const RowRange header = source->GetHeaderRows();
    const int32 sh = header.count, sf = source->GetFooterRows().count;
    const int32 th = target->GetHeaderRows().count, tf = target->GetFooterRows().count;
    const int32 n = target->GetTotalRows().count;
    if ((sh == th && sf == tf) || n <= sh + sf)
        return;
    const CQvException failed("ApplyTableHeader/Footer failed");
    if (th > 0 && targetCmds->MakeBodyRows(target->GetHeaderRows()) != kSuccess)
        throw failed;
    if (tf > 0 && targetCmds->MakeBodyRows(target->GetFooterRows()) != kSuccess)
        throw failed;
    if (sh > 0 && target->CanTakeHeaderRows(header) && targetCmds->MakeHeaderRows(header) != kSuccess)
        throw failed;
    if (sf > 0 && target->CanTakeFooterRows(RowRange(n - sf, sf)) &&
        targetCmds->MakeFooterRows(RowRange(n - sf, sf)) != kSuccess)
        throw failed;
}

// One record per source row holds its row overrides, or an empty record when the row has none.
// Target rows first to first + count - 1 are cleared, and each then takes the record the repeating
// block assigns to it.
void PassTableStylesCmd::DoRowAttributes(ITableModel* source, ITableAttrAccessor* sourceAttrs, ITableModel* target,
                                         ITableCommands* targetCmds, int32 first, int32 count)
{
    if (!Has(kRowsCode))
        return;
    std::vector<AttrRecord> records;
    const RowRange rows = source->GetTotalRows();
    IDataBase* db = ::GetDataBase(source);
    for (int32 r = rows.start; r < rows.End(); ++r) {
        ITableAttrAccessor::AttrList keeper = sourceAttrs->GetRowOverrides(r, 0);
        records.push_back(keeper ? AttrRecord{*keeper, db} : AttrRecord());
    }
    // Throws before any target change when the source table has no rows.
    const Split found =
        FindLogged(records, SameAttrs, "DoRowAttributes::FindRepeatingStyle start %d, length %d, end %d",
                   "Source item has no row style...");
    ClearOverrides::ClearRowOverrides(target, first, count);
    TableStyleSearch::LayRepeatingBlock(records, found, count, [&](int32 i, const AttrRecord& record) {
        if (targetCmds->ApplyRowAttributes(RowRange(first + i, 1), record.list) != kSuccess)
            throw CQvException("ApplyRowAttributes failed");
    });
}

// Passes column widths only. Each target column from first to first + count - 1 is cleared and
// then resized by a command of its own to the width the repeating block assigns to it.
void PassTableStylesCmd::DoColumnAttributes(ITableModel* source, ITableModel* target, int32 first, int32 count)
{
    if (!Has(kColumnsCode))
        return;
    // A column's width is what its attributes show: its own width, else the table's.
    const UIDRef sourceRef = ::GetUIDRef(source);
    std::vector<PMReal> records;
    const ColRange cols = source->GetTotalCols();
    for (int32 c = cols.start; c < cols.End(); ++c)
        records.push_back(TableUtils::GetColumnWidth(sourceRef, c));
    const Split found =
        FindLogged(records, SameWidth, "DoColumnAttributes::FindRepeatingStyle start %d, length %d, end %d",
                   "Source item has no columns...");
    ClearOverrides::ClearColumnOverrides(target, first, count);
    const UIDList targetList(::GetUIDRef(target));
    TableStyleSearch::LayRepeatingBlock(records, found, count, [&](int32 i, PMReal width) {
        InterfacePtr<ICommand> resize(CmdUtils::CreateCommand(ClassID(kResizeColumnsCmdBoss)));
        InterfacePtr<IRealNumberData> w(resize, PMIID(IID_IREALNUMBERDATA));
        InterfacePtr<IRangeData> range(resize, PMIID(IID_IRANGEDATA));
        if (!resize || !w || !range)
            throw CQvException("kResizeColumnsCmdBoss failed");
        w->Set(width);
        range->Set(first + i, 1);
        // The command acts on the target table model, and its range names the single column being
        // resized.
        resize->SetItemList(targetList);
        if (CmdUtils::ProcessCommand(resize) != kSuccess)
            throw CQvException("kResizeColumnsCmdBoss failed");
    });
}

// Clears cell overrides in the area first. Each target row then takes the source row the repeating
// block of rows assigns to it, and within that row the cells are laid again by the repeating block
// of that row's cells.
void PassTableStylesCmd::DoCellAttributes(ITableModel* source, ITableModel* target, ITableCommands* targetCmds,
                                          const GridArea& area)
{
    if (!Has(kCellsCode))
        return;
    ClearOverrides::ClearCellOverridesInArea(targetCmds, area);
    RequiredInterfacePtr<ICellStyleUtils> cells(InterfacePtr<IPMUnknown>(UtilsBoss::QueryUtils(PMIID(IID_ICELLSTYLEUTILS))),
                                                PMIID(IID_ICELLSTYLEUTILS));
    IDataBase* db = ::GetDataBase(source);
    PassCellRows<AttrRecord>(
        source, area,
        [&](int32 r, int32 c, std::vector<AttrRecord>& row) {
            AttributeBossList list;
            cells->GetCellAttributes(source, GridAddress(r, c), list, UIDRef::gNull);
            // A cell without attributes adds an empty record, so each source row has one record
            // per column.
            row.push_back(list.IsEmpty() ? AttrRecord() : AttrRecord{list, db});
        },
        SameAttrs, "DoCellAttributes::FindRepeatingStyle start %d, length %d, end %d",
        "Source item has no cell style...",
        [&](int32 row, const std::vector<AttrRecord>& record) {
            ApplyCellAttrForRow(target, targetCmds, row, area.leftCol, area.rightCol - area.leftCol, record);
        });
}

// Lays one source row's cell records onto count cells of the target row, starting at column first.
// When the area is not the whole table, each laid cell also gets its edges through one applier
// made for this row.
void PassTableStylesCmd::ApplyCellAttrForRow(ITableModel* target, ITableCommands* targetCmds, int32 row, int32 first,
                                             int32 count, const std::vector<AttrRecord>& record)
{
    std::unique_ptr<CellEdgeApplier> applier;
    LayLogged(record, SameAttrs, "ApplyCellAttrForRow::FindRepeatingStyle start %d, length %d, end %d",
              "This row does not have cell style...", count, [&](int32 i, const AttrRecord& cell) {
        const GridArea at = Cell(row, first + i);
        if (targetCmds->ApplyCellAttributes(at, cell.list) != kSuccess)
            throw CQvException("ApplyCellAttributes failed");
        if (CellEdgeApplier* edges = EdgeApplier(target, applier))
            edges->ApplyEdges(at);
    });
}

// Runs on every pass, with no code test. For each source cell holding text, it records the
// paragraph style sequence of that text in three parts: leading, block and trailing. A cell
// without text adds no record, so a row may hold fewer records than the table has columns, and a
// table with no text in any cell throws.
void PassTableStylesCmd::DoCellTextStyles(ITableModel* source, ITableModel* target, const GridArea& area)
{
    RequiredInterfacePtr<ITableTextContainer> text(source, PMIID(IID_ITABLETEXTCONTAINER));
    InterfacePtr<ITextModel> model(text->QueryTextModel());
    RequiredInterfacePtr<ITextModel> story(model, PMIID(IID_ITEXTMODEL));
    {
        // The story must hold its paragraph strand; both of its interfaces are only tested.
        InterfacePtr<IPMUnknown> strand(story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_ISTRAND)));
        InterfacePtr<IPMUnknown> attrs(story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND)));
        if (!strand || !attrs)
            ThrowMissingInterface("No Strand on Text Model");
    }
    InterfacePtr<IQvStylingCoreUtils> core(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
    if (!core)
        ThrowMissingInterface();
    PassCellRows<CellTextRecord>(
        source, area,
        [&](int32 r, int32 c, std::vector<CellTextRecord>& row) {
            int32 start = 0;
            const int32 length = text->GetCellText(Cell(r, c), &start);
            if (length <= 0)
                return;
            CellTextRecord cell;
            core->GetParagraphStyleSequence(story, start, start + length - 1, cell.leading, cell.block, cell.trailing);
            row.push_back(std::move(cell));
        },
        SameText, "DoCellTextStyles::FindRepeatingStyle start %d, length %d, end %d",
        "Source item has no text style...",
        [&](int32 row, const std::vector<CellTextRecord>& record) {
            ApplyCellTextStyleForRow(target, row, area.leftCol, area.rightCol - area.leftCol, record);
        });
}

// Lays recorded sequences onto the target row's cells that hold text; a target cell without text
// takes nothing. The selection carries the pass codes and marks the text as lying in a table cell.
void PassTableStylesCmd::ApplyCellTextStyleForRow(ITableModel* target, int32 row, int32 first, int32 count,
                                                  const std::vector<CellTextRecord>& record)
{
    InterfacePtr<IQvStylingCoreUtils> core(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
    if (!core)
        ThrowMissingInterface();
    RequiredInterfacePtr<ITableTextContainer> text(target, PMIID(IID_ITABLETEXTCONTAINER));
    InterfacePtr<ITextModel> model(text->QueryTextModel());
    RequiredInterfacePtr<ITextModel> story(model, PMIID(IID_ITEXTMODEL));
    StyleCodeSelection selection;
    selection.codes = fCodes;
    selection.inTableCell = kTrue;
    LayLogged(record, SameText, "ApplyCellTextStyleForRow::FindRepeatingStyle start %d, length %d, end %d",
              "This row does not have text style...", count, [&](int32 i, const CellTextRecord& cell) {
        int32 start = 0;
        const int32 length = text->GetCellText(Cell(row, first + i), &start);
        if (length > 0)
            core->ApplyParagraphStyleSequence(selection, story, start, start + length, cell.leading, cell.block,
                                              cell.trailing);
    });
}

// Records each source cell's first cell style, or gNull when it has none, and lays the records row
// by row with the same two-level repeating block as the cell attributes.
void PassTableStylesCmd::DoCellStyles(ITableModel* source, ITableModel* target, const GridArea& area)
{
    if (!Has(kCellStylesCode))
        return;
    RequiredInterfacePtr<ICellStyleUtils> cells(InterfacePtr<IPMUnknown>(UtilsBoss::QueryUtils(PMIID(IID_ICELLSTYLEUTILS))),
                                                PMIID(IID_ICELLSTYLEUTILS));
    const UIDRef sourceRef = ::GetUIDRef(source);
    PassCellRows<UIDRef>(
        source, area,
        [&](int32 r, int32 c, std::vector<UIDRef>& row) {
            UIDList styles(sourceRef.GetDataBase());
            cells->GetCellStyles(sourceRef, Cell(r, c), styles);
            // gNull keeps the record in place for a cell without a style, so the row still has one
            // record per column.
            row.push_back(styles.Length() > 0 ? UIDRef(sourceRef.GetDataBase(), styles[0]) : UIDRef::gNull);
        },
        SameStyle, "DoCellStyles::FindRepeatingStyle start %d, length %d, end %d", "Source item has no cell styles...",
        [&](int32 row, const std::vector<UIDRef>& record) {
            ApplyCellStylesForRow(target, row, area.leftCol, area.rightCol - area.leftCol, record);
        });
}

// A gNull record lays no style, yet that cell still gets its edges when the area is not the whole
// table.
void PassTableStylesCmd::ApplyCellStylesForRow(ITableModel* target, int32 row, int32 first, int32 count,
                                               const std::vector<UIDRef>& record)
{
    RequiredInterfacePtr<ICellStyleUtils> cells(InterfacePtr<IPMUnknown>(UtilsBoss::QueryUtils(PMIID(IID_ICELLSTYLEUTILS))),
                                                PMIID(IID_ICELLSTYLEUTILS));
    std::unique_ptr<CellEdgeApplier> applier;
    const UIDRef targetRef = ::GetUIDRef(target);
    LayLogged(record, SameStyle, "ApplyCellStylesForRow::FindRepeatingStyle start %d, length %d, end %d",
              "This row does not have cell style...", count, [&](int32 i, const UIDRef& style) {
        const GridArea at = Cell(row, first + i);
        // A source cell without a style of its own has none to lay.
        if (style != UIDRef::gNull &&
            cells->ApplyCellStyle(style, targetRef, at, kClearAllOverrides, kClearConflicting) != kSuccess)
            throw CQvException("ApplyCellStyle failed");
        if (CellEdgeApplier* edges = EdgeApplier(target, applier))
            edges->ApplyEdges(at);
    });
}

// Registers this class as the implementation kPassTableStylesCmdImpl.
CREATE_PMINTERFACE(PassTableStylesCmd, kPassTableStylesCmdImpl);
