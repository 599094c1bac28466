#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IControlView;

/// Windows of the user interface (on the utilities boss).
class IWindowUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IWINDOWUTILS);

    /// The view of a window given its 64-bit system reference (one reference), or null.
    virtual IControlView* QueryViewOfWindow(const uint64& windowRef, int32 reserved1, int32 reserved2) const = 0;
};
