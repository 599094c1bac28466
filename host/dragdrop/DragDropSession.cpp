/*
 * Drives one drag and drop without a mouse, through a controller the session creates and owns.
 * Start hands the controller a source's drag data and flavors. MoveTo asks a target's flavor
 * helpers in order and keeps the first that accepts, together with the target. Drop has that
 * helper process a move drop. Leave and Cancel release what is held, end the drag and reset the
 * cursor; a new Start, Drop and the destructor all pass through Cancel. Library panel helpers find
 * a library's shown item list and select rows by asset ID, and the hit test walks a document's
 * hierarchy from last child to first.
 */
#include "DragDropSession.h"
#include "TextHitTest.h"
#include "ICursorMgr.h"
#include "IControlView.h"
#include "IDataExchangeHandler.h"
#include "IDragDropController.h"
#include "IDragDropSource.h"
#include "IDragDropTarget.h"
#include "IDragDropTargetFlavorHelper.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IKeyboardState.h"
#include "ILibrary.h"
#include "IApplication.h"
#include "ILibraryItemRow.h"
#include "ILibraryView.h"
#include "IListSelection.h"
#include "IPanelMgr.h"
#include "IPageItemScrapData.h"
#include "IPanelControlData.h"
#include "IDataBase.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "UIDRef.h"

DragDropSession::DragDropSession()
    : fController(CreateObject2<IDragDropController>(ClassID(kDragDropControllerBoss)))
{
}

DragDropSession::~DragDropSession()
{
    // Cancel runs before the controller is released, because Leave and EndDrag still use it.
    Cancel();
    if (fController)
        fController->Release();
}

bool16 DragDropSession::Start(IPMUnknown* source, const PMPoint& point)
{
    // A new drag first ends any drag still under way, releasing its helper and target.
    Cancel();
    InterfacePtr<IDragDropSource> from(source, PMIID(IID_IDRAGDROPSOURCE));
    if (!fController || !from || !from->WillDrag())
        return kFalse;
    // MakeDragData fills this, and the controller receives it wrapped in a DataObjectIterator.
    std::vector<std::vector<PMFlavor>> flavors;
    InterfacePtr<IDataExchangeHandler> handler(from->MakeDragData(flavors));
    if (!handler)
        return kFalse;
    fController->SetDrag(handler, from, DataObjectIterator(flavors));
    fController->SetDragMouseLocation(point);
    return kTrue;
}

bool16 DragDropSession::StartWithPageItems(const UIDList& items, const PMPoint& point)
{
    InterfacePtr<IPageItemScrapData> source(
        CreateObject2<IPageItemScrapData>(ClassID(kLayoutDragSourceBoss)));
    if (!source)
        return kFalse;
    source->SetItems(items);
    return Start(source, point);
}

bool16 DragDropSession::IsDragging() const
{
    // Whether a drag is under way is read from the controller each time, not stored in the
    // session.
    InterfacePtr<IDataExchangeHandler> handler(fController ? fController->QuerySourceHandler() : nullptr);
    return handler ? kTrue : kFalse;
}

void DragDropSession::Leave()
{
    // The helper is told the pointer left before both references are released. When nothing is
    // held, both pointers are null and nothing happens.
    InterfacePtr<IDragDropTarget> target(fTarget, PMIID(IID_IDRAGDROPTARGET));
    if (fHelper) {
        fHelper->DoDragLeave(target);
        fHelper->Release();
    }
    if (fTarget)
        fTarget->Release();
    fHelper = nullptr;
    fTarget = nullptr;
}

DragDrop::TargetResponse DragDropSession::MoveTo(IPMUnknown* target, const PMPoint& point)
{
    // Every move leaves the previous target first, even a move to the same target, which is then
    // entered again.
    Leave();
    if (!IsDragging())
        return kWontAcceptTargetResponse;
    fController->SetDragMouseLocation(point);
    InterfacePtr<IDragDropTarget> to(target, PMIID(IID_IDRAGDROPTARGET));
    if (!to)
        return kWontAcceptTargetResponse;
    InterfacePtr<IDragDropSource> source(fController->QuerySource());
    DataObjectIterator* data = fController->GetDataObjectIterator();
    // Helpers are tried in index order, and the first that passes both checks wins. Its
    // CouldAcceptTypes answer is returned. A null target gives a null `to`, so the session ends up
    // over no target.
    for (int32 i = 0; i < to->CountFlavorHelpers(); ++i) {
        InterfacePtr<IDragDropTargetFlavorHelper> helper(to->QueryNthFlavorHelper(i));
        if (!helper || !helper->HandleCouldAcceptTypes(to, data, source, fController).IsAccepted())
            continue;
        const DragDrop::TargetResponse r = helper->CouldAcceptTypes(to, data, source, fController);
        if (!r.IsAccepted())
            continue;
        helper->DoDragEnter(to);
        helper->DoDragWithin(to, point);
        // forget passes the helper's reference to fHelper. The target gets its own AddRef, so both
        // stay alive until Leave releases them.
        fHelper = helper.forget();
        fTarget = target;
        fTarget->AddRef();
        return r;
    }
    return kWontAcceptTargetResponse;
}

