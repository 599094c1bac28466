#pragma once
#include "TableIDs.h"
#include "UIDRef.h"

class ITextModel;

enum : uint32 {
    IID_ITABLEUTILS = 0xB624,
    kTableUtilsImpl = 0x79,
};

/// The host's table look-ups (on the utilities boss).
class ITableUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLEUTILS);

    /// The table whose cell text holds a text index of a story; gNull when none does.
    virtual UIDRef GetTableAt(const ITextModel* model, int32 index) const = 0;
};
