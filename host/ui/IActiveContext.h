#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

class IDocument;
class ISelectionManager;

/// What the user works on now: the front document and the selection (on the session, beside the
/// application). Asked for IControlView it gives the view that shows the front document.
class IActiveContext : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IACTIVECONTEXT);

    /// The front document (borrowed), null when no document is open.
    virtual IDocument* GetContextDocument() = 0;
    /// The selection manager of the context (borrowed), null while no host runs.
    virtual ISelectionManager* GetContextSelection() = 0;
};
