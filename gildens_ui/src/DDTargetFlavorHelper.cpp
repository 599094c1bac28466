/*
 * Accepts dragged packages over page items and applies the source library's selected package to
 * the item under the pointer. TargetRef picks that item: the target's own, or, for a table frame,
 * the text frame holding the table when the pointer is over the selected text there.
 * CouldAcceptTypes refuses anything without the package flavor and sets a cursor by whether the
 * chosen item is a table frame. ProcessDragDropCommand then applies the package through the
 * styling selection suite when the pointer is over selected cells or text, and otherwise through
 * the styling engine on the item. Over a target without IQvGildensTarget, holding Alt accepts the
 * drag, and the drop places the panel's selected items at the pointer.
 */
#include "CDragDropTargetFlavorHelper.h"
#include "DataObjectIterator.h"
#include "GildensUIID.h"
#include "ICursorMgr.h"
#include "IDataBase.h"
#include "IDataExchangeHandler.h"
#include "IDocument.h"
#include "IDragDropController.h"
#include "IDragDropTarget.h"
#include "IKeyboardState.h"
#include "ILibrary.h"
#include "ILibrarySource.h"
#include "IQvGildensTarget.h"
#include "IQvPanelUIUtils.h"
#include "IQvStylingSelectionSuite.h"
#include "IQvStylingUtils.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ITableFrame.h"
#include "ITextFrameUtils.h"
#include "IViewUtils.h"
#include "IControlView.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "KeptSequenceError.h"
#include "LibraryFlavorData.h"
#include "PersistUtils.h"
#include "TextRange.h"

namespace {

/// The drag cursors of this plug-in: over a table frame, and over anything else.
constexpr int32 kTableFrameCursorID = 1002;
// Cursor resource IDs in this plug-in's resources; CouldAcceptTypes picks one for each drag
// position.
constexpr int32 kItemCursorID = 1001;

bool16 IsTableFrame(const UIDRef& item)
{
    // An item counts as a table frame when it carries ITableFrame.
    InterfacePtr<IPMUnknown> frame(item, PMIID(IID_ITABLEFRAME));
    return frame ? kTrue : kFalse;
}

IQvStylingSelectionSuite* QuerySuite()
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    // The caller owns the returned reference; the result is null when there is no selection
    // utility or suite.
    return selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr;
}

/// The view that shows the selection, when it shows the item's document (one reference), else null.
/// Headless, the selection is the front view's and the pasteboard is the drag's coordinate space.
IControlView* QuerySelectionViewOf(const UIDRef& item)
{
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    InterfacePtr<IDocument> shown(views ? views->QueryFrontLayoutDocument() : nullptr);
    IDataBase* db = item.GetDataBase();
    // The item's document is the root object of its database.
    InterfacePtr<IDocument> own(db ? static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), PMIID(IID_IDOCUMENT)))
                                   : nullptr);
    // Point tests against the selection apply only when the front layout shows the item's own
    // document; in any other case null stops them.
    if (!shown || shown.get() != own.get())
        return nullptr;
    return views->QueryFrontView();
}

/// Whether the drag point lies in the selected text of the text frame of the item; reports whether a text
/// selection exists and its range.
bool16 IsOverSelectedText(const UIDRef& item, const IDragDropController* controller, IQvStylingSelectionSuite* suite,
                          bool16& hasTextSelection, RangeData& range)
{
    // Cleared first, so every early return reports no text selection.
    hasTextSelection = kFalse;
    if (!item.GetDataBase() || !item.GetUID().IsValid())
        return kFalse;
    InterfacePtr<IPMUnknown> object(item, PMIID(IID_IPMUNKNOWN));
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    if (!object || !frames || !frames->IsTextFrame(object, 0))
        return kFalse;
    const UID textFrame = frames->GetTextFrameUID(object, 0);
    if (!textFrame.IsValid() || !suite)
        return kFalse;
    // From here on hasTextSelection keeps its value even when a later check returns false; the
    // drop uses it to collapse the selection.
    hasTextSelection = suite->GetTextSelection(range);
    if (!hasTextSelection)
        return kFalse;
    UIDList selected;
    suite->GetSelectedItems(selected);
    // Needs exactly one selected item and at least one selected character: a range from 5 to 5 is
    // an insertion point and fails, while 5 to 6 passes.
    if (selected.Length() != 1 || range.End() - range.Start() < 1)
        return kFalse;
    // The view only serves as a gate: it must exist and show the item's document, while the test
    // itself uses the drag location.
    InterfacePtr<IControlView> view(QuerySelectionViewOf(item));
    if (!view || !controller)
        return kFalse;
    return suite->IsPointInText(UIDRef(item.GetDataBase(), textFrame), controller->GetDragMouseLocation());
}

