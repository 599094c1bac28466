#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

/// The state of a button, radio button or check box. Setting it with notification broadcasts
/// kTrueStateMessage (selected), kFalseStateMessage (unselected) or kMixedStateMessage on the widget's
/// subject with this interface's ID.
/// Selecting a radio button unselects the other radio buttons of its group in the same panel.
class ITriStateControlData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITRISTATECONTROLDATA);

    enum TriState { kUnselected = 0, kMixed = 1, kSelected = 2 };

    virtual TriState GetState() const = 0;
    virtual void SetState(TriState state, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    bool16 IsSelected() const { return GetState() == kSelected; }
};
