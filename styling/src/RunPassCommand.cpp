/*
 * Builds and runs an item's pass-style command: QueryOwnPassCommand asks the item's own factory
 * for one, and RunPassCommand fills it from a PassOrder and processes it, reporting through lack
 * which required part was absent.
 */
#include "RunPassCommand.h"

#include "CmdUtils.h"
#include "IBoolData.h"
#include "IGridAreaData.h"
#include "IQvCreateCmd2PassStyle.h"
#include "IQvStylingIntDataList.h"
#include "IUIDData.h"
#include "InterfacePtr.h"

ICommand* QueryOwnPassCommand(const UIDRef& item)
{
    InterfacePtr<IQvCreateCmd2PassStyle> factory(item, PMIID(IID_IQVCREATECMD2PASSSTYLE));
    return factory ? factory->CreatePassStyleCmd(item) : nullptr;
}

ErrorCode RunPassCommand(ICommand* made, const PassOrder& order, PassCommandLack* lack)
{
    InterfacePtr<ICommand> cmd(made);
    InterfacePtr<IUIDData> source(cmd, PMIID(IID_IUIDDATA));
    InterfacePtr<IQvStylingIntDataList> codes(cmd, PMIID(IID_IQVSTYLINGINTDATALIST));
    // Only the first absent part is reported, checked in the order command, source datum, code
    // list.
    const PassCommandLack missing = !cmd      ? PassCommandLack::kCommand
                                    : !source ? PassCommandLack::kSourceDatum
                                    : !codes  ? PassCommandLack::kCodeList
                                              : PassCommandLack::kNothing;
    if (lack)
        *lack = missing;
    // Under kNothingToPass, a missing command or source datum returns success without running
    // anything, and a missing code list lets the command run without codes. Under other rules each
    // of these is a failure.
    const bool lenient = order.lackRule == PassLackRule::kNothingToPass;
    if (missing == PassCommandLack::kCommand || missing == PassCommandLack::kSourceDatum)
        return lenient ? kSuccess : kFailure;
    if (missing == PassCommandLack::kCodeList && !lenient)
        return kFailure;
    source->Set(order.source);
    if (codes)
        codes->SetCodes(order.codes);
    InterfacePtr<IBoolData> whole(cmd, PMIID(IID_IBOOLDATA));
    // The whole-item flag and the grid area are optional: each is written only when the command
    // carries that datum (and, for the flag, when the order has a value).
    if (whole && order.wholeItem)
        whole->Set(*order.wholeItem);
    if (InterfacePtr<IGridAreaData> area{cmd, PMIID(IID_IGRIDAREADATA)})
        area->Set(order.area);
    cmd->SetItemList(order.targets);
    return CmdUtils::ProcessCommand(cmd);
}
