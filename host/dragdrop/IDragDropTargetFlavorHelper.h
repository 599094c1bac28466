#pragma once
#include "DragDropTypes.h"
#include "PMMatrix.h"

class DataObjectIterator;
class IDragDropController;
class IDragDropSource;
class IDragDropTarget;

/// Decides for a drop target whether it takes a drag of certain flavors, and processes the drop.
class IDragDropTargetFlavorHelper : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDRAGDROPTARGETFLAVORHELPER);

    /// 1: a helper of a page item; 2: of a panel.
    virtual int32 GetHelperType() const = 0;
    virtual bool16 HelperWillDoDragTracking() const = 0;
    /// Whether the helper takes the drag's kinds of data at all (asked once when the drag enters).
    virtual DragDrop::TargetResponse HandleCouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                                            const IDragDropSource* source,
                                                            const IDragDropController* controller) const = 0;
    virtual bool16 DoDragEnter_PreflightDragData(IDragDropTarget* target, IDragDropController* controller) = 0;
    virtual void DoDragEnter(IDragDropTarget* target) = 0;
    virtual void DoDragWithin(IDragDropTarget* target, const PMPoint& point) = 0;
    virtual void DoDragLeave(IDragDropTarget* target) = 0;
    /// Processes the drop: 0 when the drop was handled.
    virtual ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                             DragDrop::DropType type) = 0;
    virtual PMRect GetDragDataBounds(IDragDropTarget* target, IDragDropController* controller) const = 0;
    /// Whether the helper takes the drag here and now (asked at each move).
    virtual DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                                      const IDragDropSource* source,
                                                      const IDragDropController* controller) const = 0;
    virtual void PrepareHelperForDrag(IDragDropController* controller) = 0;
};
