#pragma once
#include "CommandIDs.h"
#include "PMString.h"

/// An open command sequence: the commands processed until it ends form one undo step (at top level).
class ICommandSequence : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICOMMANDSEQUENCE);

    /// The undo name of the step (the first named command's name when none is set).
    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetName() const = 0;
};
