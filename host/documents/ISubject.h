#pragma once
#include "IPMUnknown.h"

class IObserver;

enum : uint32 {
    IID_ISUBJECT = 0x119,
    /// The host's subject implementation (documents, their workspaces and the session workspace carry it).
    kSubjectImpl = 0x48,
};

/// The object whose changes observers follow: observers attach for a protocol under their own interface
/// ID and are told of every change broadcast with that protocol. The subject does not hold its observers
/// alive; an observer detaches before it goes.
class ISubject : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISUBJECT);

    /// Attaches an observer for a protocol; attaching it again with the same two IDs changes nothing.
    virtual void AttachObserver(IObserver* observer, PMIID protocol, PMIID observerIID) = 0;
    virtual void DetachObserver(IObserver* observer, PMIID protocol, PMIID observerIID) = 0;
    virtual bool16 IsAttached(IObserver* observer, PMIID protocol, PMIID observerIID) const = 0;
    /// Tells every observer attached for the protocol, in attachment order.
    virtual void ModelChange(ClassID theChange, PMIID protocol, void* changedBy = nullptr,
                             void* changeData = nullptr) = 0;
    virtual int32 CountObservers() const = 0;
};
