/*
 * Locates the session's library panels and reads their selections for the styling engine.
 * PanelList finds panels by walking the panel manager's library widget-ID range in ascending
 * order. ItemList finds each panel's item list by one of three look-ups, and selected rows become
 * item records, then IDs, names and attribute codes. The public methods resolve a panel from a
 * widget, a window, a library or visibility. They then report the selection, or reapply or place
 * the selected packages through the styling engine. Interfaces returned by Query and Get...View
 * methods carry a reference the caller releases; helpers marked borrowed do not.
 */
#include "AutoSelectAlerts.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "IActiveContext.h"
#include "IApplication.h"
#include "IControlView.h"
#include "IGeometryUtils.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryItemName.h"
#include "ILibraryItemRow.h"
#include "ILibraryItems.h"
#include "ILibrarySuite.h"
#include "ILibraryView.h"
#include "IListSelection.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "IQvPanelUIUtils.h"
#include "IQvStylingUtils.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "IWidgetParent.h"
#include "IWindowUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "KeptSequenceError.h"
#include "PersistUtils.h"
#include "UIDList.h"

#include <stdexcept>
#include <string>

namespace {

// Deep enough that FindWidget searches a panel's whole widget tree.
constexpr int32 kFindDepth = 9999;

// Both ends of the library panel range are included.
bool IsLibraryPanelID(WidgetID id)
{
    return id.Get() >= kFirstLibraryPanelWidgetID.Get() && id.Get() <= kLastLibraryPanelWidgetID.Get();
}

/// The application's panel manager; throws the texts the look-ups report.
InterfacePtr<IPanelMgr> QueryPanelManagerOrThrow()
{
    // The messages thrown here are caught in PanelList; GetLibraryPanelRefInWindow lets them reach
    // its caller.
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session, PMIID(IID_IAPPLICATION));
    if (!app)
        throw std::string("Could not get Application.");
    InterfacePtr<IPanelMgr> panels(app->QueryPanelManager());
    if (!panels)
        throw std::string("Could not get PanelManager.");
    return panels;
}

/// The library panels in ascending widget-ID order, all or only the visible ones; a failure ends the
/// walk with what was found so far.
UIDList PanelList(bool visibleOnly)
{
    UIDList list;
    try {
        InterfacePtr<IPanelMgr> panels(QueryPanelManagerOrThrow());
        // The list takes the panel manager's database so RefAt can build references from it;
        // without a manager the list stays empty.
        list = UIDList(panels->GetDataBase());
        // Ascending order matters: GetVisibleLibraryPanelRef takes the first entry and
        // GetLibraryPanelRefOfLibrary the first match.
        for (uint32 id = kFirstLibraryPanelWidgetID.Get(); id <= kLastLibraryPanelWidgetID.Get(); ++id) {
            if (!panels->IsPanelWithWidgetIDOpen(WidgetID(id)))
                continue;
            IControlView* view = panels->GetPanelFromWidgetID(WidgetID(id));
            if (!view || (visibleOnly && !view->IsVisible()))
                continue;
            // Only panels with a library view are listed, and a panel whose UID is invalid is left
            // out too.
            InterfacePtr<IPMUnknown> shows(view, PMIID(IID_ILIBRARYVIEW));
            const UID uid = ::GetUID(view);
            if (shows && uid != kInvalidUID)
                list.Append(uid);
        }
    } catch (...) {
    }
    return list;
}

UIDRef RefAt(const UIDList& list, int32 index) { return UIDRef(list.GetDataBase(), list[index]); }

/// The library a panel shows (borrowed), or null.
ILibrary* LibraryOf(const UIDRef& panel)
{
    InterfacePtr<ILibraryView> view(panel, PMIID(IID_ILIBRARYVIEW));
    return view ? view->GetLibrary() : nullptr;
}


/// How an operation finds the item list of a panel.
enum class ListLookup {
    kCount,         ///< 0x8638 also when 0x860C is missing, found in the panel
    kInPanel,       ///< 0x8638 found in the panel
    kInListsParent, ///< 0x8638 found in the nearest parent of 0x860C with panel data
};

