#pragma once
#include "UIDRef.h"

enum : uint32 { IID_IDOCUMENTSIGNALDATA = 0xE1E };

/// The data of a document signal: the document it is about.
class IDocumentSignalData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDOCUMENTSIGNALDATA);

    /// The document (its database and root UID).
    virtual UIDRef GetDocument() const = 0;
};
