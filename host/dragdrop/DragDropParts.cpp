/*
 * Implements the host's drag and drop of page items and library items, and registers it when the
 * host starts. A drag source (LayoutDragSource for page items, LibraryListDragSource for a library
 * panel's selected rows) copies what is dragged into a new data-exchange handler and fills in one
 * flavor list per dragged object. DragDropController holds that handler, the source and a
 * DataObjectIterator over those flavors until EndDrag. A drop target lists its flavor helpers; a
 * helper judges the offer through DataObjectIterator and performs the drop through the handler's
 * page-item scrap or library source.
 */
#include "DataObjectIterator.h"
#include "CDragDropTargetFlavorHelper.h"
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "ICursorMgr.h"
#include "IDataExchangeHandler.h"
#include "IDragDropController.h"
#include "IDragDropSource.h"
#include "IDragDropTarget.h"
#include "IDragDropTargetFlavorHelper.h"
#include "IKeyboardState.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "ILibrarySource.h"
#include "ILibraryState.h"
#include "ILibraryItemRow.h"
#include "ILibraryView.h"
#include "IListSelection.h"
#include "IPanelControlData.h"
#include "IDataBase.h"
#include "IItemLockData.h"
#include "IMultiColumnTextFrame.h"
#include "IPageItemScrapData.h"
#include "ITextFrameUtils.h"
#include "ISession.h"
#include "IWidgetParent.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "UIDRef.h"

#include <algorithm>
#include <memory>

// A default-constructed TargetResponse, returned by the library-panel helper whenever it refuses a
// drag.
const DragDrop::TargetResponse kWontAcceptTargetResponse = DragDrop::TargetResponse();

DataObjectIterator::DataObjectIterator(std::vector<std::vector<PMFlavor>> objects) : fObjects(std::move(objects)) {}

// Counts the objects that list the flavor, and keeps as the priority the largest position at which
// any of them lists it (0 is first). For objects [[A, B], [B]] and flavor B, the positions are 1
// and 0, so the count is 2, the priority is 1 and fCanDo is 1. For flavor A the count is 1 of 2,
// so fCanDo is 0.
DragDrop::DataExchangeResponse DataObjectIterator::FlavorExistsWithPriorityInAllObjects(PMFlavor flavor) const
{
    DragDrop::DataExchangeResponse r;
    r.fFlavor = flavor;
    int16 priority = 0;
    for (const auto& object : fObjects) {
        auto it = std::find(object.begin(), object.end(), flavor);
        if (it == object.end())
            continue;
        ++r.fObjectCount;
        priority = std::max<int16>(priority, static_cast<int16>(it - object.begin()));
    }
    // An empty drag has a count of 0, which equals CountObjects() of 0, so only the emptiness test
    // makes it refuse.
    r.fCanDo = !fObjects.empty() && r.fObjectCount == CountObjects() ? 1 : 0;
    r.fPriority = priority;
    return r;
}

// Stops at the first object that lists the flavor. Returns false when nothing is dragged.
bool16 DataObjectIterator::FlavorExistsInAnyObject(PMFlavor flavor) const
{
    for (const auto& object : fObjects)
        if (std::find(object.begin(), object.end(), flavor) != object.end())
            return kTrue;
    return kFalse;
}

// Reads the session's keyboard state. When no IKeyboardState is found, the key counts as up.
bool16 IsOptionAltKeyPressed()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IKeyboardState> keys(session, PMIID(IID_IKEYBOARDSTATE));
    // The && binds before ?:, so the result is kTrue only when the state exists and the bit is
    // set.
    return keys && (keys->GetModifiers() & kOptionAltKey) ? kTrue : kFalse;
}

bool16 IsShiftKeyPressed()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IKeyboardState> keys(session, PMIID(IID_IKEYBOARDSTATE));
    return keys && (keys->GetModifiers() & kShiftKey) ? kTrue : kFalse;
}

