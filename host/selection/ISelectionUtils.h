#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"

class IFrontSelectionSuite;
class ISelectionManager;

/// The host's selection utilities (on the utilities boss).
class ISelectionUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISELECTIONUTILS);

    /// The selection manager of the active context (one reference), or null while no host runs.
    virtual ISelectionManager* QueryActiveSelection() const = 0;
    /// A suite of a selection manager, the active one when none is given (one reference), or null.
    virtual IPMUnknown* QuerySuite(PMIID suite, const ISelectionManager* manager = nullptr) const = 0;

    /// The front-document suite of the active selection (one reference), or null.
    virtual IFrontSelectionSuite* QueryFrontSelectionSuite() const = 0;

    template <class Suite>
    Suite* QuerySuite(const ISelectionManager* manager = nullptr) const
    {
        return static_cast<Suite*>(QuerySuite(PMIID(Suite::kDefaultIID), manager));
    }
};
