#pragma once
#include "DataObjectIterator.h"
#include "DragDropIDs.h"
#include "PMMatrix.h"

class IDataExchangeHandler;
class IDragDropSource;

/// The drag in progress: its data, its source and where the pointer is.
class IDragDropController : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDRAGDROPCONTROLLER);

    /// The handler that carries the dragged data (one reference), or null while nothing is dragged.
    virtual IDataExchangeHandler* QuerySourceHandler() const = 0;
    /// The source of the drag (one reference), or null.
    virtual IDragDropSource* QuerySource() const = 0;
    /// The flavors of the dragged data (borrowed; valid while the drag lasts).
    virtual DataObjectIterator* GetDataObjectIterator() const = 0;
    /// The pointer in pasteboard coordinates.
    virtual PMPoint GetDragMouseLocation() const = 0;

    /// Host use (the drag session).
    virtual void SetDrag(IDataExchangeHandler* handler, IDragDropSource* source, const DataObjectIterator& data) = 0;
    virtual void SetDragMouseLocation(const PMPoint& point) = 0;
    virtual void EndDrag() = 0;
};