namespace {

class KeyboardState : public CPMUnknown<IKeyboardState>
{
public:
    explicit KeyboardState(IPMUnknown* boss) : CPMUnknown<IKeyboardState>(boss) {}
    uint32 GetModifiers() const override { return fModifiers; }
    // Keeps only the three known modifier bits: 0xFF is stored as 0x7.
    void SetModifiers(uint32 modifiers) override { fModifiers = modifiers & (kShiftKey | kCommandControlKey | kOptionAltKey); }

private:
    uint32 fModifiers = 0;
};

class CursorMgr : public CPMUnknown<ICursorMgr>
{
public:
    explicit CursorMgr(IPMUnknown* boss) : CPMUnknown<ICursorMgr>(boss) {}
    // Stores a copy of the spec of its own and counts the change. ResetCursor clears the cursor
    // without counting, so CountCursorChanges counts only SetCursor calls.
    void SetCursor(const RsrcSpec& cursor) override
    {
        fCursor.reset(new RsrcSpec(cursor));
        ++fChanges;
    }
    void ResetCursor() override { fCursor.reset(); }
    // Returns false, leaving the argument untouched, when no cursor is set.
    bool16 GetCursor(RsrcSpec& cursor) const override
    {
        if (!fCursor)
            return kFalse;
        cursor = *fCursor;
        return kTrue;
    }
    int32 CountCursorChanges() const override { return fChanges; }

private:
    std::unique_ptr<RsrcSpec> fCursor;
    int32 fChanges = 0;
};

class PageItemScrapData : public CPMUnknown<IPageItemScrapData>
{
public:
    explicit PageItemScrapData(IPMUnknown* boss) : CPMUnknown<IPageItemScrapData>(boss) {}
    // Returns a new copy that the caller owns and deletes (callers here wrap it in unique_ptr), or
    // null when no items are held. Callers therefore test for null before testing for emptiness.
    UIDList* CreateUIDList() const override { return fItems.IsEmpty() ? nullptr : new UIDList(fItems); }
    void SetItems(const UIDList& items) override { fItems = items; }
    // Replaces the items with a list that has no database either.
    void Clear() override { fItems = UIDList(); }

private:
    UIDList fItems;
};

class LibrarySource : public CPMUnknown<ILibrarySource>
{
public:
    explicit LibrarySource(IPMUnknown* boss) : CPMUnknown<ILibrarySource>(boss) {}
    // Releases the held library reference.
    ~LibrarySource() override { Clear(); }

    K2Vector<LibraryAssetID> GetItemIDs() const override { return fIDs; }
    // Adds a reference for the caller to release. Callers here hold the result in InterfacePtr.
    IPMUnknown* QuerySourceLibrary() const override
    {
        if (fLibrary)
            fLibrary->AddRef();
        return fLibrary;
    }
    // Takes the new reference before Clear releases the old one. Setting the library that is
    // already held therefore never lets its count drop to zero in between.
    void Set(ILibrary* library, const K2Vector<LibraryAssetID>& ids) override
    {
        if (library)
            library->AddRef();
        Clear();
        fLibrary = library;
        fIDs = ids;
    }
    void Clear() override
    {
        if (fLibrary)
            fLibrary->Release();
        fLibrary = nullptr;
        fIDs.clear();
    }

private:
    ILibrary* fLibrary = nullptr;
    K2Vector<LibraryAssetID> fIDs;
};

/// The host's handlers: the data lie in the boss's page-item scrap or library source.
class HostDataExchangeHandler : public CPMUnknown<IDataExchangeHandler>
{
public:
    // One class serves both handler bosses, the page-item scrap and the library scrap. Each method
    // looks up both data interfaces on its own boss and skips whichever one that boss lacks.
    explicit HostDataExchangeHandler(IPMUnknown* boss) : CPMUnknown<IDataExchangeHandler>(boss) {}

