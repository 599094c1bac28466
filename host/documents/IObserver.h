#pragma once
#include "IPMUnknown.h"

class ISubject;

enum : uint32 { IID_IOBSERVER = 0x11A };

/// Follows the changes of subjects it attaches to.
class IObserver : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBSERVER);

    /// Attaches to the subjects it follows.
    virtual void AutoAttach() = 0;
    virtual void AutoDetach() = 0;
    /// A subject broadcast a change with a protocol the observer attached for.
    virtual void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) = 0;
};
