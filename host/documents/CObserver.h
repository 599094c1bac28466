#pragma once
#include "CPMUnknown.h"
#include "IObserver.h"

/// Base of observer implementations: attaches nothing and ignores every change. The interface ID is the
/// one the observer is bound under on its boss, which it attaches with.
class PUBLIC_DECL CObserver : public CPMUnknown<IObserver>
{
public:
    explicit CObserver(IPMUnknown* boss, PMIID observerIID = PMIID(IID_IOBSERVER));
    ~CObserver() override;

    void AutoAttach() override;
    void AutoDetach() override;
    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override;

    PMIID GetObserverIID() const { return fObserverIID; }

private:
    PMIID fObserverIID;
};
