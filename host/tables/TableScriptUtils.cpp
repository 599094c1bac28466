/*
 * Makes reference-counted script objects for a rectangle of a table's cells, offered through the
 * table script utils interface on the utils boss. CreateCellsScriptObject checks the table and
 * area, then returns a new object holding one reference, which the caller owns. The object answers
 * two interfaces, reports itself gone once its watched table reference is gone, and instantiates
 * the table model afresh on each query. Registration runs at host start through a static hook.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "ITableModel.h"
#include "ITableScriptUtils.h"
#include "InterfacePtr.h"
#include "WatchedUIDRef.h"

#include <atomic>

namespace {

/// A script object for an area of a table's cells. It may outlive the table's document: it is gone then.
class TableCellsScriptObject final : public IScript, public ITableCellScriptTarget
{
public:
    TableCellsScriptObject(const UIDRef& table, const GridArea& area) : fTable(table), fArea(area) {}

    // A reference is added only when the id matches one of the two interfaces; any other id
    // returns null and leaves the count unchanged.
    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        const IPMUnknown* face = nullptr;
        if (iid == PMIID(IID_ISCRIPT))
            face = static_cast<const IScript*>(this);
        else if (iid == PMIID(IID_ITABLECELLSCRIPTTARGET))
            face = static_cast<const ITableCellScriptTarget*>(this);
        if (face)
            AddRef();
        return const_cast<IPMUnknown*>(face);
    }
    void AddRef() const override { fCount.fetch_add(1, std::memory_order_relaxed); }
    void Release() const override
    {
        // fetch_sub returns the previous count, so 1 means this call dropped the last reference.
        if (fCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    ScriptID GetObjectType() const override { return kTableCellsObjectScriptElement; }
    bool16 IsGone() const override { return fTable.IsGone() ? kTrue : kFalse; }
    UIDRef GetTable() const override { return fTable.Get(); }
    ITableModel* QueryTableModel() const override
    {
        return static_cast<ITableModel*>(fTable.Get().Instantiate(PMIID(IID_ITABLEMODEL)));
    }
    GridArea GetGridArea() const override { return fArea; }

private:
    // Private, so the object is deleted only through Release.
    ~TableCellsScriptObject() = default;
    const WatchedUIDRef fTable;
    const GridArea fArea;
    // Starts at 1 for the reference that CreateCellsScriptObject hands to its caller.
    mutable std::atomic<int32> fCount{1};
};

class TableScriptUtils : public CPMUnknown<ITableScriptUtils>
{
public:
    explicit TableScriptUtils(IPMUnknown* boss) : CPMUnknown<ITableScriptUtils>(boss) {}

    IScript* CreateCellsScriptObject(const UIDRef& table, const GridArea& area) const override
    {
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        // Example: with a total area of (0,0,5,4), area (0,0,2,3) passes, while (4,0,6,1) fails
        // because its bottom 6 is past 5.
        if (!model || area.IsEmpty() || !model->GetTotalArea().Contains(area))
            return nullptr;
        return new TableCellsScriptObject(table, area);
    }
};

void RegisterTableScriptUtils()
{
    HostFactories::Register<TableScriptUtils>(kTableScriptUtilsImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITABLESCRIPTUTILS),
                                                ImplementationID(kTableScriptUtilsImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterTableScriptUtils);

} // namespace