/// The item list of a panel (borrowed), or null.
IControlView* ItemList(const UIDRef& panelRef, ListLookup how)
{
    InterfacePtr<IPanelControlData> panel(panelRef, PMIID(IID_IPANELCONTROLDATA));
    if (!panel)
        return nullptr;
    // A visible item list is returned as is. With no item list, only kCount falls back to the
    // panel's thumbnail list. With a hidden item list, kInListsParent looks for the thumbnail list
    // below the item list's nearest parent with panel data; the other two look in the whole panel.
    IControlView* list = panel->FindWidget(kLibraryItemListWidgetID, kFindDepth);
    if (list && list->IsVisible())
        return list;
    if (!list)
        return how == ListLookup::kCount ? panel->FindWidget(kLibraryThumbnailListWidgetID, kFindDepth) : nullptr;
    if (how == ListLookup::kInListsParent) {
        InterfacePtr<IWidgetParent> up(list, PMIID(IID_IWIDGETPARENT));
        // A missing parent gives null rather than a search of the panel.
        InterfacePtr<IPanelControlData> holder(
            up ? static_cast<IPanelControlData*>(up->QueryParentFor(PMIID(IID_IPANELCONTROLDATA))) : nullptr);
        return holder ? holder->FindWidget(kLibraryThumbnailListWidgetID, kFindDepth) : nullptr;
    }
    return panel->FindWidget(kLibraryThumbnailListWidgetID, kFindDepth);
}

K2Vector<int32> SelectedRows(IControlView* list)
{
    K2Vector<int32> rows;
    // A null list, or a list without selection data, gives no rows.
    InterfacePtr<IListSelection> selection(list, PMIID(IID_ILISTSELECTION));
    if (selection)
        selection->GetSelected(rows);
    return rows;
}

const LibraryItemRecord* RecordOfRow(IControlView* list, int32 index)
{
    InterfacePtr<IPanelControlData> rows(list, PMIID(IID_IPANELCONTROLDATA));
    // A selected row index is used as the index of the row widget among the list's children.
    InterfacePtr<ILibraryItemRow> row(rows ? rows->GetWidget(index) : nullptr, PMIID(IID_ILIBRARYITEMROW));
    return row ? row->GetItemRecord() : nullptr;
}

/// The item object of the one selected row of a panel (one reference), or null.
IPMUnknown* QuerySelectedObject(const UIDRef& panel)
{
    IControlView* list = ItemList(panel, ListLookup::kInPanel);
    const K2Vector<int32> rows = SelectedRows(list);
    // Zero or several selected rows give null: only a single selection names an item.
    if (rows.size() != 1)
        return nullptr;
    const LibraryItemRecord* record = RecordOfRow(list, rows[0]);
    return record ? record->QueryObject() : nullptr;
}

class QvPanelUIUtils : public CPMUnknown<IQvPanelUIUtils>
{
public:
    explicit QvPanelUIUtils(IPMUnknown* boss) : CPMUnknown<IQvPanelUIUtils>(boss) {}
    ~QvPanelUIUtils() override = default;

    UIDRef GetLibraryPanelRef(IPMUnknown* widget) override
    {
        // Without a widget, the first visible library panel stands in.
        if (!widget)
            return GetVisibleLibraryPanelRef();
        // A widget that is itself a library view is its own panel. Otherwise the nearest ancestor
        // with a library view is used, and with none the null reference is returned.
        InterfacePtr<IPMUnknown> own(widget, PMIID(IID_ILIBRARYVIEW));
        if (own)
            return ::GetUIDRef(widget);
        InterfacePtr<IWidgetParent> up(widget, PMIID(IID_IWIDGETPARENT));
        InterfacePtr<IPMUnknown> parent(up ? up->QueryParentFor(PMIID(IID_ILIBRARYVIEW)) : nullptr);
        return parent ? ::GetUIDRef(parent.get()) : UIDRef::gNull;
    }

    UIDRef GetVisibleLibraryPanelRef() override
    {
        const UIDList list = PanelList(true);
        // The first visible library panel in ascending widget-ID order, or the null reference when
        // none is visible.
        return list.Length() > 0 ? RefAt(list, 0) : UIDRef::gNull;
    }

    UIDRef GetLibraryPanelRefInWindow(const uint64& window) override
    {
        // Called only so that a missing application or panel manager throws its message here; the
        // result is not kept.
        QueryPanelManagerOrThrow();
        InterfacePtr<IWindowUtils> windows(UtilsBoss::QueryUtils<IWindowUtils>());
        InterfacePtr<IControlView> view(windows ? windows->QueryViewOfWindow(window, 0, 0) : nullptr);
        InterfacePtr<IPanelControlData> top(view, PMIID(IID_IPANELCONTROLDATA));
        UIDRef found = UIDRef::gNull;
        // Only children and grandchildren of the window's top view are searched, and each visible
        // library panel found overwrites the last, so the last one found wins.
        for (int32 i = 0; top && i < top->Length(); ++i) {
            InterfacePtr<IPanelControlData> child(top->GetWidget(i), PMIID(IID_IPANELCONTROLDATA));
            for (int32 j = 0; child && j < child->Length(); ++j) {
                IControlView* grandchild = child->GetWidget(j);
                if (grandchild && IsLibraryPanelID(grandchild->GetWidgetID()) && grandchild->IsVisible())
                    found = ::GetUIDRef(grandchild);
            }
        }
        return found;
    }

