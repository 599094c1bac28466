/*
 * Copies the stroke attributes on a styled area's edge cells onto the facing edges of the
 * neighbouring cells. The constructor takes the table's accessor, command and modifier interfaces
 * through QueryInterface, reads the section row ranges and the column range, and prebuilds one
 * list per side with an attribute of each stroke class to serve as a copy filter. ApplyEdges
 * stores the area and asks HasNeighbour about each side. UpdateSide then walks the cells along
 * that edge, maps their strokes to the opposite side with MappedStrokes, and applies them to the
 * strip of cells just outside. The modifier's batch update is switched on around all four sides.
 */
#include "CellEdgeApplier.h"

#include "AttributeBossUtilities.h"
#include "AttributeClassIDs.h"
#include "CreateObject.h"
#include "ITableAttrAccessor.h"
#include "ITableAttrModifier.h"
#include "ITableCommands.h"
#include "ITableModel.h"
#include "InterfacePtr.h"

#include <algorithm>

// Rows are indexed by Side, and every row lists the settings in the same order. MappedStrokes
// depends on this order when it turns a side's class into the opposite side's class at the same
// position.
const uint32 CellEdgeApplier::kEdgeClasses[kSides][kStrokeSettings] = {
    {kCellStrokeLeftWeightAttrBoss, kCellStrokeLeftTypeAttrBoss, kCellStrokeLeftColorAttrBoss,
     kCellStrokeLeftTintAttrBoss, kCellStrokeLeftOverprintAttrBoss, kCellStrokeLeftGapColorAttrBoss,
     kCellStrokeLeftGapTintAttrBoss, kCellStrokeLeftGapOverprintAttrBoss, kCellStrokeLeftDrawOrderAttrBoss},
    {kCellStrokeRightWeightAttrBoss, kCellStrokeRightTypeAttrBoss, kCellStrokeRightColorAttrBoss,
     kCellStrokeRightTintAttrBoss, kCellStrokeRightOverprintAttrBoss, kCellStrokeRightGapColorAttrBoss,
     kCellStrokeRightGapTintAttrBoss, kCellStrokeRightGapOverprintAttrBoss, kCellStrokeRightDrawOrderAttrBoss},
    {kCellStrokeTopWeightAttrBoss, kCellStrokeTopTypeAttrBoss, kCellStrokeTopColorAttrBoss, kCellStrokeTopTintAttrBoss,
     kCellStrokeTopOverprintAttrBoss, kCellStrokeTopGapColorAttrBoss, kCellStrokeTopGapTintAttrBoss,
     kCellStrokeTopGapOverprintAttrBoss, kCellStrokeTopDrawOrderAttrBoss},
    {kCellStrokeBottomWeightAttrBoss, kCellStrokeBottomTypeAttrBoss, kCellStrokeBottomColorAttrBoss,
     kCellStrokeBottomTintAttrBoss, kCellStrokeBottomOverprintAttrBoss, kCellStrokeBottomGapColorAttrBoss,
     kCellStrokeBottomGapTintAttrBoss, kCellStrokeBottomGapOverprintAttrBoss, kCellStrokeBottomDrawOrderAttrBoss},
};

namespace {

template <class T>
T* Query(ITableModel* table, uint32 iid)
{
    // The interface comes back with a reference that the destructor releases.
    return table ? static_cast<T*>(table->QueryInterface(PMIID(iid))) : nullptr;
}

/// One attribute object of each class (a class the host cannot make is left out).
AttributeBossList ClassList(const uint32 (&classes)[CellEdgeApplier::kStrokeSettings])
{
    // Each list serves only as the class filter for CopyTheseAttributes, so the attributes' values
    // do not matter.
    AttributeBossList list;
    for (uint32 cls : classes) {
        InterfacePtr<IPMUnknown> attr(CreateObject(ClassID(cls), PMIID(IID_IPMUNKNOWN)));
        if (attr)
            list.ApplyAttribute(attr);
    }
    return list;
}

// End() is exclusive.
bool InRows(const RowRange& rows, int32 row) { return row >= rows.start && row < rows.End(); }

} // namespace

CellEdgeApplier::CellEdgeApplier(ITableModel* table)
    : fTable(table),
      fAccessor(Query<ITableAttrAccessor>(table, IID_ITABLEATTRACCESSOR)),
      fCommands(Query<ITableCommands>(table, IID_ITABLECOMMANDS)),
      fModifier(Query<ITableAttrModifier>(table, IID_ITABLEATTRMODIFIER))
{
    // With a null table the ranges keep their defaults and all three interfaces are null, so
    // ApplyEdges returns at once.
    if (table) {
        fHeader = table->GetHeaderRows();
        fBody = table->GetBodyRows();
        fFooter = table->GetFooterRows();
        fColumns = table->GetTotalCols();
    }
    for (int32 side = 0; side < kSides; ++side)
        fSideClasses[side] = ClassList(kEdgeClasses[side]);
}

// Releases the three references taken in the constructor. fTable was not queried and is not
// released. Copying is deleted, so each reference is released only once.
CellEdgeApplier::~CellEdgeApplier()
{
    if (fAccessor)
        fAccessor->Release();
    if (fCommands)
        fCommands->Release();
    if (fModifier)
        fModifier->Release();
}

