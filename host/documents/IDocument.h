#pragma once
#include "DocumentIDs.h"
#include "PMString.h"
#include "UIDRef.h"

/// A document: the root object of its database.
class IDocument : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDOCUMENT);

    /// The document's workspace (a kDocWorkSpaceBoss in the same database).
    virtual UIDRef GetDocWorkSpace() const = 0;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;

    /// Host use: sets the workspace UID when the document is made.
    virtual void SetDocWorkSpace(UID workspace) = 0;
};
