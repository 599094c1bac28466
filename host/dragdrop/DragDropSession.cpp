#include "DragDropSession.h"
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
#include "ILibraryView.h"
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
    Cancel();
    if (fController)
        fController->Release();
}

bool16 DragDropSession::Start(IPMUnknown* source, const PMPoint& point)
{
    Cancel();
    InterfacePtr<IDragDropSource> from(source, PMIID(IID_IDRAGDROPSOURCE));
    if (!fController || !from || !from->WillDrag())
        return kFalse;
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
    InterfacePtr<IDataExchangeHandler> handler(fController ? fController->QuerySourceHandler() : nullptr);
    return handler ? kTrue : kFalse;
}

void DragDropSession::Leave()
{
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
    Leave();
    if (!IsDragging())
        return kWontAcceptTargetResponse;
    fController->SetDragMouseLocation(point);
    InterfacePtr<IDragDropTarget> to(target, PMIID(IID_IDRAGDROPTARGET));
    if (!to)
        return kWontAcceptTargetResponse;
    InterfacePtr<IDragDropSource> source(fController->QuerySource());
    DataObjectIterator* data = fController->GetDataObjectIterator();
    for (int32 i = 0; i < to->CountFlavorHelpers(); ++i) {
        InterfacePtr<IDragDropTargetFlavorHelper> helper(to->QueryNthFlavorHelper(i));
        if (!helper || !helper->HandleCouldAcceptTypes(to, data, source, fController).IsAccepted())
            continue;
        const DragDrop::TargetResponse r = helper->CouldAcceptTypes(to, data, source, fController);
        if (!r.IsAccepted())
            continue;
        helper->DoDragEnter(to);
        helper->DoDragWithin(to, point);
        fHelper = helper.forget();
        fTarget = target;
        fTarget->AddRef();
        return r;
    }
    return kWontAcceptTargetResponse;
}

bool16 DragDropSession::Drop(ErrorCode* error)
{
    if (!fHelper) {
        Cancel();
        return kFalse;
    }
    InterfacePtr<IDragDropTarget> target(fTarget, PMIID(IID_IDRAGDROPTARGET));
    InterfacePtr<IDragDropTargetFlavorHelper> helper(fHelper);
    fHelper = nullptr;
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

IControlView* CreatePanel(ILibrary* library)
{
    InterfacePtr<IControlView> panel(CreateObject2<IControlView>(ClassID(kLibraryPanelWidgetBoss)));
    InterfacePtr<ILibraryView> view(panel, PMIID(IID_ILIBRARYVIEW));
    InterfacePtr<IPanelControlData> widgets(panel, PMIID(IID_IPANELCONTROLDATA));
    InterfacePtr<IControlView> list(CreateObject2<IControlView>(ClassID(kLibraryItemListWidgetBoss)));
    if (!view || !widgets || !list)
        return nullptr;
    view->SetLibrary(library);
    widgets->AddWidget(list);
    return panel.forget();
}

IControlView* GetItemList(IControlView* panel)
{
    InterfacePtr<IPanelControlData> widgets(panel, PMIID(IID_IPANELCONTROLDATA));
    return widgets && widgets->Length() > 0 ? widgets->GetWidget(0) : nullptr;
}

} // namespace LibraryPanels

namespace PageItemHitTest {

namespace {

bool Holds(const PMRect& r, const PMPoint& p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

UID FindIn(IDataBase* db, UID parent, const PMPoint& point)
{
    InterfacePtr<IHierarchy> node(db, parent, PMIID(IID_IHIERARCHY));
    if (!node)
        return kInvalidUID;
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
    if (!root.GetDataBase())
        return UIDRef();
    const UID hit = FindIn(document, root.GetUID(), point);
    return hit.IsValid() ? UIDRef(document, hit) : UIDRef();
}

} // namespace PageItemHitTest
