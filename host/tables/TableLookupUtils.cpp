/*
 * Finds the table that owns a position in a text model. GetTableAt takes the text thread at the
 * index and, if that thread is a table cell thread, returns its table's reference. The host start
 * hook registers the implementation on the utilities boss.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "ITableCellThread.h"
#include "ITableUtils.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

namespace {

class TableLookupUtils : public CPMUnknown<ITableUtils>
{
public:
    explicit TableLookupUtils(IPMUnknown* boss) : CPMUnknown<ITableUtils>(boss) {}

    UIDRef GetTableAt(const ITextModel* model, int32 index) const override
    {
        if (!model)
            return UIDRef::gNull;
        InterfacePtr<ITextThread> thread(model->QueryThreadAt(index));
        // A thread that is not a table cell thread gives no interface, so the result is
        // UIDRef::gNull.
        InterfacePtr<ITableCellThread> cell(thread.get(), PMIID(IID_ITABLECELLTHREAD));
        return cell ? cell->GetTableRef() : UIDRef::gNull;
    }
};

void RegisterTableLookupUtils()
{
    HostFactories::Register<TableLookupUtils>(kTableUtilsImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITABLEUTILS),
                                                ImplementationID(kTableUtilsImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterTableLookupUtils);

} // namespace