    void Clear() override
    {
        InterfacePtr<IPageItemScrapData> scrap(this, PMIID(IID_IPAGEITEMSCRAPDATA));
        if (scrap)
            scrap->Clear();
        InterfacePtr<ILibrarySource> source(this, PMIID(IID_ILIBRARYSOURCE));
        if (source)
            source->Clear();
    }
    void Reset() override { Clear(); }
    // The handler is empty unless the scrap yields a non-empty list or the source holds item IDs.
    // A boss with neither interface is empty.
    bool16 IsEmpty() const override
    {
        InterfacePtr<IPageItemScrapData> scrap(this, PMIID(IID_IPAGEITEMSCRAPDATA));
        if (scrap) {
            std::unique_ptr<UIDList> items(scrap->CreateUIDList());
            if (items && !items->IsEmpty())
                return kFalse;
        }
        InterfacePtr<ILibrarySource> source(this, PMIID(IID_ILIBRARYSOURCE));
        return source && !source->GetItemIDs().empty() ? kFalse : kTrue;
    }
    // Both handler bosses report the page-item flavor, the library one included. A library drag of
    // host items therefore passes the flavor check in
    // LibraryPanelDropHelper::ProcessDragDropCommand.
    PMFlavor GetFlavor() const override { return kPageItemFlavor; }
    PMRect GetDataBounds(IPMUnknown*) const override { return PMRect(); }
    bool16 CanHandleFlavor(PMFlavor flavor) const override { return flavor == GetFlavor(); }
    void AddedToScrap(IPMUnknown*) override {}
    void RemovedFromScrap(IPMUnknown*) override {}
    // Refuses a null handler or one of another flavor. Otherwise it copies each kind of data that
    // both bosses carry, and succeeds even when they share neither kind.
    ErrorCode CopyFrom(IDataExchangeHandler* other) override
    {
        if (!other || other->GetFlavor() != GetFlavor())
            return kFailure;
        InterfacePtr<IPageItemScrapData> from(other, PMIID(IID_IPAGEITEMSCRAPDATA));
        InterfacePtr<IPageItemScrapData> to(this, PMIID(IID_IPAGEITEMSCRAPDATA));
        if (from && to) {
            std::unique_ptr<UIDList> items(from->CreateUIDList());
            // A source without items clears the target instead of leaving the target's old items
            // in place.
            items ? to->SetItems(*items) : to->Clear();
        }
        InterfacePtr<ILibrarySource> src(other, PMIID(IID_ILIBRARYSOURCE));
        InterfacePtr<ILibrarySource> dst(this, PMIID(IID_ILIBRARYSOURCE));
        if (src && dst) {
            // holder owns the reference that QuerySourceLibrary returns, and Set takes a reference
            // of its own, so the destination keeps the library after both local pointers end.
            InterfacePtr<IPMUnknown> holder(src->QuerySourceLibrary());
            InterfacePtr<ILibrary> library(holder, PMIID(IID_ILIBRARY));
            dst->Set(library, src->GetItemIDs());
        }
        return kSuccess;
    }
    ErrorCode ExportData(IPMUnknown*, PMFlavor, IPMUnknown*) override { return kFailure; }
    ErrorCode ImportData(IPMUnknown*, PMFlavor, IPMUnknown*) override { return kFailure; }
    ErrorCode ConvertExternal(IPMUnknown*) override { return kFailure; }
};

class DragDropController : public CPMUnknown<IDragDropController>
{
public:
    explicit DragDropController(IPMUnknown* boss) : CPMUnknown<IDragDropController>(boss) {}
    // Ending any drag still in progress releases the handler and source references the controller
    // holds.
    ~DragDropController() override { EndDrag(); }

    IDataExchangeHandler* QuerySourceHandler() const override
    {
        if (fHandler)
            fHandler->AddRef();
        return fHandler;
    }
    IDragDropSource* QuerySource() const override
    {
        if (fSource)
            fSource->AddRef();
        return fSource;
    }
    // Null while no drag is set. fData is mutable so that this const method can return a non-const
    // pointer to it.
    DataObjectIterator* GetDataObjectIterator() const override { return fHandler ? &fData : nullptr; }
    PMPoint GetDragMouseLocation() const override { return fPoint; }

