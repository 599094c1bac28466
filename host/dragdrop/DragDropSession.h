#pragma once
#include "DragDropTypes.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "PMMatrix.h"
#include "UIDList.h"

class IControlView;
class IDragDropController;
class IDragDropTargetFlavorHelper;
class ILibrary;

/// One drag and drop, driven step by step in place of a mouse: start over a source, move over targets,
/// drop. While the pointer is over a target, the first of the target's flavor helpers that takes the drag
/// is the one that processes a drop there. A session that ends without a drop changes nothing.
class PUBLIC_DECL DragDropSession
{
public:
    DragDropSession();
    ~DragDropSession();
    DragDropSession(const DragDropSession&) = delete;
    DragDropSession& operator=(const DragDropSession&) = delete;

    /// Starts dragging what a source offers (an object with IDragDropSource); false when it offers nothing.
    bool16 Start(IPMUnknown* source, const PMPoint& point);
    /// Starts dragging page items (of one document).
    bool16 StartWithPageItems(const UIDList& items, const PMPoint& point);
    /// Moves the pointer over a target (an object with IDragDropTarget, or null for none) to a point in
    /// pasteboard coordinates; the answer of the helper that takes the drag, else kWontAcceptTargetResponse.
    DragDrop::TargetResponse MoveTo(IPMUnknown* target, const PMPoint& point);
    /// Drops where the pointer is: false (and nothing changes) when no helper takes the drag; else the
    /// helper's error code goes to error.
    bool16 Drop(ErrorCode* error = nullptr);
    /// Ends the drag without a drop.
    void Cancel();

    bool16 IsDragging() const;
    /// The controller (borrowed).
    IDragDropController* GetController() const { return fController; }

    /// Presses the modifier keys (kShiftKey, kCommandControlKey, kOptionAltKey); 0 releases them all.
    static void SetModifierKeys(uint32 modifiers);

private:
    void Leave();

    IDragDropController* fController = nullptr;
    IPMUnknown* fTarget = nullptr;
    IDragDropTargetFlavorHelper* fHelper = nullptr;
};

/// The item lists of library panels, where library drags start and drops on libraries land.
namespace LibraryPanels {

/// The shown item list of the panel of an open library (borrowed), or null.
PUBLIC_DECL IControlView* GetItemList(ILibrary* library);
/// Selects items in that list, in the given order, as a user clicks them (IDs without a row are passed over).
PUBLIC_DECL void SelectItems(ILibrary* library, const K2Vector<LibraryAssetID>& ids);

} // namespace LibraryPanels

/// Hit testing of a point against the page items of a document.
namespace PageItemHitTest {

/// The deepest page item whose bounds hold the point (pasteboard coordinates), the last drawn (frontmost)
/// first: over a table laid out in a text frame, the table's frame; gNull when none does.
PUBLIC_DECL UIDRef FindPageItemAt(IDataBase* document, const PMPoint& point);

} // namespace PageItemHitTest
