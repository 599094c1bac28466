#pragma once
#include "AttributeBossList.h"
#include "TableTypes.h"

class ITableModel;
class ITableAttrAccessor;
class ITableCommands;
class ITableAttrModifier;

/// Copies a styled cell's edge strokes onto the facing edges of its neighbours (the top stroke becomes the
/// bottom stroke of the cell above, and so on), so that a partly styled table shows one stroke per shared
/// edge. Top and bottom strokes stay within the header, body or footer; left and right ones within the
/// table. Made per target row by the table pass.
class CellEdgeApplier
{
public:
    /// Sides, and the opposite of each (0 <-> 1, 2 <-> 3).
    enum Side : int32 { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };
    static constexpr int32 kSides = 4;
    static constexpr int32 kStrokeSettings = 9;
    /// The edge-stroke classes of each side; the class at the same position of two sides carries the same
    /// setting.
    static const uint32 kEdgeClasses[kSides][kStrokeSettings];
    static constexpr int32 Opposite(int32 side) { return side ^ 1; }

    /// Asks the target table for its accessor, command interface and attribute modifier (released when the
    /// applier goes) and reads its sections.
    explicit CellEdgeApplier(ITableModel* table);
    ~CellEdgeApplier();
    CellEdgeApplier(const CellEdgeApplier&) = delete;
    CellEdgeApplier& operator=(const CellEdgeApplier&) = delete;

    /// Copies the strokes of the cell area onto its neighbours on all four sides (top, bottom, left, right),
    /// inside the attribute modifier's on/off switch. An empty area does nothing. Returns 0.
    int32 ApplyEdges(const GridArea& cellArea);

    /// The cell's strokes of a side, as strokes of the opposite side.
    AttributeBossList MappedStrokes(const AttributeBossList& cellAttrs, int32 side) const;
    bool HasNeighbour(int32 side) const;

private:
    void UpdateSide(int32 side);

    ITableModel* fTable;
    ITableAttrAccessor* fAccessor = nullptr;
    ITableCommands* fCommands = nullptr;
    ITableAttrModifier* fModifier = nullptr;
    GridArea fArea;
    RowRange fHeader, fBody, fFooter;
    ColRange fColumns;
    AttributeBossList fSideClasses[kSides];
};