    int32 CountSelectedItems(IPMUnknown* widget) override { return CountIn(GetLibraryPanelRef(widget)); }

    int32 CountSelectedItemsInWindow(const uint64& window) override
    {
        const UIDRef panel = GetLibraryPanelRefInWindow(window);
        // QueryLibraryOfPanel returns an added reference, which the InterfacePtr releases.
        InterfacePtr<ILibrary> library(QueryLibraryOfPanel(panel.GetUID()));
        // -1 when the panel shows no library, so a missing panel differs from a panel with nothing
        // selected (0).
        return library ? CountIn(panel) : -1;
    }

    ILibraryExtension* QuerySelectedPackageData(IPMUnknown* widget) override
    {
        InterfacePtr<IPMUnknown> object(QuerySelectedObject(GetLibraryPanelRef(widget)));
        // The returned interface carries its own reference for the caller; the object's reference
        // is released on return.
        return object ? static_cast<ILibraryExtension*>(object->QueryInterface(PMIID(IID_ILIBRARYEXTENSION))) : nullptr;
    }

    ILibraryExtension* QuerySelectedPackageDataInWindow(const uint64& window) override
    {
        InterfacePtr<IPMUnknown> object(QuerySelectedObject(GetLibraryPanelRefInWindow(window)));
        return object ? static_cast<ILibraryExtension*>(object->QueryInterface(PMIID(IID_ILIBRARYEXTENSION))) : nullptr;
    }

    LibraryAssetID GetSelectedItemOfLibrary(ILibrary* library, K2Vector<int32>& codes, PMString* name) override
    {
        // The name pointer may be null; then only the codes and the ID are filled.
        return SelectedItem(GetLibraryPanelRefOfLibrary(library), ListLookup::kInListsParent, codes, name);
    }

    LibraryAssetID GetSelectedItemOfVisibleLibrary(K2Vector<int32>& codes, PMString& name, UID& panel) override
    {
        const UIDRef visible = GetVisibleLibraryPanelRef();
        // panel is written only when a visible panel exists; otherwise the caller's value stays.
        if (visible.GetUID() != kInvalidUID)
            panel = visible.GetUID();
        InterfacePtr<ILibrary> library(QueryLibraryOfPanel(visible.GetUID()));
        // The panel is looked up again from its library: the first panel in widget-ID order
        // showing that library is read. With no library nothing is found and
        // kInvalidLibraryAssetID results.
        const UID shows = GetLibraryPanelUIDOfLibrary(library.get());
        IDataBase* db = visible.GetDataBase();
        return SelectedItem(UIDRef(db, shows), ListLookup::kInPanel, codes, &name);
    }

    LibraryAssetID GetSelectedItemOfVisiblePanel(void*, K2Vector<int32>& codes, PMString& name, UID& panel) override
    {
        const UIDRef visible = GetVisibleLibraryPanelRef();
        // panel is written even when no panel is visible.
        panel = visible.GetUID();
        return SelectedItem(visible, ListLookup::kInPanel, codes, &name);
    }

    LibraryAssetID GetSelectedItemOfPanel(IPMUnknown* widget, K2Vector<int32>& codes, PMString& name,
                                          UID& panel) override
    {
        const UIDRef holder = GetLibraryPanelRef(widget);
        panel = holder.GetUID();
        return SelectedItem(holder, ListLookup::kInListsParent, codes, &name);
    }

    void ReapplySelectedItem(IPMUnknown* widget) override
    {
        K2Vector<int32> codes;
        PMString name;
        UID panel = kInvalidUID;
        const LibraryAssetID id = GetSelectedItemOfPanel(widget, codes, name, panel);
        Reapply(id, codes, name, panel);
    }

    void ReapplySelectedItemOfVisiblePanel(void* unused) override
    {
        K2Vector<int32> codes;
        PMString name;
        UID panel = kInvalidUID;
        const LibraryAssetID id = GetSelectedItemOfVisiblePanel(unused, codes, name, panel);
        Reapply(id, codes, name, panel);
    }