int32 CellEdgeApplier::ApplyEdges(const GridArea& cellArea)
{
    fArea = cellArea;
    // The area is stored even when the method returns early.
    if (fArea.IsEmpty() || !fAccessor || !fCommands || !fModifier)
        return 0;
    fModifier->SetBatchUpdate(1);
    for (int32 side : {kTop, kBottom, kLeft, kRight})
        if (HasNeighbour(side))
            UpdateSide(side);
    fModifier->SetBatchUpdate(0);
    return 0;
}

bool CellEdgeApplier::HasNeighbour(int32 side) const
{
    // Left and right check the table's column range, with the right side using the exclusive end.
    // Top has a neighbour only when the top row is not the first row of its own section, so
    // strokes never cross into a previous section.
    const int32 top = fArea.topRow, bottom = fArea.bottomRow;
    switch (side) {
    case kLeft:
        return fArea.leftCol != fColumns.start;
    case kRight:
        return fArea.rightCol != fColumns.End();
    case kTop:
        for (const RowRange* rows : {&fHeader, &fBody, &fFooter})
            if (InRows(*rows, top))
                return top != rows->start;
        return false;
    default:
        // bottomRow is exclusive. When it equals the end of the header or body, the row below
        // starts the next section, so there is no neighbour. For example, with the header ending
        // at 2 and the body covering 2 to 10, a bottomRow of 2 gives false and a bottomRow of 5
        // gives true. Past the footer no section contains the row, which also gives false.
        if (bottom == fHeader.End() || bottom == fBody.End())
            return false;
        for (const RowRange* rows : {&fHeader, &fBody, &fFooter})
            if (InRows(*rows, bottom))
                return true;
        return false;
    }
}

// Keeps only this side's stroke classes from the cell. For each one it finds its position in the
// side's row, creates the opposite side's class at that position, and copies the value across. For
// example, a top weight at position 0 becomes a bottom weight.
AttributeBossList CellEdgeApplier::MappedStrokes(const AttributeBossList& cellAttrs, int32 side) const
{
    AttributeBossList strokes;
    strokes.CopyTheseAttributes(cellAttrs, fSideClasses[side]);
    AttributeBossList mapped;
    for (int32 n = 0; n < strokes.CountBosses(); ++n) {
        const uint32 cls = strokes.GetClassN(n).Get();
        const uint32* row = kEdgeClasses[side];
        const int32 position = static_cast<int32>(std::find(row, row + kStrokeSettings, cls) - row);
        if (position >= kStrokeSettings)
            continue;
        InterfacePtr<IPMUnknown> from(strokes.QueryBossN(n, PMIID(IID_IPMUNKNOWN)));
        InterfacePtr<IPMUnknown> to(
            CreateObject(ClassID(kEdgeClasses[Opposite(side)][position]), PMIID(IID_IPMUNKNOWN)));
        // If the object cannot be created or the copy fails, that setting is dropped and the rest
        // are still mapped.
        if (from && to && AttributeBossUtilities::AttrCopyInto(from, to))
            mapped.ApplyAttribute(to);
    }
    return mapped;
}

// Top and bottom walk the columns from leftCol to rightCol, and left and right walk the rows. Each
// step reads the overrides of the edge cell and its full, possibly merged, extent. It applies the
// mapped strokes to the strip one row or column outside, from at up to min(next, area end), then
// jumps to next. For example, on the top side with topRow 3, a cell spanning columns 0 to 2 gives
// the neighbour GridArea(2, 0, 3, 2), and the walk continues at 2.
void CellEdgeApplier::UpdateSide(int32 side)
{
    const GridArea& a = fArea;
    const bool alongRow = side == kTop || side == kBottom;
    const int32 from = alongRow ? a.leftCol : a.topRow;
    const int32 to = alongRow ? a.rightCol : a.bottomRow;
    for (int32 at = from; at < to;) {
        GridAddress address;
        switch (side) {
        case kTop:
            address = GridAddress(a.topRow, at);
            break;
        case kBottom:
            address = GridAddress(a.bottomRow - 1, at);
            break;
        case kLeft:
            address = GridAddress(at, a.leftCol);
            break;
        default:
            address = GridAddress(at, a.rightCol - 1);
            break;
        }
        GridArea cell;
        ITableAttrAccessor::AttrList attrs = fAccessor->GetCellOverrides(address, &cell);
        if (cell.IsEmpty())
            return; // the address lies outside the table
        const int32 next = alongRow ? cell.rightCol : cell.bottomRow;
        // A cell end at or before at would make no progress, so the walk stops instead of looping.
        if (next <= at)
            return;
        if (attrs) {
            const AttributeBossList strokes = MappedStrokes(*attrs, side);
            if (!strokes.IsEmpty()) {
                GridArea neighbour;
                switch (side) {
                case kTop:
                    neighbour = GridArea(a.topRow - 1, at, a.topRow, std::min(next, a.rightCol));
                    break;
                case kBottom:
                    neighbour = GridArea(a.bottomRow, at, a.bottomRow + 1, std::min(next, a.rightCol));
                    break;
                case kLeft:
                    neighbour = GridArea(at, a.leftCol - 1, std::min(next, a.bottomRow), a.leftCol);
                    break;
                default:
                    neighbour = GridArea(at, a.rightCol, std::min(next, a.bottomRow), a.rightCol + 1);
                    break;
                }
                fCommands->ApplyCellAttributes(neighbour, strokes);
            }
        }
        // Drops this cell's override list before the next cell is read.
        attrs.reset();
        at = next;
    }
}
