/*
 * Offers the sort services on the utilities boss. GetCellText reads a cell through the sort
 * engine's story reader. ProcessSortingCmd runs the sorting command on one table and area.
 * IsTableSortable rejects any table whose body has cells spanning several rows. IsAreaSortable
 * rejects any area that cuts through a cell spanning several columns.
 */
#include "ICalcenzaSortUtils.h"

#include "CPMUnknown.h"
#include "CalcenzaSortEngine.h"
#include "CellIterator.h"
#include "CmdUtils.h"
#include "ICalcenzaSortingCmdData.h"
#include "ITableModel.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// The sort utilities on the utilities boss.
class CalcenzaSortUtils : public CPMUnknown<ICalcenzaSortUtils>
{
public:
    explicit CalcenzaSortUtils(IPMUnknown* boss) : CPMUnknown<ICalcenzaSortUtils>(boss) {}

    WideString GetCellText(const IPMUnknown* tableModel, const GridAddress& address) const override
    {
        InterfacePtr<ITableModel> model(tableModel, PMIID(IID_ITABLEMODEL));
        return CalcenzaSortEngine::ReadCellText(model, address);
    }

    // The table goes into the command's item list and the area into its data; the result is the
    // command's error code, or kFailure when the command cannot be made.
    ErrorCode ProcessSortingCmd(const UIDRef& table, const GridArea& area) const override
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(ClassID(kCalcenzaSortingCmdBoss)));
        InterfacePtr<ICalcenzaSortingCmdData> data(command.get(), PMIID(IID_ICALCENZASORTINGCMDDATA));
        if (!command || !data)
            return kFailure;
        command->SetItemList(UIDList(table));
        data->SetArea(area);
        return CmdUtils::ProcessCommand(command);
    }

    bool16 IsTableSortable(const UIDRef& table) const override
    {
        // A table that cannot be reached cannot be sorted.
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        if (!model)
            return kFalse;
        const GridArea body = model->GetBodyArea();
        for (CellIterator it(model, body); !it.AtEnd(); ++it)
            if (model->GetCellSpan(*it).rowSpan > 1)
                return kFalse;
        return kTrue;
    }

    bool16 IsAreaSortable(const UIDRef& table, const GridArea& area) const override
    {
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        if (!model)
            return kFalse;
        // An address outside the table has no anchor within the area, so a walk ends at the table's edge.
        for (int32 r = area.topRow; r < area.bottomRow; ++r) {
            for (int32 c = area.leftCol; c < area.rightCol; ++c) {
                const GridAddress anchor = model->GetCellAnchor(GridAddress(r, c));
                const int32 span = model->GetCellSpan(anchor).colSpan;
                if (anchor.col < area.leftCol || anchor.col + span > area.rightCol)
                    return kFalse;
            }
        }
        return kTrue;
    }
};

CREATE_PMINTERFACE(CalcenzaSortUtils, kCalcenzaSortUtilsImpl);
