/*
 * Keeps one library panel for each open object library. The panel manager builds and drops panels
 * lazily: its queries first sync its panels with the library manager, closing panels whose library
 * has closed and opening panels for new libraries. Each panel is an object of the manager's own
 * database and holds an item list and a hidden thumbnail list. It sits in a frame panel inside a
 * window widget that has a counter-made window reference. Item lists rebuild their rows from the
 * panel's library whenever they are read. List selections keep item IDs rather than row indexes,
 * so a selection follows its items across rebuilds.
 */
#include "CPMUnknown.h"
#include "DataBase.h"
#include "Host.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IApplication.h"
#include "IControlView.h"
#include "ILibrary.h"
#include "ILibraryItemRow.h"
#include "ILibraryItems.h"
#include "ILibraryView.h"
#include "IListSelection.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "IWindowUtils.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "ISubject.h"
#include "ObjectModel.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

/// Whether a library is open in the library manager.
bool IsOpen(const ILibrary* library)
{
    // A null library or a missing manager ends the loop at once, giving false. A library counts as
    // open only when the very same pointer is among the manager's libraries.
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    for (int32 i = 0; library && manager && i < manager->CountLibraries(); ++i) {
        InterfacePtr<ILibrary> open(manager->QueryNthLibrary(i));
        if (open.get() == library)
            return true;
    }
    return false;
}

class LibraryView : public CPMUnknown<ILibraryView>
{
public:
    explicit LibraryView(IPMUnknown* boss) : CPMUnknown<ILibraryView>(boss) {}

    // A panel whose library has closed reads as showing no library, even though fLibrary still
    // holds the old pointer.
    ILibrary* GetLibrary() const override { return IsOpen(fLibrary) ? fLibrary : nullptr; }
    void SetLibrary(ILibrary* library) override { fLibrary = library; }

private:
    ILibrary* fLibrary = nullptr; // the library manager owns it; checked as open before use
};

class LibraryItemRow : public CPMUnknown<ILibraryItemRow>
{
public:
    explicit LibraryItemRow(IPMUnknown* boss) : CPMUnknown<ILibraryItemRow>(boss) {}

    const LibraryItemRecord* GetItemRecord() const override { return fRecord.get(); }
    // Replaces any earlier record. GetItemRecord is null until the first SetItem, and its pointer
    // lasts only until the next SetItem or the row's end.
    void SetItem(IPMUnknown* panel, LibraryAssetID id) override { fRecord.reset(new LibraryItemRecord(panel, id)); }

private:
    std::unique_ptr<LibraryItemRecord> fRecord;
};

/// The rows of an item list: one per item of the panel's library, in the library's order, kept in step
/// with the library whenever they are read.
class ItemListRows : public CPMUnknown<IPanelControlData>
{
public:
    explicit ItemListRows(IPMUnknown* boss) : CPMUnknown<IPanelControlData>(boss) {}
    // Releases every row still held and detaches it from this list.
    ~ItemListRows() override { Clear(); }

    int32 Length() const override
    {
        // Every read syncs first. An index or count from one call may therefore name other rows
        // after the library changes.
        Sync();
        return static_cast<int32>(fRows.size());
    }
    IControlView* GetWidget(int32 index) const override
    {
        Sync();
        // An index outside the rows gives null.
        return index >= 0 && index < static_cast<int32>(fRows.size()) ? fRows[size_t(index)].second : nullptr;
    }
    IControlView* FindWidget(WidgetID id, int32) const override
    {
        // The second argument is ignored. Every row carries kLibraryItemRowWidgetID, so asking for
        // that ID returns the first row.
        Sync();
        for (const auto& row : fRows)
            if (row.second->GetWidgetID() == id)
                return row.second;
        return nullptr;
    }
    /// Rows follow the library: widgets cannot be added or taken out by hand.
    void AddWidget(IControlView*, int32) override {}
    void RemoveWidget(int32) override {}
    // Gives -1 for a widget that is not a row, including a row this very call's sync has just
    // dropped.
    int32 GetIndex(const IControlView* widget) const override
    {
        Sync();
        for (size_t i = 0; i < fRows.size(); ++i)
            if (fRows[i].second == widget)
                return static_cast<int32>(i);
        return -1;
    }

private:
    // Const but empties the mutable fRows. SetParent(nullptr) comes before Release so that no row
    // is left pointing back at this list.
    void Clear() const
    {
        for (auto& row : fRows) {
            row.second->SetParent(nullptr);
            row.second->Release();
        }
        fRows.clear();
    }

