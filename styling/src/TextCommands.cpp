/*
 * Turns story edits into processed commands. Each public function queries the model's
 * ITextModelCmds, asks it for one command and passes that command to Process, which runs it and
 * then releases it. If the interface or the command is missing, nothing is done and nothing is
 * reported.
 */
#include "TextCommands.h"

#include "CmdUtils.h"
#include "ITextModel.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"

namespace TextCommands {

namespace {

void Process(ICommand* cmd)
{
    if (!cmd)
        return;
    CmdUtils::ProcessCommand(cmd);
    // The command is released right after processing, so callers must not release it again.
    cmd->Release();
}

} // namespace

void ApplyStyle(ITextModel* model, int32 start, int32 length, UID style, ClassID strand, int32 flags)
{
    // Maps each StyleFlags bit to kTrue or kFalse; flags 5, for example, gives kClearConflicting
    // and kKeepCharStyles true and kClearAll false.
    auto has = [flags](int32 flag) { return (flags & flag) != 0 ? kTrue : kFalse; };
    InterfacePtr<ITextModelCmds> cmds(model, PMIID(IID_ITEXTMODELCMDS));
    if (cmds)
        Process(cmds->ApplyStyleCmd(start, length, style, strand, has(kClearConflicting), has(kClearAll),
                                    has(kKeepCharStyles)));
}

void ApplyOverrides(ITextModel* model, int32 start, int32 length, const AttributeBossList& list, ClassID strand)
{
    InterfacePtr<ITextModelCmds> cmds(model, PMIID(IID_ITEXTMODELCMDS));
    if (cmds)
        Process(cmds->ApplyOverridesCmd(start, length, list, strand));
}

void ClearOverrides(ITextModel* model, int32 start, int32 length, const AttributeBossList& list, ClassID strand)
{
    InterfacePtr<ITextModelCmds> cmds(model, PMIID(IID_ITEXTMODELCMDS));
    if (cmds)
        Process(cmds->ClearOverridesCmd(start, length, list, strand));
}

} // namespace TextCommands