    // Takes references to the new handler and source before EndDrag releases the old ones, so
    // passing the same objects again keeps them alive. The old handler is told RemovedFromScrap
    // before the new one is told AddedToScrap.
    void SetDrag(IDataExchangeHandler* handler, IDragDropSource* source, const DataObjectIterator& data) override
    {
        if (handler)
            handler->AddRef();
        if (source)
            source->AddRef();
        EndDrag();
        fHandler = handler;
        fSource = source;
        fData = data;
        if (fHandler)
            fHandler->AddedToScrap(fSource);
    }
    void SetDragMouseLocation(const PMPoint& point) override { fPoint = point; }
    // Resets to no handler, no source and an empty iterator. The mouse location is kept.
    void EndDrag() override
    {
        if (fHandler) {
            fHandler->RemovedFromScrap(fSource);
            fHandler->Release();
        }
        if (fSource)
            fSource->Release();
        fHandler = nullptr;
        fSource = nullptr;
        fData = DataObjectIterator();
    }

private:
    IDataExchangeHandler* fHandler = nullptr;
    IDragDropSource* fSource = nullptr;
    mutable DataObjectIterator fData;
    PMPoint fPoint;
};

/// A drag of page items: the items lie in the source's own scrap.
class LayoutDragSource : public CPMUnknown<IDragDropSource>
{
public:
    explicit LayoutDragSource(IPMUnknown* boss) : CPMUnknown<IDragDropSource>(boss) {}

    // True only when the source's own scrap holds at least one item.
    bool16 WillDrag() const override
    {
        InterfacePtr<IPageItemScrapData> own(this, PMIID(IID_IPAGEITEMSCRAPDATA));
        std::unique_ptr<UIDList> items(own ? own->CreateUIDList() : nullptr);
        return items && !items->IsEmpty();
    }
    // Copies the source's own scrap into a new page-item scrap handler and gives one flavor list
    // per item, each holding only kPageItemFlavor: three items give three one-element lists.
    // Returns the handler with one reference for the caller, or null when nothing is dragged or
    // the new handler has no scrap.
    IDataExchangeHandler* MakeDragData(std::vector<std::vector<PMFlavor>>& flavors) const override
    {
        InterfacePtr<IPageItemScrapData> own(this, PMIID(IID_IPAGEITEMSCRAPDATA));
        std::unique_ptr<UIDList> items(own ? own->CreateUIDList() : nullptr);
        if (!items || items->IsEmpty())
            return nullptr;
        InterfacePtr<IDataExchangeHandler> handler(
            CreateObject2<IDataExchangeHandler>(ClassID(kPageItemScrapHandlerBoss)));
        InterfacePtr<IPageItemScrapData> scrap(handler, PMIID(IID_IPAGEITEMSCRAPDATA));
        if (!scrap)
            return nullptr;
        scrap->SetItems(*items);
        flavors.assign(static_cast<size_t>(items->Length()), std::vector<PMFlavor>{kPageItemFlavor});
        // forget hands the reference to the caller instead of releasing it when handler goes out
        // of scope.
        return handler.forget();
    }
};

/// The flavor a library item offers: its own, else its library's.
PMFlavor FlavorOfItem(ILibrary* library, LibraryAssetID id)
{
    // Each step tolerates a missing interface. A missing item or missing item flavor data counts
    // as the page-item flavor, so the item falls back to its library's flavor; a library without
    // flavor data gives the page-item flavor.
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(items ? items->QueryItem(id) : nullptr);
    InterfacePtr<IFlavorData> itemFlavor(item, PMIID(IID_IFLAVORDATA));
    const PMFlavor own = itemFlavor ? itemFlavor->GetFlavor() : kPageItemFlavor;
    if (own != kPageItemFlavor)
        return own;
    InterfacePtr<IFlavorData> libraryFlavor(library, PMIID(IID_IFLAVORDATA));
    return libraryFlavor ? libraryFlavor->GetFlavor() : kPageItemFlavor;
}

/// A new handler of a flavor: a provider of the handler service whose flavor it is, else the host's.
IDataExchangeHandler* CreateLibraryHandler(PMFlavor flavor)
{
    // The page-item flavor always gets the host's library handler. For another flavor, the first
    // provider in service order whose handler reports it wins, and each non-matching handler is
    // released as its InterfacePtr ends. With no match, the host handler is used, and it reports
    // the page-item flavor.
    if (flavor != kPageItemFlavor)
        for (ClassID cls : ObjectModel::Instance().ServiceProviders(ServiceID(kDataExchangeHandlerService))) {
            InterfacePtr<IDataExchangeHandler> handler(CreateObject2<IDataExchangeHandler>(cls));
            if (handler && handler->GetFlavor() == flavor)
                return handler.forget();
        }
    return CreateObject2<IDataExchangeHandler>(ClassID(kLibraryScrapHandlerBoss));
}

/// The library a panel widget belongs to (one reference), or null.
ILibrary* QueryPanelLibrary(const IPMUnknown* widget)
{
    // Looks for the library view on the widget itself first, then through the widget's parents.
    InterfacePtr<ILibraryView> view(widget, PMIID(IID_ILIBRARYVIEW));
    if (!view) {
        InterfacePtr<IWidgetParent> parent(widget, PMIID(IID_IWIDGETPARENT));
        view.reset(parent ? static_cast<ILibraryView*>(parent->QueryParentFor(PMIID(IID_ILIBRARYVIEW))) : nullptr);
    }
    // The library is AddRef'd so that the caller receives one reference of its own to release.
    ILibrary* library = view ? view->GetLibrary() : nullptr;
    if (library)
        library->AddRef();
    return library;
}

/// A drag of the items selected in a library panel.
class LibraryListDragSource : public CPMUnknown<IDragDropSource>
{
public:
    explicit LibraryListDragSource(IPMUnknown* boss) : CPMUnknown<IDragDropSource>(boss) {}