    UIDRef GetLibraryPanelRefOfLibrary(ILibrary* library) override
    {
        if (!library)
            return UIDRef::gNull;
        const UIDList list = PanelList(false);
        // Libraries are compared by pointer identity; the first panel in widget-ID order showing
        // the library is returned.
        for (int32 i = 0; i < list.Length(); ++i)
            if (LibraryOf(RefAt(list, i)) == library)
                return RefAt(list, i);
        return UIDRef::gNull;
    }

    IControlView* GetNewestLibraryPanelView() override
    {
        const UIDList list = PanelList(false);
        if (list.Length() == 0)
            return nullptr;
        int32 newest = 0;
        // Picks the panel with the largest UID value; the returned view carries a reference the
        // caller releases.
        for (int32 i = 1; i < list.Length(); ++i)
            if (list[i].Get() > list[newest].Get())
                newest = i;
        return static_cast<IControlView*>(RefAt(list, newest).Instantiate(PMIID(IID_ICONTROLVIEW)));
    }

    ILibrary* QueryLibraryOfPanel(UID panel) override
    {
        if (panel == kInvalidUID)
            return nullptr;
        const UIDList list = PanelList(false);
        for (int32 i = 0; i < list.Length(); ++i)
            if (list[i] == panel) {
                ILibrary* library = LibraryOf(RefAt(list, i));
                // LibraryOf returns a borrowed pointer, so a reference is added for the caller,
                // who releases it.
                if (library)
                    library->AddRef();
                return library;
            }
        return nullptr;
    }

    UID GetLibraryPanelUIDOfLibrary(ILibrary* library) override
    {
        return GetLibraryPanelRefOfLibrary(library).GetUID();
    }

    IControlView* GetLibraryPanelViewOfLibrary(ILibrary* library) override
    {
        const UIDRef panel = GetLibraryPanelRefOfLibrary(library);
        // The null reference has no database, so nothing is instantiated when no panel shows the
        // library.
        return panel.GetDataBase() ? static_cast<IControlView*>(panel.Instantiate(PMIID(IID_ICONTROLVIEW))) : nullptr;
    }

    IControlView* GetVisibleLibraryPanelView() override
    {
        const UIDRef panel = GetVisibleLibraryPanelRef();
        return panel.GetDataBase() ? static_cast<IControlView*>(panel.Instantiate(PMIID(IID_ICONTROLVIEW))) : nullptr;
    }

    ErrorCode PlaceAndTagItems(const K2Vector<LibraryAssetID>& items, ILibrary* library, const PMPoint* point) override
    {
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<IQvPanelUIUtils> self(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ILibrarySuite> suite(selection ? selection->QuerySuite<ILibrarySuite>() : nullptr);
        // All four interfaces and a library must be present, else nothing is placed and kFailure
        // is returned.
        if (!engine || !self || !suite || !library)
            return kFailure;
        ISession* session = GetExecutionContextSession();
        InterfacePtr<IActiveContext> context(session, PMIID(IID_IACTIVECONTEXT));
        InterfacePtr<IControlView> view(context, PMIID(IID_ICONTROLVIEW));
        // The placements, tags and moves share one command sequence; if it cannot be started,
        // nothing is placed.
        ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
        if (!sequence)
            return kFailure;
        sequence->SetName(PMString("PlaceItemsKey"));
        InterfacePtr<ILibraryItems> libraryItems(library, PMIID(IID_ILIBRARYITEMS));
        for (LibraryAssetID id : items) {
            // Each item's own copies: they alone are tagged with its name and moved to the point.
            UIDList placed;
            const ErrorCode error = suite->DoPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, library, placed, view.get());
            if (error != kSuccess) {
                // The failure is stored globally and the loop stops; items placed before it belong
                // to the same sequence.
                ErrorUtils::PMSetGlobalErrorCode(error);
                break;
            }
            InterfacePtr<IPMUnknown> item(libraryItems ? libraryItems->QueryItem(id) : nullptr);
            InterfacePtr<ILibraryItemName> itemName(item, PMIID(IID_ILIBRARYITEMNAME));
            // An item without a name interface is placed but not tagged.
            if (itemName)
                engine->TagItemsWithGilden(placed, library, itemName->GetName());
            // With no point, the copies stay where placed; a failed move stops the loop.
            if (point && MoveCentreTo(placed, *point) != kSuccess)
                break;
        }
        // A failed placement leaves the error set: the host takes the whole sequence back (one user action,
        // one step, whole or not at all), and the error stays for the caller.
        return EndCommandSequenceKeepingError(sequence);
    }

    void GetSelectedItemIDsOfLibrary(ILibrary* library, K2Vector<LibraryAssetID>& items) override
    {
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        // Without the styling utilities nothing is appended; items is added to, never cleared.
        if (engine)
            AppendSelectedIDs(GetLibraryPanelRefOfLibrary(library), items);
    }