    void Sync() const
    {
        // The list's panel is the parent of the list's own view. The items of that panel's library
        // give the row order; with no panel, view or library, ids is empty and every row is
        // dropped.
        InterfacePtr<IControlView> self(this, PMIID(IID_ICONTROLVIEW));
        IPMUnknown* panel = self ? self->GetParent() : nullptr;
        InterfacePtr<ILibraryView> view(panel, PMIID(IID_ILIBRARYVIEW));
        InterfacePtr<ILibraryItems> items(view ? view->GetLibrary() : nullptr, PMIID(IID_ILIBRARYITEMS));
        std::vector<LibraryAssetID> ids;
        for (int32 i = 0; items && i < items->CountItems(); ++i)
            ids.push_back(items->GetNthItemID(i));
        std::vector<std::pair<LibraryAssetID, IControlView*>> rows;
        for (LibraryAssetID id : ids) {
            // A row whose item is still in the library is moved, not remade. Erasing it from fRows
            // means each old row is reused at most once. Example: rows A, B, C with the library
            // now C, A, D reuse C and A in that order, make D, and leave B to be released.
            auto it = std::find_if(fRows.begin(), fRows.end(), [id](const auto& r) { return r.first == id; });
            if (it != fRows.end()) {
                rows.push_back(*it);
                fRows.erase(it);
                continue;
            }
            // A new row starts with one reference, owned by fRows until Clear. When creation fails
            // the item is skipped, and it gets no row before a later sync.
            IControlView* row =
                static_cast<IControlView*>(::CreateObject(ClassID(kLibraryItemRowBoss), PMIID(IID_ICONTROLVIEW)));
            if (!row)
                continue;
            row->SetWidgetID(kLibraryItemRowWidgetID);
            // The list boss becomes the row's parent, so upward queries from a row reach this
            // list.
            row->SetParent(Boss());
            InterfacePtr<ILibraryItemRow> item(row, PMIID(IID_ILIBRARYITEMROW));
            if (item)
                item->SetItem(panel, id);
            rows.emplace_back(id, row);
        }
        // After the loop fRows holds only rows whose items left the library.
        Clear(); // rows of items gone from the library
        fRows = std::move(rows);
    }

    // Pairs of item ID and owned row view. The vector is mutable so that const reads can sync.
    mutable std::vector<std::pair<LibraryAssetID, IControlView*>> fRows;
};

/// The selection of an item list, kept as the items of the selected rows so that it follows the rows.
class ListSelection : public CPMUnknown<IListSelection>
{
public:
    explicit ListSelection(IPMUnknown* boss) : CPMUnknown<IListSelection>(boss) {}

    // Appends to the caller's vector, in selection order rather than row order. Items no longer in
    // the list are skipped but stay selected, so they reappear if their item comes back. Each
    // Length or GetWidget call may rebuild the rows.
    void GetSelected(K2Vector<int32>& rows) const override
    {
        InterfacePtr<IPanelControlData> list(this, PMIID(IID_IPANELCONTROLDATA));
        for (LibraryAssetID id : fItems)
            for (int32 i = 0; list && i < list->Length(); ++i)
                if (ItemOf(list->GetWidget(i)) == id) {
                    rows.push_back(i);
                    break;
                }
    }
    void Select(const K2Vector<int32>& rows) override
    {
        // Replaces the whole selection. An out-of-range row, or a row without an item record,
        // yields the invalid ID and is dropped. Example: rows {2, 2, 7} on a three-row list keep
        // only the item of row 2.
        fItems.clear();
        InterfacePtr<IPanelControlData> list(this, PMIID(IID_IPANELCONTROLDATA));
        for (int32 i : rows) {
            const LibraryAssetID id = list ? ItemOf(list->GetWidget(i)) : kInvalidLibraryAssetID;
            if (id != kInvalidLibraryAssetID && std::find(fItems.begin(), fItems.end(), id) == fItems.end())
                fItems.push_back(id);
        }
    }

private:
    static LibraryAssetID ItemOf(IControlView* row)
    {
        InterfacePtr<ILibraryItemRow> item(row, PMIID(IID_ILIBRARYITEMROW));
        const LibraryItemRecord* record = item ? item->GetItemRecord() : nullptr;
        // Invalid for a null widget, a widget without the row interface, or a row not yet given an
        // item.
        return record ? record->GetID() : kInvalidLibraryAssetID;
    }
    std::vector<LibraryAssetID> fItems;
};

class PanelMgr : public CPMUnknown<IPanelMgr>
{
public:
    // The database is owned here. Every public query except GetDataBase syncs panels with the
    // libraries first.
    explicit PanelMgr(IPMUnknown* boss) : CPMUnknown<IPanelMgr>(boss), fDataBase(new DataBase()) {}
    ~PanelMgr() override
    {
        // Closes from the back so that indexes stay valid. The destructor body runs before
        // fDataBase is destroyed, so panels are deleted from a live database.
        while (!fPanels.empty())
            Close(fPanels.size() - 1);
    }

