#pragma once
#include "CmdUtils.h"

/// Opens a command sequence and ends it when it goes, also when an exception leaves the scope.
class CommandSequenceGuard
{
public:
    CommandSequenceGuard() : fSequence(CmdUtils::BeginCommandSequence()) {}
    ~CommandSequenceGuard()
    {
        if (fSequence)
            CmdUtils::EndCommandSequence(fSequence);
    }
    CommandSequenceGuard(const CommandSequenceGuard&) = delete;
    CommandSequenceGuard& operator=(const CommandSequenceGuard&) = delete;

private:
    ICommandSequence* fSequence;
};
