#pragma once
#include "CommandWatcher.h"

namespace testkit {

/// Makes the n-th command of a class (counted from 1, among those processed while the injector lives, at
/// any nesting level) fail with an error, as a command of that class that fails on its own would:
///
///     testkit::FaultInjector fault(ClassID(kPlaceLibraryItemsCmdBoss), 2);          // its body never runs
///     testkit::FaultInjector late(ClassID(kApplyTextAttrCmdBoss), 1, kFailure,
///                                 testkit::FaultInjector::kAfterBody);               // its changes are undone
///
/// The command's state becomes failed, its changes are rolled back, the global error code holds the error
/// and ProcessCommand returns it: what the code under test does next is its own.
class FaultInjector : public CommandWatcher
{
public:
    enum When {
        /// The command fails before its body runs.
        kInsteadOfBody,
        /// The body runs, then the command fails: what it changed is rolled back. A body that fails on its
        /// own leaves nothing to inject (Fired stays false).
        kAfterBody,
    };

    FaultInjector(ClassID cls, int32 nth, ErrorCode error = kFailure, When when = kInsteadOfBody);
    ~FaultInjector() override;
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    /// Commands of the class seen so far.
    int32 Seen() const { return fSeen; }
    /// Whether the fault has been injected.
    bool Fired() const { return fFired; }

    ErrorCode WillDo(ICommand* cmd, int32 depth) override;
    ErrorCode DidDo(ICommand* cmd) override;
    void Processed(ICommand* cmd, ErrorCode result) override;

private:
    bool IsOfClass(const ICommand* cmd) const;

    const ClassID fClass;
    const int32 fNth;
    const ErrorCode fError;
    const When fWhen;
    int32 fSeen = 0;
    bool fFired = false;
    const ICommand* fArmed = nullptr; // the command to fail after its body
};

} // namespace testkit
