#pragma once
#include "Command.h"

/// The common base of the image, graphic-frame and multi-column pass commands: the host's command with
/// Do left to the derived command. It sets no undoability, name or creator: a pass command's undo comes
/// from the host commands its Do processes.
class CPassItemStyleCmd : public Command
{
public:
    explicit CPassItemStyleCmd(IPMUnknown* boss) : Command(boss) {}
    ~CPassItemStyleCmd() override = default;

protected:
    void Do() override = 0;
};