bool16 DragDropSession::Drop(ErrorCode* error)
{
    // With no accepting helper, the drag just ends and nothing is dropped.
    if (!fHelper) {
        Cancel();
        return kFalse;
    }
    InterfacePtr<IDragDropTarget> target(fTarget, PMIID(IID_IDRAGDROPTARGET));
    InterfacePtr<IDragDropTargetFlavorHelper> helper(fHelper);
    // fHelper is cleared before Cancel runs, so Leave neither sends DoDragLeave to the helper that
    // processes the drop nor releases it; the local pointer lets go of it at reset.
    fHelper = nullptr;
    // The drop is always a move drop. Drop returns true even when the helper reports a failure;
    // only error carries that failure.
    const ErrorCode result = helper->ProcessDragDropCommand(target, fController, DragDrop::kMoveDrop);
    if (error)
        *error = result;
    helper.reset();
    Cancel();
    return kTrue;
}

void DragDropSession::Cancel()
{
    Leave();
    if (fController)
        fController->EndDrag();
    // The cursor manager is looked up on the execution context session; without one, the cursor is
    // left as it is.
    InterfacePtr<ICursorMgr> cursor(GetExecutionContextSession(), PMIID(IID_ICURSORMGR));
    if (cursor)
        cursor->ResetCursor(); // the drag's cursors end with it
}

void DragDropSession::SetModifierKeys(uint32 modifiers)
{
    InterfacePtr<IKeyboardState> keys(GetExecutionContextSession(), PMIID(IID_IKEYBOARDSTATE));
    if (keys)
        keys->SetModifiers(modifiers);
}

namespace LibraryPanels {

IControlView* GetItemList(ILibrary* library)
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IPanelMgr> panels(app ? app->QueryPanelManager() : nullptr);
    // Panel widget IDs are scanned over an inclusive range. The loop body never runs when library
    // or the panel manager is null.
    for (uint32 id = kFirstLibraryPanelWidgetID.Get(); library && panels && id <= kLastLibraryPanelWidgetID.Get(); ++id) {
        IControlView* panel = panels->GetPanelFromWidgetID(WidgetID(id));
        InterfacePtr<ILibraryView> view(panel, PMIID(IID_ILIBRARYVIEW));
        if (!view || view->GetLibrary() != library)
            continue;
        InterfacePtr<IPanelControlData> lists(panel, PMIID(IID_IPANELCONTROLDATA));
        IControlView* list = lists ? lists->FindWidget(kLibraryItemListWidgetID, 9999) : nullptr;
        // When the item list is hidden, the thumbnail list is searched for and returned in its
        // place, even if that search finds nothing.
        if (list && !list->IsVisible())
            list = lists->FindWidget(kLibraryThumbnailListWidgetID, 9999);
        return list;
    }
    return nullptr;
}

void SelectItems(ILibrary* library, const K2Vector<LibraryAssetID>& ids)
{
    IControlView* list = GetItemList(library);
    InterfacePtr<IListSelection> selection(list, PMIID(IID_ILISTSELECTION));
    InterfacePtr<IPanelControlData> rows(list, PMIID(IID_IPANELCONTROLDATA));
    if (!selection || !rows)
        return;
    K2Vector<int32> indices;
    // Each ID takes the first row whose record matches it, so indices follow the order of ids. An
    // ID given twice adds its row twice, and an ID with no row adds nothing. The work grows as ids
    // times rows.
    for (LibraryAssetID id : ids)
        for (int32 i = 0; i < rows->Length(); ++i) {
            InterfacePtr<ILibraryItemRow> row(rows->GetWidget(i), PMIID(IID_ILIBRARYITEMROW));
            const LibraryItemRecord* record = row ? row->GetItemRecord() : nullptr;
            if (record && record->GetID() == id) {
                indices.push_back(i);
                break;
            }
        }
    selection->Select(indices);
}

} // namespace LibraryPanels

namespace PageItemHitTest {

namespace {

bool Holds(const PMRect& r, const PMPoint& p)
{
    // Points on the edges count as inside.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

UID FindIn(IDataBase* db, UID parent, const PMPoint& point)
{
    InterfacePtr<IHierarchy> node(db, parent, PMIID(IID_IHIERARCHY));
    if (!node)
        return kInvalidUID;
    // Children are scanned from the last index down. The first whose bounding box holds the point
    // is chosen, and its siblings are not examined. If the descent into it finds nothing deeper,
    // the child itself is returned.
    for (int32 i = node->GetChildCount() - 1; i >= 0; --i) {
        const UID child = node->GetChildUID(i);
        InterfacePtr<IGeometry> geometry(db, child, PMIID(IID_IGEOMETRY));
        if (!geometry || !Holds(geometry->GetRootBoundingBox(), point))
            continue;
        const UID deeper = FindIn(db, child, point);
        return deeper.IsValid() ? deeper : child;
    }
    return kInvalidUID;
}

} // namespace

UIDRef FindPageItemAt(IDataBase* document, const PMPoint& point)
{
    const UIDRef root = PageItemUtils::GetDocumentRoot(document);
    // A root without a database means no document to search, so an empty UIDRef is returned.
    if (!root.GetDataBase())
        return UIDRef();
    const UID hit = FindIn(document, root.GetUID(), point);
    if (!hit.IsValid())
        return UIDRef();
    // A table laid out in a text frame lies above the frame's text.
    const UIDRef table = TextHitTest::FindTableFrameAt(UIDRef(document, hit), point);
    return table.GetDataBase() ? table : UIDRef(document, hit);
}

} // namespace PageItemHitTest
