#pragma once
#include "PMString.h"
#include "UIIDs.h"

/// The entries of a list widget.
class IStringListControlData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTRINGLISTCONTROLDATA);

    enum : int32 { kEnd = -1 };

    /// Removes every entry (the list then has no chosen entry).
    virtual void Clear(bool16 invalidate = kTrue, bool16 notifyOfChange = kFalse) = 0;
    /// Inserts an entry before an index, or at the end with kEnd.
    virtual void AddString(const PMString& text, int32 atIndex = kEnd, bool16 invalidate = kTrue,
                           bool16 notifyOfChange = kFalse) = 0;
    virtual int32 Length() const = 0;
    /// The entry at an index (empty outside the list).
    virtual PMString GetString(int32 index) const = 0;
    /// The first entry equal to the text; -1 when none.
    virtual int32 GetIndex(const PMString& text) const = 0;
};
