/*
 * Keeps the selection of a context. The manager holds one concrete selection boss per kind (table
 * cells, text, page items), made on first use and reused, and fCurrent borrows whichever one is
 * current. Each Select call checks its input first, ends a current selection of another kind,
 * writes the new data onto the boss, then tells the boss's selection extensions through Begin; End
 * clears both the pointer and the boss's data. IntegratorTarget reads fCurrent directly as a
 * friend. SelectionUtils keeps one active manager in a global: it is made lazily while the host
 * runs, told of database closes, and released by the stop hook.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "DataBase.h"
#include "Host.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IGridAreaData.h"
#include "IIntegratorTarget.h"
#include "ILayoutTarget.h"
#include "IPageItemTypeUtils.h"
#include "IRangeData.h"
#include "ISelectionExtension.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITextModel.h"
#include "ITextTarget.h"
#include "IUIDData.h"
#include "LibraryIDs.h"
#include "LibrarySuiteASB.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "SelectionModes.h"
#include "SelectionTargets.h"
#include "IFrontSelectionSuite.h"

#include "CommandIDs.h"
#include "TableIDs.h"

namespace {

/// Tells every selection extension bound on a concrete selection boss.
template <class F>
void TellExtensions(const IPMUnknown* concrete, F call)
{
    // Finds extensions by scanning the boss class's definition for interface IDs carrying
    // kSelectionExtensionIDBit, the IDs SelectionExtensionIID makes. They are told in the
    // definition's order, and a boss of an unknown class tells none.
    const BossObject* boss = BossObject::FromInterface(concrete);
    ClassDefinition def;
    if (!boss || !ObjectModel::Instance().FindClass(boss->GetClass(), def))
        return;
    for (const auto& face : def.interfaces) {
        if (!(face.first.Get() & kSelectionExtensionIDBit))
            continue;
        InterfacePtr<ISelectionExtension> extension(concrete, face.first);
        if (extension)
            call(extension.get());
    }
}

class SelectionManager : public CPMUnknown<ISelectionManager>
{
public:
    explicit SelectionManager(IPMUnknown* boss) : CPMUnknown<ISelectionManager>(boss) {}

    bool16 SelectTableCells(const UIDRef& table, const GridArea& area) override
    {
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        // All checks come before the current selection is touched, so a refused call leaves it as
        // it was.
        if (!model || area.IsEmpty() || !model->GetTotalArea().Contains(area))
            return kFalse;
        IPMUnknown* boss = Concrete(kTableSelectionBoss, fTable);
        if (!boss)
            return kFalse;
        // Switching kinds ends the old selection first. Reselecting the same kind keeps it, so
        // Begin then sends SelectionChanged without SelectionStarted.
        if (fCurrent && fCurrent != boss)
            End();
        InterfacePtr<IUIDData> ref(boss, PMIID(IID_IUIDDATA));
        InterfacePtr<IGridAreaData> cells(boss, PMIID(IID_IGRIDAREADATA));
        ref->Set(table);
        cells->Set(area);
        Begin(boss, PMIID(IID_ITABLETARGET));
        return kTrue;
    }

    bool16 SelectText(const UIDRef& story, const RangeData& range) override
    {
        InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
        // The range may end at TotalLength, so a caret after the last character is accepted.
        if (!model || range.Start() < 0 || range.End() > model->TotalLength())
            return kFalse;
        IPMUnknown* boss = Concrete(kTextSelectionBoss, fText);
        if (!boss)
            return kFalse;
        if (fCurrent && fCurrent != boss)
            End();
        InterfacePtr<IUIDData> ref(boss, PMIID(IID_IUIDDATA));
        InterfacePtr<IRangeData> held(boss, PMIID(IID_IRANGEDATA));
        ref->Set(story);
        held->Set(range.Start(), range.Length());
        // A text selection has a table target only while it lies in a table cell.
        UIDRef table;
        GridAddress anchor;
        BossObject* object = BossObject::FromInterface(boss);
        if (SelectionTargets::FindCellOfRange(story, range, table, anchor))
            object->AddInterface(PMIID(IID_ITABLETARGET), ImplementationID(kTextSelectionTableTargetImpl));
        else
            object->RemoveInterface(PMIID(IID_ITABLETARGET));
        Begin(boss, PMIID(IID_ITEXTTARGET));
        return kTrue;
    }

    bool16 SelectPageItems(const UIDList& items) override
    {
        IDataBase* db = items.GetDataBase();
        InterfacePtr<IPageItemTypeUtils> kinds(UtilsBoss::QueryUtils<IPageItemTypeUtils>());
        if (!db || items.IsEmpty() || !kinds)
            return kFalse;
        UIDList chosen(db);
        // One item that is not a page item refuses the whole list. Duplicates keep their first
        // place, so {a, b, a} becomes {a, b}.
        for (int32 i = 0; i < items.Length(); ++i) {
            if (!kinds->IsPageItem(items.GetRef(i)))
                return kFalse;
            if (chosen.Location(items[i]) < 0)
                chosen.Append(items[i]);
        }
        // The boss is made by asking for ILayoutTarget, since the layout selection class binds no
        // IUIDData.
        IPMUnknown* boss = Concrete(kLayoutSelectionBoss, fLayout, PMIID(IID_ILAYOUTTARGET));
        if (!boss)
            return kFalse;
        if (fCurrent && fCurrent != boss)
            End();
        InterfacePtr<ILayoutTarget> target(boss, PMIID(IID_ILAYOUTTARGET));
        target->SetItemList(chosen);
        Begin(boss, PMIID(IID_ILAYOUTTARGET));
        return kTrue;
    }

    // The caller named in the argument is ignored.
    void DeselectAll(const IPMUnknown*) override
    {
        if (fCurrent)
            End();
    }

    ClassID GetSelectionClass() const override
    {
        const BossObject* boss = BossObject::FromInterface(fCurrent);
        return boss ? boss->GetClass() : kInvalidClass;
    }

    IPMUnknown* QueryConcreteSelection(PMIID iid) const override
    {
        return fCurrent ? fCurrent->QueryInterface(iid) : nullptr;
    }

    // Suites are asked on this manager's own boss, where the abstract parts are bound.
    IPMUnknown* QueryIntegratorSuite(PMIID suite) const override { return QueryInterface(suite); }

    /// Ends the selection when it lies in a database that is going away.
    void Forget(const IDataBase* db)
    {
        // Text and table bosses name their database through IUIDData, and the layout boss through
        // its item list; with no current selection nothing happens.
        if (!fCurrent)
            return;
        InterfacePtr<IUIDData> ref(fCurrent, PMIID(IID_IUIDDATA));
        InterfacePtr<ILayoutTarget> layout(fCurrent, PMIID(IID_ILAYOUTTARGET));
        if ((ref && ref->GetItemDataBase() == db) || (layout && layout->GetItemList().GetDataBase() == db))
            End();
    }

    // Ending here lets extensions hear SelectionEnded and clears the boss data before the slots
    // release the bosses.
    ~SelectionManager() override
    {
        if (fCurrent)
            End();
    }

private:
    /// The concrete boss of a class, made on first use.
    IPMUnknown* Concrete(uint32 cls, InterfacePtr<IPMUnknown>& slot, PMIID face = PMIID(IID_IUIDDATA))
    {
        // The slot owns the boss's reference and fCurrent only borrows it, so the boss stays valid
        // while this manager lives.
        if (!slot)
            slot.reset(CreateObject(ClassID(cls), face));
        return slot.get();
    }

    void Begin(IPMUnknown* boss, PMIID changed)
    {
        // Compared before fCurrent changes, so SelectionStarted goes out only when the boss
        // becomes current, and always before SelectionChanged.
        const bool started = fCurrent != boss;
        fCurrent = boss;
        if (started)
            TellExtensions(boss, [](ISelectionExtension* e) { e->SelectionStarted(); });
        TellExtensions(boss, [changed](ISelectionExtension* e) { e->SelectionChanged(changed); });
    }

    void End()
    {
        IPMUnknown* boss = fCurrent;
        // Cleared before telling, so an extension that asks the manager during SelectionEnded
        // finds nothing selected. The boss stays in its slot for reuse, with its data reset below.
        fCurrent = nullptr;
        TellExtensions(boss, [](ISelectionExtension* e) { e->SelectionEnded(); });
        InterfacePtr<IUIDData> ref(boss, PMIID(IID_IUIDDATA));
        if (ref)
            ref->Set(UIDRef::gNull);
        InterfacePtr<IGridAreaData> cells(boss, PMIID(IID_IGRIDAREADATA));
        if (cells)
            cells->Set(GridArea());
        InterfacePtr<IRangeData> held(boss, PMIID(IID_IRANGEDATA));
        if (held)
            held->Set(0, 0);
        InterfacePtr<ILayoutTarget> layout(boss, PMIID(IID_ILAYOUTTARGET));
        if (layout)
            layout->SetItemList(UIDList());
    }

    InterfacePtr<IPMUnknown> fTable;
    InterfacePtr<IPMUnknown> fText;
    InterfacePtr<IPMUnknown> fLayout;
    IPMUnknown* fCurrent = nullptr;

    friend class IntegratorTarget;
};

class IntegratorTarget : public CPMUnknown<IIntegratorTarget>
{
public:
    explicit IntegratorTarget(IPMUnknown* boss) : CPMUnknown<IIntegratorTarget>(boss) {}

    ConcretePartList* GetTargets(PMIID iid) const override
    {
        // Holds at most one part, since only one concrete selection is current. The caller owns
        // the list, and an interface the boss does not carry leaves it empty.
        auto* list = new ConcretePartList;
        InterfacePtr<ISelectionManager> face(this, PMIID(IID_ISELECTIONMANAGER));
        // The cast relies on the abstract selection class binding SelectionManager as its
        // ISelectionManager; friend access then reads fCurrent directly.
        const auto* manager = static_cast<const SelectionManager*>(face.get());
        if (manager && manager->fCurrent)
            list->Add(manager->fCurrent->QueryInterface(iid));
        return list;
    }
};

/// The selection manager of the active context (one reference), made on first use while the host runs
/// and released when it stops. A plain pointer, so that a host stopped from a static destructor finds it.
ISelectionManager* gActiveManager = nullptr;

class SelectionUtils : public CPMUnknown<ISelectionUtils>
{
public:
    explicit SelectionUtils(IPMUnknown* boss) : CPMUnknown<ISelectionUtils>(boss) {}

    ISelectionManager* QueryActiveSelection() const override
    {
        // The manager is made only while the host runs; the global keeps the creation reference
        // and the caller gets one more.
        if (!gActiveManager && Host::IsRunning())
            gActiveManager = static_cast<ISelectionManager*>(
                CreateObject(ClassID(kAbstractSelectionBoss), PMIID(IID_ISELECTIONMANAGER)));
        if (gActiveManager)
            gActiveManager->AddRef();
        return gActiveManager;
    }

    IPMUnknown* QuerySuite(PMIID suite, const ISelectionManager* manager) const override
    {
        // Holds the active manager only for this call; the returned suite carries its own
        // reference from QueryInterface.
        InterfacePtr<ISelectionManager> active;
        if (!manager) {
            active.reset(QueryActiveSelection());
            manager = active.get();
        }
        return manager ? manager->QueryIntegratorSuite(suite) : nullptr;
    }

    IFrontSelectionSuite* QueryFrontSelectionSuite() const override
    {
        return static_cast<IFrontSelectionSuite*>(QuerySuite(PMIID(IID_IFRONTSELECTIONSUITE), nullptr));
    }
};

// Runs when a database closes; the cast relies on the active manager being made from
// kAbstractSelectionBoss.
void ForgetDataBase(DataBase* db)
{
    if (gActiveManager)
        static_cast<SelectionManager*>(gActiveManager)->Forget(db);
}

void AtHostStart()
{
    using namespace HostFactories;
    // Registers the factories before defining the classes that name their implementations.
    SelectionTargets::RegisterTargets();
    Register<SelectionManager>(kSelectionManagerImpl);
    Register<IntegratorTarget>(kIntegratorTargetImpl);
    Register<SelectionUtils>(kSelectionUtilsImpl);
    RegisterLibrarySuiteASB();
    RegisterSelectionModes();
    DefineClass(kAbstractSelectionBoss, "kAbstractSelectionBoss",
                {{IID_ISELECTIONMANAGER, kSelectionManagerImpl},
                 {IID_IINTEGRATORTARGET, kIntegratorTargetImpl},
                 {IID_ILIBRARYSUITE, kLibrarySuiteASBImpl},
                 {IID_ICELLTEXTSUITE, kCellTextSuiteImpl},
                 {IID_ISELECTTEXTCELL, kSelectTextCellImpl},
                 {IID_IFRONTSELECTIONSUITE, kFrontSelectionSuiteImpl}});
    DefineClass(kTableSelectionBoss, "kTableSelectionBoss",
                {{IID_ITABLETARGET, kTableSelectionTargetImpl},
                 {IID_IUIDDATA, kUIDDataImpl},
                 {IID_IGRIDAREADATA, kGridAreaDataImpl}});
    DefineClass(kTextSelectionBoss, "kTextSelectionBoss",
                {{IID_ITEXTTARGET, kTextSelectionTargetImpl},
                 {IID_ITEXTFOCUS, kTextFocusImpl},
                 {IID_ISELECTIONVIEW, kTextSelectionViewImpl},
                 {IID_ITEXTINTABLEVIEW, kTextInTableViewImpl},
                 {IID_IUIDDATA, kUIDDataImpl},
                 {IID_IRANGEDATA, kRangeDataImpl}});
    DefineClass(kLayoutSelectionBoss, "kLayoutSelectionBoss", {{IID_ILAYOUTTARGET, kLayoutSelectionTargetImpl}});
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ISELECTIONUTILS),
                                                ImplementationID(kSelectionUtilsImpl));
    // Lets a closing database end a selection that still names it.
    DataBase::AddCloseListener(&ForgetDataBase);
}

void AtHostStop()
{
    ISelectionManager* active = gActiveManager;
    // Cleared before the release, so the global never points at a released manager.
    gActiveManager = nullptr;
    if (active)
        active->Release();
}

// Because of &&, the stop hook is added only when adding the start hook returned true.
const bool gHooked = HostStartHooks::Add(&AtHostStart) && Host::AddStopHook(&AtHostStop);

} // namespace
