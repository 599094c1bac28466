#pragma once
#include "PMString.h"
#include "UIIDs.h"

/// The context in which shortcuts are looked up (on the front view): a name such as "Layout".
class IShortcutContext : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISHORTCUTCONTEXT);

    virtual PMString GetContextName() const = 0;
};
