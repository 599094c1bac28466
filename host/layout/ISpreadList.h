#pragma once
#include "LayoutIDs.h"
#include "UID.h"

/// The spreads of a document, in document order (on the document root, kDocBoss; saved with it).
class ISpreadList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISPREADLIST);

    virtual int32 GetSpreadCount() const = 0;
    /// The spread at an index (kInvalidUID out of range).
    virtual UID GetNthSpreadUID(int32 index) const = 0;
    /// Index of a spread, -1 when it is not listed.
    virtual int32 GetSpreadIndex(UID spread) const = 0;

    /// Host use (commands): lists a spread at the end (PreDirty).
    virtual void AppendSpread(UID spread) = 0;
};