/// Whether the drag point lies in the selected cells of the table of the frame.
bool16 IsOverSelectedCells(const UIDRef& frame, const IDragDropController* controller, IQvStylingSelectionSuite* suite)
{
    if (!frame.GetDataBase() || !frame.GetUID().IsValid() || !controller || !suite)
        return kFalse;
    UIDList selected;
    suite->GetSelectedItems(selected);
    // Only a single selected item is tested against the pointer.
    if (selected.Length() != 1)
        return kFalse;
    InterfacePtr<IControlView> view(QuerySelectionViewOf(frame));
    if (!view)
        return kFalse;
    return suite->IsPointInTable(frame, controller->GetDragMouseLocation());
}

/// The page item that receives the package: the target's, or, for a table frame, the text frame that
/// holds the table when the pointer lies over the selected text there.
UIDRef TargetRef(IQvGildensTarget* target, const IDragDropController* controller)
{
    const UIDRef ref = target->GetTargetRef();
    // Anything but a table frame is used as it is.
    if (!IsTableFrame(ref))
        return ref;
    InterfacePtr<IQvStylingSelectionSuite> suite(QuerySuite());
    if (!suite)
        return ref;
    InterfacePtr<ITableFrame> frame(ref, PMIID(IID_ITABLEFRAME));
    const UIDRef textFrame = frame ? frame->GetTextFrameRef() : UIDRef::gNull;
    // A table frame without a valid text frame stays the target.
    if (!textFrame.GetDataBase() || !textFrame.GetUID().IsValid())
        return ref;
    bool16 hasTextSelection = kFalse;
    RangeData range(0, 0);
    // The range and flag from the text check aren't needed here. Over the selected text, the text
    // frame becomes the target, which then also shows the item cursor rather than the table
    // cursor.
    return IsOverSelectedText(textFrame, controller, suite, hasTextSelection, range) ? textFrame : ref;
}

} // namespace

/// The drop helper of page items for dragged packages: styles the item under the pointer (or the selected
/// cells or text under it); with Alt over an item that takes no package, places the packages there.
class DDTargetFlavorHelper : public CDragDropTargetFlavorHelper
{
public:
    explicit DDTargetFlavorHelper(IPMUnknown* boss) : CDragDropTargetFlavorHelper(boss) {}

    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                              const IDragDropSource* source,
                                              const IDragDropController* controller) const override;
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::DropType type) override;

private:
    static DragDrop::TargetResponse Accept()
    {
        DragDrop::TargetResponse r;
        // Accepts one object with flavor 0 in the exchange; every acceptance in this class uses
        // this response.
        r.fExchange.fCanDo = 1;
        r.fExchange.fFlavor = 0;
        r.fExchange.fObjectCount = 1;
        r.fAccept = 1;
        return r;
    }
};

DragDrop::TargetResponse DDTargetFlavorHelper::CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                                                const IDragDropSource*,
                                                                const IDragDropController* controller) const
{
    if (!data || !data->FlavorExistsWithPriorityInAllObjects(kGildensFlavor).fCanDo)
        return kWontAcceptTargetResponse;
    InterfacePtr<IQvGildensTarget> receiver(target, PMIID(IID_IQVGILDENSTARGET));
    if (!receiver)
        return IsOptionAltKeyPressed() ? Accept() : kWontAcceptTargetResponse;
    const UIDRef ref = TargetRef(receiver, controller);
    InterfacePtr<ICursorMgr> cursor(GetExecutionContextSession(), PMIID(IID_ICURSORMGR));
    // An invalid target item or a missing cursor manager refuses the drag; setting the cursor is a
    // side effect of the acceptance check.
    if (!ref.GetUID().IsValid() || !cursor)
        return kWontAcceptTargetResponse;
    cursor->SetCursor(RsrcSpec(PMLocaleId(), PluginID(kGildensUIPluginID), kCursorRsrcType,
                               IsTableFrame(ref) ? kTableFrameCursorID : kItemCursorID));
    return Accept();
}