    void GetSelectedItemIDs(IPMUnknown* widget, K2Vector<LibraryAssetID>& items, UID& panel) override
    {
        const UIDRef holder = GetLibraryPanelRef(widget);
        // panel keeps the caller's value when no library panel is found.
        if (holder != UIDRef::gNull)
            panel = holder.GetUID();
        AppendSelectedIDs(holder, items);
    }

    bool16 ConfirmAutoSelectBoth() override { return AutoSelectAlerts::ConfirmAutoSelectBoth(); }
    bool16 ConfirmAutoSelect(const PMString& label) override { return AutoSelectAlerts::ConfirmAutoSelect(label); }

private:
    static int32 CountIn(const UIDRef& panel)
    {
        // -1 when the list has no selection data; otherwise the number of selected rows, 0
        // included.
        IControlView* list = ItemList(panel, ListLookup::kCount);
        InterfacePtr<IListSelection> selection(list, PMIID(IID_ILISTSELECTION));
        if (!selection)
            return -1;
        return static_cast<int32>(SelectedRows(list).size());
    }

    static void AppendSelectedIDs(const UIDRef& panel, K2Vector<LibraryAssetID>& items)
    {
        // Rows without an item record are skipped; IDs are appended in the order the selection
        // reports them.
        IControlView* list = ItemList(panel, ListLookup::kInListsParent);
        for (int32 index : SelectedRows(list))
            if (const LibraryItemRecord* record = RecordOfRow(list, index))
                items.push_back(record->GetID());
    }

    static LibraryAssetID SelectedItem(const UIDRef& panel, ListLookup how, K2Vector<int32>& codes, PMString* name)
    {
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        if (!engine)
            return kInvalidLibraryAssetID;
        IControlView* list = ItemList(panel, how);
        const K2Vector<int32> rows = SelectedRows(list);
        if (rows.size() != 1)
            return kInvalidLibraryAssetID;
        const LibraryItemRecord* record = RecordOfRow(list, rows[0]);
        if (!record)
            return kInvalidLibraryAssetID;
        // A record without an object still gives its ID, leaving codes and name as they were.
        InterfacePtr<IPMUnknown> object(record->QueryObject());
        if (!object)
            return record->GetID();
        InterfacePtr<ILibraryItemName> itemName(object, PMIID(IID_ILIBRARYITEMNAME));
        if (itemName && name)
            *name = itemName->GetName();
        InterfacePtr<ILibraryExtension> data(object, PMIID(IID_ILIBRARYEXTENSION));
        if (data)
            codes = data->GetEntries().empty() ? engine->GetDefaultAttributeCodes() : data->GetEnabledCodes();
        return record->GetID();
    }

    void Reapply(LibraryAssetID id, const K2Vector<int32>& codes, const PMString& name, UID panel)
    {
        InterfacePtr<ILibrary> library(QueryLibraryOfPanel(panel));
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        if (library && engine)
            engine->ReapplyGilden(K2Vector<LibraryAssetID>{id}, codes, library.get(), name);
    }

    /// Moves the placed items so that the centre of their box lies on the point (the headless layout
    /// view's coordinates are the pasteboard's).
    static ErrorCode MoveCentreTo(const UIDList& placed, const PMPoint& point)
    {
        InterfacePtr<IGeometryUtils> geometry(UtilsBoss::QueryUtils<IGeometryUtils>());
        // Missing geometry utilities or nothing placed counts as success, with nothing moved.
        if (!geometry || placed.Length() == 0)
            return kSuccess;
        PMRect box;
        bool any = false;
        for (int32 i = 0; i < placed.Length(); ++i) {
            PMRect bounds;
            if (geometry->GetBounds(placed.GetRef(i), &bounds)) {
                // The box is the union of every bounds that could be read; items whose bounds fail
                // are left out of it but still moved.
                box = any ? PMRectUtils::Union(box, bounds) : bounds;
                any = true;
            }
        }
        if (!any)
            return kSuccess;
        const PMPoint centre = PMRectUtils::GetCenter(box);
        PMMatrix move;
        // Example: a box from (0,0) to (100,50) has centre (50,25); for the point (200,100) the
        // items move by (150,75).
        move.Translate(point.x - centre.x, point.y - centre.y);
        return geometry->TransformItems(placed, move, IGeometryUtils::kAsCommand);
    }
};

} // namespace

CREATE_PMINTERFACE(QvPanelUIUtils, kQvPanelUIUtilsImpl);
