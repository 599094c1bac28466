#pragma once
#include "DragDropIDs.h"

/// Whether a library's items may be changed now (on the library).
class ILibraryState : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYSTATE);

    /// True while the library is open and its file can be written.
    virtual bool16 CanChangeItems() const = 0;
};