    bool16 IsPanelWithWidgetIDOpen(WidgetID id) override { return Find(id) != nullptr; }
    IControlView* GetPanelFromWidgetID(WidgetID id) override
    {
        Panel* p = Find(id);
        if (!p)
            return nullptr;
        InterfacePtr<IControlView> view(fDataBase.get(), p->uid, PMIID(IID_ICONTROLVIEW));
        return view.get(); // borrowed: the database keeps the panel
    }
    IDataBase* GetDataBase() override { return fDataBase.get(); }
    uint64 GetWindowRef(WidgetID id) override
    {
        Panel* p = Find(id);
        // Window references start above zero, so 0 never names a window.
        return p ? p->windowRef : 0;
    }
    IControlView* GetWindowView(uint64 windowRef) override
    {
        // Syncs first, so the window of a closed library's panel is not found.
        Sync();
        for (const Panel& p : fPanels)
            if (p.windowRef == windowRef)
                return p.window.get();
        return nullptr;
    }

private:
    // library is only compared against the manager's list. window and frame are owned references.
    // uid names the panel object in fDataBase.
    struct Panel
    {
        WidgetID id;
        UID uid;
        ILibrary* library;
        InterfacePtr<IControlView> window;
        InterfacePtr<IControlView> frame;
        uint64 windowRef;
    };

    Panel* Find(WidgetID id)
    {
        Sync();
        for (Panel& p : fPanels)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    /// Closes the panels of closed libraries and opens one for each library that has none.
    void Sync()
    {
        // Goes backwards so that Close's erase does not shift entries still to be visited.
        for (size_t i = fPanels.size(); i-- > 0;)
            if (!IsOpen(fPanels[i].library))
                Close(i);
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        for (int32 i = 0; manager && i < manager->CountLibraries(); ++i) {
            InterfacePtr<ILibrary> library(manager->QueryNthLibrary(i));
            // Libraries are opened in the manager's order, so several new libraries take the free
            // widget IDs in that order.
            if (std::none_of(fPanels.begin(), fPanels.end(), [&](const Panel& p) { return p.library == library.get(); }))
                Open(library.get());
        }
    }

    void Open(ILibrary* library)
    {
        // Takes the lowest widget ID in the library range that no panel uses, so a closed panel's
        // ID is reused. Example: with panels at the first and third IDs, a new panel gets the
        // second. When the range is full the library gets no panel, and each later sync tries
        // again.
        uint32 id = kFirstLibraryPanelWidgetID.Get();
        while (id <= kLastLibraryPanelWidgetID.Get() &&
               std::any_of(fPanels.begin(), fPanels.end(), [id](const Panel& p) { return p.id.Get() == id; }))
            ++id;
        if (id > kLastLibraryPanelWidgetID.Get())
            return;
        const UID uid = fDataBase->NewUID(ClassID(kLibraryPanelBoss));
        InterfacePtr<IControlView> view(fDataBase.get(), uid, PMIID(IID_ICONTROLVIEW));
        InterfacePtr<ILibraryView> shows(view, PMIID(IID_ILIBRARYVIEW));
        InterfacePtr<IPanelControlData> lists(view, PMIID(IID_IPANELCONTROLDATA));
        if (!view || !shows || !lists)
            return;
        view->SetWidgetID(WidgetID(id));
        shows->SetLibrary(library);
        // Item list first, then the thumbnail list, both of the item list class. The thumbnail
        // list starts hidden, and a list that cannot be made is left out.
        for (WidgetID listID : {kLibraryItemListWidgetID, kLibraryThumbnailListWidgetID}) {
            InterfacePtr<IControlView> list(
                static_cast<IControlView*>(::CreateObject(ClassID(kLibraryItemListBoss), PMIID(IID_ICONTROLVIEW))));
            if (!list)
                continue;
            list->SetWidgetID(listID);
            if (listID == kLibraryThumbnailListWidgetID)
                list->Hide();
            lists->AddWidget(list.get());
        }
        // The counter is pre-incremented, so the first reference is 0x5001. References are never
        // reused, even after a panel closes.
        Panel p{WidgetID(id), uid, library, InterfacePtr<IControlView>(), InterfacePtr<IControlView>(), ++fLastWindowRef};
        p.window.reset(static_cast<IControlView*>(::CreateObject(ClassID(kPanelWidgetBoss), PMIID(IID_ICONTROLVIEW))));
        p.frame.reset(static_cast<IControlView*>(::CreateObject(ClassID(kPanelWidgetBoss), PMIID(IID_ICONTROLVIEW))));
        InterfacePtr<IPanelControlData> window(p.window, PMIID(IID_IPANELCONTROLDATA));
        InterfacePtr<IPanelControlData> frame(p.frame, PMIID(IID_IPANELCONTROLDATA));
        // Nests window, then frame, then the panel view. When either widget lacks panel data, the
        // panel is still recorded but not nested.
        if (window && frame) {
            frame->AddWidget(view.get());
            window->AddWidget(p.frame.get());
        }
        fPanels.push_back(std::move(p));
    }

    void Close(size_t index)
    {
        Panel& p = fPanels[index];
        // Empties the frame and the window so that neither still lists the panel when its object
        // is deleted.
        InterfacePtr<IPanelControlData> frame(p.frame, PMIID(IID_IPANELCONTROLDATA));
        while (frame && frame->Length() > 0)
            frame->RemoveWidget(0);
        InterfacePtr<IPanelControlData> window(p.window, PMIID(IID_IPANELCONTROLDATA));
        while (window && window->Length() > 0)
            window->RemoveWidget(0);
        // p refers into fPanels, so the UID is copied before the erase invalidates p.
        const UID uid = p.uid;
        fPanels.erase(fPanels.begin() + static_cast<std::ptrdiff_t>(index));
        fDataBase->DeleteUID(uid);
    }

    std::unique_ptr<DataBase> fDataBase;
    std::vector<Panel> fPanels;
    uint64 fLastWindowRef = 0x5000;
};

class WindowUtils : public CPMUnknown<IWindowUtils>
{
public:
    explicit WindowUtils(IPMUnknown* boss) : CPMUnknown<IWindowUtils>(boss) {}

