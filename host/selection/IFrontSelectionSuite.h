#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"

/// The current selection against the front document, into which the library suite places (on the
/// abstract-selection boss, ISelectionUtils::QueryFrontSelectionSuite).
class IFrontSelectionSuite : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IFRONTSELECTIONSUITE);

    /// True when nothing is selected or the selection lies in the front document.
    virtual bool16 IsInFrontDocument() const = 0;
    /// Ends a selection that lies in another document than the front one; any other selection stays.
    virtual void LeaveOtherDocument() = 0;
};
