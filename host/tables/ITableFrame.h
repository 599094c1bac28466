#pragma once
#include "IPMUnknown.h"
#include "PMMatrix.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UIDRef.h"

class ITableModel;

/// What a hit test of a table frame found (the caller deletes it).
class PUBLIC_DECL TableHitObject
{
public:
    TableHitObject(bool16 valid, const GridAddress& at) : fValid(valid), fAddress(at) {}
    /// The point lies on a cell of the table.
    bool16 IsValid() const { return fValid; }
    /// The anchor of the cell under the point.
    GridAddress GetGridAddress() const { return fAddress; }

private:
    bool16 fValid;
    GridAddress fAddress;
};

/// A table as a page item (kTableFrameBoss, persistent): the frame through which a table is laid out in
/// the story that holds its text. The table owns its frame. In the frame's own coordinates the table's top
/// left corner is (0, 0); columns are as wide as their column-width attribute and rows as high as the
/// table says.
class ITableFrame : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLEFRAME);

    /// The table model (one reference), or null.
    virtual ITableModel* QueryModel() const = 0;
    /// The table model's reference (gNull when the frame has none).
    virtual void GetModelRef(UIDRef& out) const = 0;
    /// The text frame (multi-column item) that shows the table's story: gNull when none does.
    virtual UIDRef GetTextFrameRef() const = 0;
    /// That text frame (one reference), or null: the frame is laid out only when it has one.
    virtual IPMUnknown* QueryTextFrame() const = 0;
    /// The frame's own coordinates to its text frame's.
    virtual PMMatrix GetInnerToParentMatrix() const = 0;
    /// Host use: changes the frame (PreDirty).
    virtual void SetInnerToParentMatrix(const PMMatrix& m) = 0;
    virtual void SetModelUID(UID model) = 0;
    /// The area lies within the table and holds at least one cell.
    virtual bool16 IsAreaInFrame(const GridArea& area) const = 0;
    /// The bounds of the table in the frame's coordinates: (0, 0, total width, total height).
    virtual PMReal GetWidth() const = 0;
    virtual PMReal GetHeight() const = 0;
    /// The cell under a point in the frame's coordinates (a new object; the other arguments are reserved
    /// and 0). An invalid hit for a point beside the table; null when the frame has no table.
    virtual TableHitObject* HitTest(const PMPoint& point, int32 reserved1 = 0, int32 reserved2 = 0) const = 0;
};
