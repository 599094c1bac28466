/*
 * Fails the n-th command of one class, as a command watcher registered while the injector lives.
 * WillDo counts matching commands. At the n-th it either returns the error at once, or arms that
 * command so that DidDo returns the error after the body. Processed disarms a command that ends
 * without DidDo firing.
 */
#include "FaultInjector.h"

#include "BossObject.h"

namespace testkit {

FaultInjector::FaultInjector(ClassID cls, int32 nth, ErrorCode error, When when)
    : fClass(cls), fNth(nth), fError(error == kSuccess ? kFailure : error), fWhen(when)
{
    CommandWatchers::Add(this);
}

FaultInjector::~FaultInjector()
{
    CommandWatchers::Remove(this);
}

bool FaultInjector::IsOfClass(const ICommand* cmd) const
{
    const BossObject* boss = BossObject::FromInterface(cmd);
    return boss && boss->GetClass() == fClass;
}

ErrorCode FaultInjector::WillDo(ICommand* cmd, int32)
{
    // Only commands of the class raise the count, and once it has passed fNth it no longer equals
    // it, so at most one command is hit.
    if (!IsOfClass(cmd) || ++fSeen != fNth)
        return kSuccess;
    if (fWhen == kAfterBody) {
        fArmed = cmd;
        return kSuccess;
    }
    fFired = true;
    return fError;
}

ErrorCode FaultInjector::DidDo(ICommand* cmd)
{
    if (!fArmed || cmd != fArmed)
        return kSuccess;
    fArmed = nullptr;
    fFired = true;
    return fError;
}

void FaultInjector::Processed(ICommand* cmd, ErrorCode)
{
    // Disarming here means a finished command cannot be failed later.
    if (cmd == fArmed)
        fArmed = nullptr;
}

} // namespace testkit
