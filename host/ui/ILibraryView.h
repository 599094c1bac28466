#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class ILibrary;

/// The library an object-library panel shows (on the panel widget).
class ILibraryView : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYVIEW);

    /// The library (borrowed), null once it is closed.
    virtual ILibrary* GetLibrary() const = 0;
    /// Host use (the panel manager).
    virtual void SetLibrary(ILibrary* library) = 0;
};
