#pragma once
#include "TextIDs.h"
#include "UIDRef.h"

/// The thread owners of a story: the story itself, then its tables in text order.
class ITextThreadHierarchy : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTTHREADHIERARCHY);

    /// The owner after the given one (start with the story's UID); kInvalidUID after the last.
    virtual UID GetNextOwner(UID current) const = 0;
    virtual int32 CountTables() const = 0;
    virtual UID GetNthTable(int32 n) const = 0;
};