    IControlView* QueryViewOfWindow(const uint64& windowRef, int32, int32) const override
    {
        // The reserved arguments are ignored.
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IPanelMgr> panels(app ? app->QueryPanelManager() : nullptr);
        IControlView* view = panels ? panels->GetWindowView(windowRef) : nullptr;
        // The manager's window view is borrowed; the added reference gives the caller the one
        // reference the interface promises.
        if (view)
            view->AddRef();
        return view;
    }
};

void RegisterLibraryPanels()
{
    using namespace HostFactories;
    Register<PanelMgr>(kPanelMgrImpl);
    Register<LibraryView>(kLibraryViewImpl);
    Register<ItemListRows>(kItemListRowsImpl);
    Register<ListSelection>(kListSelectionImpl);
    Register<LibraryItemRow>(kLibraryItemRowImpl);
    Register<WindowUtils>(kWindowUtilsImpl);
    const std::pair<uint32, uint32> view{IID_ICONTROLVIEW, kControlViewImpl};
    const std::pair<uint32, uint32> subject{IID_ISUBJECT, kSubjectImpl};
    const std::pair<uint32, uint32> parent{IID_IWIDGETPARENT, kWidgetParentImpl};
    // The library panel uses the generic panel data. The item list boss uses ItemListRows in its
    // place, so its children come from the library rather than from AddWidget.
    DefineClass(kLibraryPanelBoss, "kLibraryPanelBoss",
                {view, parent, subject, {IID_IPANELCONTROLDATA, kPanelControlDataImpl},
                 {IID_ILIBRARYVIEW, kLibraryViewImpl}});
    DefineClass(kLibraryItemListBoss, "kLibraryItemListBoss",
                {view, parent, subject, {IID_IPANELCONTROLDATA, kItemListRowsImpl},
                 {IID_ILISTSELECTION, kListSelectionImpl}});
    DefineClass(kLibraryItemRowBoss, "kLibraryItemRowBoss",
                {view, parent, subject, {IID_ILIBRARYITEMROW, kLibraryItemRowImpl}});
    ObjectModel& om = ObjectModel::Instance();
    // The panel manager joins the session boss, and window utilities join the utilities boss.
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IPANELMGR), ImplementationID(kPanelMgrImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IWINDOWUTILS), ImplementationID(kWindowUtilsImpl));
}

// Adds the hook during static initialization; the flag only keeps the call.
const bool gHooked = HostStartHooks::Add(&RegisterLibraryPanels);

} // namespace

IPMUnknown* LibraryItemRecord::QueryObject() const
{
    // Goes through the panel each time, so the result is null once the panel no longer shows an
    // open library.
    InterfacePtr<ILibraryView> view(fPanel, PMIID(IID_ILIBRARYVIEW));
    InterfacePtr<ILibraryItems> items(view ? view->GetLibrary() : nullptr, PMIID(IID_ILIBRARYITEMS));
    return items ? items->QueryItem(fID) : nullptr;
}