ErrorCode DDTargetFlavorHelper::ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                                       DragDrop::DropType)
{
    InterfacePtr<IDataExchangeHandler> handler(controller ? controller->QuerySourceHandler() : nullptr);
    InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
    InterfacePtr<IPMUnknown> holder(source ? source->QuerySourceLibrary() : nullptr);
    InterfacePtr<ILibrary> library(holder, PMIID(IID_ILIBRARY));
    // A null controller leaves handler, source and library null and ends here, so the controller
    // is non-null in the branches below.
    if (!library)
        return kFailure;
    InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
    if (!panels)
        return kFailure;
    InterfacePtr<IQvGildensTarget> receiver(target, PMIID(IID_IQVGILDENSTARGET));
    if (!receiver) {
        // Alt must still be held at the drop, not only during the drag.
        if (!IsOptionAltKeyPressed())
            return kFailure;
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(selection ? selection->QueryActiveSelection() : nullptr);
        // Clears the active selection before the panel's selected items are placed at the drop
        // point.
        if (manager)
            manager->DeselectAll(nullptr);
        K2Vector<LibraryAssetID> ids;
        panels->GetSelectedItemIDsOfLibrary(library, ids);
        const PMPoint point = controller->GetDragMouseLocation();
        return panels->PlaceAndTagItems(ids, library, &point);
    }

    K2Vector<int32> codes;
    PMString name;
    // Fills codes and name for the library's selected item; only that one item is applied.
    const LibraryAssetID id = panels->GetSelectedItemOfLibrary(library, codes, &name);
    const UIDRef ref = TargetRef(receiver, controller);
    // TargetRef is worked out again at the drop, so the pointer's final position decides between
    // the table frame and its text frame.
    if (!ref.GetUID().IsValid())
        return kFailure;
    InterfacePtr<IQvStylingUtils> styling(UtilsBoss::QueryUtils<IQvStylingUtils>());
    if (!styling)
        return kFailure;
    const UIDList targets(ref);
    const K2Vector<LibraryAssetID> items{id};
    InterfacePtr<IQvStylingSelectionSuite> suite(QuerySuite());
    // The engine tells its outcome in the global error code alone: a failed application is the drop's error.
    return ErrorLeftBy([&] {
        // ref is still a table frame only when TargetRef did not switch to the text frame. In that
        // case, selected cells under the pointer get the package through the suite, and anything
        // else goes to the engine with kTagItems.
        if (IsTableFrame(ref)) {
            if (suite && IsOverSelectedCells(ref, controller, suite))
                suite->ApplyGilden(items, codes, library, targets, name);
            else
                styling->ApplyToLayoutSelection(items, codes, library, targets, name, IQvStylingUtils::kTagItems);
            return;
        }
        UIDList selected;
        if (suite)
            suite->GetSelectedItems(selected);
        if (suite && !selected.IsEmpty()) {
            bool16 hasTextSelection = kFalse;
            RangeData range(0, 0);
            // Over the selected text, the package goes to the selection rather than to the item
            // alone.
            if (IsOverSelectedText(ref, controller, suite, hasTextSelection, range)) {
                suite->ApplyGilden(items, codes, library, selected, name);
                return;
            }
            // Selected text elsewhere is collapsed to an insertion point at its start before the
            // frame-level application; a range from 10 to 25 becomes 10 to 10.
            if (hasTextSelection)
                suite->SelectText(selected.GetRef(0), RangeData(range.Start(), range.Start()));
        }
        styling->ApplyToLayoutSelection(items, codes, library, targets, name, IQvStylingUtils::kTagItems);
    });
}

CREATE_PMINTERFACE(DDTargetFlavorHelper, kDDTargetFlavorHelperImpl);