    // Selected is rebuilt on each call, so WillDrag reflects the selection at the moment it is
    // asked.
    bool16 WillDrag() const override { return !Selected().empty(); }
    IDataExchangeHandler* MakeDragData(std::vector<std::vector<PMFlavor>>& flavors) const override
    {
        const K2Vector<LibraryAssetID> ids = Selected();
        InterfacePtr<ILibrary> library(QueryPanelLibrary(this));
        if (ids.empty() || !library)
            return nullptr;
        flavors.clear();
        // One single-flavor list per selected item, in selection order, as FlavorOfItem gives it.
        for (LibraryAssetID id : ids)
            flavors.push_back({FlavorOfItem(library, id)});
        // The handler is chosen by the first item's flavor alone. ids is not empty here, so
        // front() exists.
        InterfacePtr<IDataExchangeHandler> handler(CreateLibraryHandler(flavors.front().front()));
        InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
        if (!source)
            return nullptr;
        // Set takes its own reference to the library, which therefore outlives the local
        // InterfacePtr.
        source->Set(library, ids);
        return handler.forget();
    }

private:
    /// The items of the selected rows, in selection order.
    K2Vector<LibraryAssetID> Selected() const
    {
        K2Vector<LibraryAssetID> ids;
        InterfacePtr<IListSelection> selection(this, PMIID(IID_ILISTSELECTION));
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        K2Vector<int32> selected;
        // Without both a selection and rows, selected stays empty and the loop never touches rows.
        if (selection && rows)
            selection->GetSelected(selected);
        for (int32 index : selected) {
            // Rows without an item record are skipped, so ids can be shorter than the selection.
            InterfacePtr<ILibraryItemRow> row(rows->GetWidget(index), PMIID(IID_ILIBRARYITEMROW));
            const LibraryItemRecord* record = row ? row->GetItemRecord() : nullptr;
            if (record)
                ids.push_back(record->GetID());
        }
        return ids;
    }
};

/// Whether a page item is locked: it carries a lock that is on, or it is a text frame whose story is locked.
bool IsLockedItem(const IPMUnknown* item)
{
    // The item's own lock decides first. Only an item without its own lock on is checked as a text
    // frame.
    InterfacePtr<IItemLockData> own(item, PMIID(IID_IITEMLOCKDATA));
    if (own && own->IsLocked(kTrue))
        return true;
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    if (!frames || !frames->IsTextFrame(item, 0))
        return false;
    // Follows the frame to its multi-column frame and then to that frame's text model. A missing
    // multi-column frame passes kInvalidUID, and the item counts as unlocked whenever no story
    // lock data comes back.
    IDataBase* db = ::GetDataBase(item);
    InterfacePtr<IMultiColumnTextFrame> columns(db, frames->GetTextFrameUID(item, 0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<IItemLockData> story(db, columns ? columns->GetTextModelUID() : kInvalidUID, PMIID(IID_IITEMLOCKDATA));
    return story && story->IsLocked(kTrue);
}

/// Page items take drops through the helpers of the layout drop-helper service, in registration order; a
/// locked item takes none.
class PageItemDropTarget : public CPMUnknown<IDragDropTarget>
{
public:
    explicit PageItemDropTarget(IPMUnknown* boss) : CPMUnknown<IDragDropTarget>(boss) {}

    // A locked item offers no helpers, so no helper can take a drop on it. Otherwise every
    // provider of the layout drop-helper service counts.
    int32 CountFlavorHelpers() const override
    {
        if (IsLockedItem(this))
            return 0;
        return static_cast<int32>(ObjectModel::Instance().ServiceProviders(ServiceID(kLayoutDropHelperService)).size());
    }
    IDragDropTargetFlavorHelper* QueryNthFlavorHelper(int32 index) const override
    {
        // Also checks against CountFlavorHelpers, so a locked item returns null for every index.
        // Each call creates a new helper and hands one reference to the caller.
        const auto providers = ObjectModel::Instance().ServiceProviders(ServiceID(kLayoutDropHelperService));
        if (index >= CountFlavorHelpers() || index < 0 || index >= static_cast<int32>(providers.size()))
            return nullptr;
        return CreateObject2<IDragDropTargetFlavorHelper>(providers[static_cast<size_t>(index)]);
    }
    // True when the dragged source's scrap lists this item's UID, so an item counts as part of its
    // own drag. A source without scrap data is never the source.
    bool16 IsSourceOfDrag(const IDragDropSource* source) const override
    {
        InterfacePtr<IPageItemScrapData> dragged(source, PMIID(IID_IPAGEITEMSCRAPDATA));
        std::unique_ptr<UIDList> items(dragged ? dragged->CreateUIDList() : nullptr);
        return items && items->Contains(::GetUID(this)) ? kTrue : kFalse;
    }
};

/// A library panel's item list takes drops through the panel's helper.
class LibraryListDropTarget : public CPMUnknown<IDragDropTarget>
{
public:
    explicit LibraryListDropTarget(IPMUnknown* boss) : CPMUnknown<IDragDropTarget>(boss) {}

    // Always exactly one helper: whatever kLibraryPanelDropHelperBoss provides, created anew on
    // each query.
    int32 CountFlavorHelpers() const override { return 1; }
    IDragDropTargetFlavorHelper* QueryNthFlavorHelper(int32 index) const override
    {
        return index == 0 ? CreateObject2<IDragDropTargetFlavorHelper>(ClassID(kLibraryPanelDropHelperBoss)) : nullptr;
    }
    bool16 IsSourceOfDrag(const IDragDropSource* source) const override
    {
        // Compares the drag's source with this boss's own IDragDropSource, so a drag that started
        // in this list is its own source.
        InterfacePtr<IDragDropSource> own(this, PMIID(IID_IDRAGDROPSOURCE));
        return source && own.get() == source ? kTrue : kFalse;
    }
};

class LibraryState : public CPMUnknown<ILibraryState>
{
public:
    explicit LibraryState(IPMUnknown* boss) : CPMUnknown<ILibraryState>(boss) {}
    // The library is changeable only when it is not read-only and the library manager's open
    // library for the same file is this very object. Any other library object for that file is
    // refused.
    bool16 CanChangeItems() const override
    {
        InterfacePtr<ILibrary> library(this, PMIID(IID_ILIBRARY));
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        if (!library || !manager || library->IsReadOnly())
            return kFalse;
        InterfacePtr<ILibrary> open(manager->QueryLibraryByFile(library->GetSysFile()));
        return open.get() == library.get() ? kTrue : kFalse;
    }
};

/// The host's helper of library panels: dropped page items become one new item, dragged library items
/// of the page-item flavor are copied in.
class LibraryPanelDropHelper : public CDragDropTargetFlavorHelper
{
public:
    explicit LibraryPanelDropHelper(IPMUnknown* boss) : CDragDropTargetFlavorHelper(boss) {}

    // Reports type 2, where the base reports 1.
    int32 GetHelperType() const override { return 2; }
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                              const IDragDropSource* source,
                                              const IDragDropController* controller) const override
    {
        // Refuses a drag that started in the target itself, so items are not dropped back onto
        // their own list.
        if (!target || !data || !controller || target->IsSourceOfDrag(source))
            return kWontAcceptTargetResponse;
        const DragDrop::DataExchangeResponse offer = data->FlavorExistsWithPriorityInAllObjects(kPageItemFlavor);
        InterfacePtr<ILibrary> library(QueryPanelLibrary(target));
        InterfacePtr<ILibraryState> state(library, PMIID(IID_ILIBRARYSTATE));
        // state comes from the panel's library, so a panel without a library also refuses. So does
        // any drag in which some object lacks the page-item flavor.
        if (!offer.fCanDo || !state || !state->CanChangeItems())
            return kWontAcceptTargetResponse;
        DragDrop::TargetResponse r;
        // The exchange carries the offer's object count and priority as
        // FlavorExistsWithPriorityInAllObjects computed them.
        r.fExchange = offer;
        r.fAccept = 1;
        return r;
    }
    // The page-item scrap comes first: its items become one library item named Untitled, and a
    // scrap that yields no list fails without looking at a library source. Otherwise the dragged
    // library items are transferred from their source library into this one.
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::DropType) override
    {
        InterfacePtr<IDataExchangeHandler> handler(controller ? controller->QuerySourceHandler() : nullptr);
        InterfacePtr<ILibrary> library(QueryPanelLibrary(target));
        InterfacePtr<ILibraryCmdUtils> utils(LibraryUtils::QueryLibraryCmdUtils());
        // Only handlers of the page-item flavor are handled, and the host's library handler is one
        // of them.
        if (!handler || !library || !utils || handler->GetFlavor() != kPageItemFlavor)
            return kFailure;
        InterfacePtr<IPageItemScrapData> scrap(handler, PMIID(IID_IPAGEITEMSCRAPDATA));
        if (scrap) {
            std::unique_ptr<UIDList> items(scrap->CreateUIDList());
            return items ? utils->AddPageItems(*items, library, PMString("Untitled")) : kFailure;
        }
        InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
        InterfacePtr<IPMUnknown> holder(source ? source->QuerySourceLibrary() : nullptr);
        InterfacePtr<ILibrary> from(holder, PMIID(IID_ILIBRARY));
        if (!from)
            return kFailure;
        // source is non-null here, because from can only come from it.
        return utils->TransferItems(source->GetItemIDs(), from, library);
    }
};

// Registers the implementation factories, defines the host's drag-and-drop bosses, and then binds
// implementations into boss classes defined outside this file.
void RegisterDragDrop()
{
    using namespace HostFactories;
    Register<KeyboardState>(kKeyboardStateImpl);
    Register<CursorMgr>(kCursorMgrImpl);
    Register<PageItemScrapData>(kPageItemScrapDataImpl);
    Register<LibrarySource>(kLibrarySourceImpl);
    // The same class is registered under two implementation IDs, one for each handler boss.
    Register<HostDataExchangeHandler>(kPageItemScrapHandlerImpl);
    Register<HostDataExchangeHandler>(kLibraryScrapHandlerImpl);
    Register<DragDropController>(kDragDropControllerImpl);
    Register<LayoutDragSource>(kLayoutDragSourceImpl);
    Register<LibraryListDragSource>(kLibraryListDragSourceImpl);
    Register<PageItemDropTarget>(kPageItemDropTargetImpl);
    Register<LibraryListDropTarget>(kLibraryListDropTargetImpl);
    Register<LibraryState>(kLibraryStateImpl);
    Register<LibraryPanelDropHelper>(kLibraryPanelDropHelperImpl);

    // The controller boss carries only IDragDropController. Each handler boss pairs
    // IDataExchangeHandler with the data interface its methods look up.
    DefineClass(kDragDropControllerBoss, "kDragDropControllerBoss", {{IID_IDRAGDROPCONTROLLER, kDragDropControllerImpl}});
    DefineClass(kPageItemScrapHandlerBoss, "kPageItemScrapHandlerBoss",
                {{IID_IDATAEXCHANGEHANDLER, kPageItemScrapHandlerImpl}, {IID_IPAGEITEMSCRAPDATA, kPageItemScrapDataImpl}});
    DefineClass(kLibraryScrapHandlerBoss, "kLibraryScrapHandlerBoss",
                {{IID_IDATAEXCHANGEHANDLER, kLibraryScrapHandlerImpl}, {IID_ILIBRARYSOURCE, kLibrarySourceImpl}});
    // The layout source carries its own scrap, which WillDrag and MakeDragData read.
    DefineClass(kLayoutDragSourceBoss, "kLayoutDragSourceBoss",
                {{IID_IDRAGDROPSOURCE, kLayoutDragSourceImpl}, {IID_IPAGEITEMSCRAPDATA, kPageItemScrapDataImpl}});
    DefineClass(kLibraryPanelDropHelperBoss, "kLibraryPanelDropHelperBoss",
                {{IID_IDRAGDROPTARGETFLAVORHELPER, kLibraryPanelDropHelperImpl}});

    ObjectModel& om = ObjectModel::Instance();
    // The session gets the keyboard state read by IsOptionAltKeyPressed and IsShiftKeyPressed, and
    // the cursor manager.
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IKEYBOARDSTATE), ImplementationID(kKeyboardStateImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_ICURSORMGR), ImplementationID(kCursorMgrImpl));
    om.AddInterfaceToClass(ClassID(kLibraryBoss), PMIID(IID_ILIBRARYSTATE), ImplementationID(kLibraryStateImpl));
    // Both item lists of a library panel (the list and the thumbnails) start drags and take drops.
    om.AddInterfaceToClass(ClassID(kLibraryItemListBoss), PMIID(IID_IDRAGDROPTARGET),
                           ImplementationID(kLibraryListDropTargetImpl));
    om.AddInterfaceToClass(ClassID(kLibraryItemListBoss), PMIID(IID_IDRAGDROPSOURCE),
                           ImplementationID(kLibraryListDragSourceImpl));
    // Each listed page-item boss becomes a drop target served through the layout drop-helper
    // service.
    for (uint32 cls : {kSplineItemBoss, kGroupItemBoss, kImageItemBoss, kMultiColumnItemBoss, kVectorGraphicItemBoss})
        om.AddInterfaceToClass(ClassID(cls), PMIID(IID_IDRAGDROPTARGET), ImplementationID(kPageItemDropTargetImpl));
}

// Adds RegisterDragDrop to the host start hooks during static initialization. The constant only
// holds the result of Add.
const bool gHooked = HostStartHooks::Add(&RegisterDragDrop);

} // namespace
