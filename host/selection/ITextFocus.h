#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "UIDRef.h"

class ITextModel;

/// A range of a story that a selection holds: its story and its start and end (end exclusive).
class ITextFocus : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTFOCUS);

    /// The story (one reference), or null when it is gone.
    virtual ITextModel* QueryModel() const = 0;
    virtual UIDRef GetModelRef() const = 0;
    virtual int32 GetStart() const = 0;
    virtual int32 GetEnd() const = 0;
};
