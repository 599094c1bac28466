/*
 * Gives flavor helpers a base class whose every answer is a refusal or a no-op. A subclass
 * overrides only what it needs, usually CouldAcceptTypes and ProcessDragDropCommand.
 */
#pragma once
#include "CPMUnknown.h"
#include "IDragDropTargetFlavorHelper.h"

/// Base of flavor helpers: takes nothing and does nothing; a helper overrides the acceptance test and the
/// drop processing.
class CDragDropTargetFlavorHelper : public CPMUnknown<IDragDropTargetFlavorHelper>
{
public:
    explicit CDragDropTargetFlavorHelper(IPMUnknown* boss) : CPMUnknown<IDragDropTargetFlavorHelper>(boss) {}

    int32 GetHelperType() const override { return 1; }
    bool16 HelperWillDoDragTracking() const override { return kFalse; }
    DragDrop::TargetResponse HandleCouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                                    const IDragDropSource* source,
                                                    const IDragDropController* controller) const override
    {
        // Forwards to the virtual CouldAcceptTypes, so a subclass that overrides only
        // CouldAcceptTypes is also asked through this entry.
        return CouldAcceptTypes(target, data, source, controller);
    }
    // Preflight always passes, so the helper itself never stops a drag from entering.
    bool16 DoDragEnter_PreflightDragData(IDragDropTarget*, IDragDropController*) override { return kTrue; }
    void DoDragEnter(IDragDropTarget*) override {}
    void DoDragWithin(IDragDropTarget*, const PMPoint&) override {}
    void DoDragLeave(IDragDropTarget*) override {}
    ErrorCode ProcessDragDropCommand(IDragDropTarget*, IDragDropController*, DragDrop::DropType) override
    {
        // A helper that does not override this fails every drop.
        return kFailure;
    }
    PMRect GetDragDataBounds(IDragDropTarget*, IDragDropController*) const override { return PMRect(); }
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget*, DataObjectIterator*, const IDragDropSource*,
                                              const IDragDropController*) const override
    {
        // A default TargetResponse, which LibraryPanelDropHelper also uses as its refusal.
        return DragDrop::TargetResponse();
    }
    void PrepareHelperForDrag(IDragDropController*) override {}
};
