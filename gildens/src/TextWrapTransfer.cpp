/*
 * Copies a source item's text wrap to a list of targets with four host commands, for mode, side,
 * offsets and contour, each built and processed by Step. Pass chains the four commands. A step
 * runs only when the one before it was processed and returned kSuccess. If a step cannot get its
 * command or that command's data interface, it returns kSuccess with ran false, and the chain ends
 * without an error.
 */
#include "TextWrapTransfer.h"

#include "CmdUtils.h"
#include "ITextWrap.h"
#include "InterfacePtr.h"

namespace {

/// Makes the command of a class, lets fill set its data (false: no data), processes it; nullopt-like
/// -1 when the command or its data cannot be had.
template <class Data, class Fill>
ErrorCode Step(uint32 cls, uint32 dataIID, const UIDList& targets, Fill fill, bool* ran)
{
    *ran = false;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
    // With no command of this class, Step reports kSuccess and leaves ran false, so the caller
    // stops the chain without an error.
    if (!cmd)
        return kSuccess;
    cmd->SetItemList(targets);
    {
        InterfacePtr<Data> data(cmd, PMIID(dataIID));
        // A command without the data interface is treated the same way: it is released unprocessed
        // and kSuccess is returned.
        if (!data)
            return kSuccess;
        fill(data.get());
    }
    *ran = true;
    // ran is set before processing, so a failing command still counts as run, and its error code
    // becomes what Pass returns.
    return CmdUtils::ProcessCommand(cmd);
}

} // namespace

namespace TextWrapTransfer {

ErrorCode Pass(const UIDRef& source, const UIDList& targets)
{
    // A source without a text wrap interface passes nothing and reports kSuccess.
    InterfacePtr<ITextWrap> wrap(source, PMIID(IID_ITEXTWRAP));
    if (!wrap)
        return kSuccess;
    bool ran = false;
    ErrorCode result = Step<ITextWrapSettingData>(kSetTextWrapModeCmdBoss, IID_ITEXTWRAPMODEDATA, targets,
                                                  [&](ITextWrapSettingData* d) { d->Set(wrap->GetMode()); }, &ran);
    // Stops at the first failed or skipped step; a skipped step leaves result at kSuccess.
    if (result != kSuccess || !ran)
        return result;
    result = Step<ITextWrapSettingData>(kSetTextWrapSideCmdBoss, IID_ITEXTWRAPSIDEDATA, targets,
                                        [&](ITextWrapSettingData* d) { d->Set(wrap->GetSide()); }, &ran);
    if (result != kSuccess || !ran)
        return result;
    result = Step<ITextWrapOffsetsData>(kSetTextWrapOffsetsCmdBoss, IID_ITEXTWRAPOFFSETSDATA, targets,
                                        [&](ITextWrapOffsetsData* d) {
                                            // Asked by index from the last to the first, as set.
                                            const PMReal v3 = wrap->GetOffset(3, kTrue), v2 = wrap->GetOffset(2, kTrue);
                                            const PMReal v1 = wrap->GetOffset(1, kTrue), v0 = wrap->GetOffset(0, kTrue);
                                            // Set takes the offsets in index order 0 to 3, so each
                                            // target gets the source's offset at the same index.
                                            d->Set(v0, v1, v2, v3);
                                        },
                                        &ran);
    if (result != kSuccess || !ran)
        return result;
    return Step<ITextWrapSettingData>(kSetTextWrapContourCmdBoss, IID_ITEXTWRAPCONTOURDATA, targets,
                                      [&](ITextWrapSettingData* d) { d->Set(wrap->GetContourType()); }, &ran);
}

} // namespace TextWrapTransfer
