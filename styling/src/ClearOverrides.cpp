#include "ClearOverrides.h"

#include "CQvException.h"
#include "CmdUtils.h"
#include "IRangeData.h"
#include "ITableCommands.h"
#include "ITableModel.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "QvStylingID.h"

namespace {

/// Creates a clear command on the table, gives it the range when it takes one, processes and releases it.
void ProcessClear(uint32 boss, ITableModel* table, const RowRange* range, const char* failure)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(boss)));
    if (!cmd)
        throw CQvException(failure);
    if (range)
        if (InterfacePtr<IRangeData> data{cmd, PMIID(IID_IRANGEDATA)})
            data->Set(range->start, range->count);
    cmd->SetItemList(UIDList(::GetUIDRef(table)));
    if (CmdUtils::ProcessCommand(cmd) != kSuccess)
        throw CQvException(failure);
}

} // namespace

namespace ClearOverrides {

void ClearTableOverrides(ITableModel* table)
{
    ProcessClear(kClearTableOverridesCmdBoss, table, nullptr, "kQvStyling_ClearTableOverridessCmdBoss failed");
}

void ClearRowOverrides(ITableModel* table, int32 first, int32 count)
{
    const RowRange rows(first, count);
    ProcessClear(kClearRowOverridesCmdBoss, table, &rows, "kQvStyling_ClearRowOverridessCmdBoss failed");
}

void ClearColumnOverrides(ITableModel* table, int32 first, int32 count)
{
    const ColRange cols(first, count);
    ProcessClear(kClearColumnOverridesCmdBoss, table, &cols, "kQvStyling_ClearColumnOverridessCmdBoss failed");
}

void ClearCellOverridesInArea(ITableCommands* commands, const GridArea& area)
{
    InterfacePtr<ITableAttrAccessor> accessor(commands, PMIID(IID_ITABLEATTRACCESSOR));
    if (!accessor)
        return; // a table without attributes has no cell overrides to clear
    ClearCellOverridesCallback callback(commands, area);
    accessor->WalkCellOverrides(callback);
}

} // namespace ClearOverrides

int16 ClearCellOverridesCallback::operator()(const GridArea& cellArea, const AttributeBossList* overrides)
{
    if (!overrides)
        return 1;
    const GridArea both = fArea & cellArea;
    if (both.leftCol < both.rightCol && both.topRow < both.bottomRow) {
        const AttributeBossList classes(*overrides); // the list lives in the table that the clear changes
        fCommands->ClearCellOverrides(both, classes);
    }
    return 1;
}
