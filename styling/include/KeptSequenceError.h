#pragma once
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "PMString.h"

/// A command or sequence that ends with the global error code set is rolled back; at top level the host
/// then clears the code, so that nobody would learn of the failure. The plug-ins' own sequences end through
/// these helpers, which set the code again from what the sequence ended with, so that the failure reaches
/// the caller of the operation that began it. Inside a command that contains its sequences' failures, the
/// host sets the code back on purpose and it is left as the host set it.

/// Keeps the error of a command or sequence that just ended in the global error code: one rolled back at
/// top level had it cleared by the host. The error.
inline ErrorCode KeepEndedError(ErrorCode error)
{
    if (error != kSuccess && CmdUtils::GetNestingLevel() == 0)
        ErrorUtils::PMSetGlobalErrorCode(error);
    return error;
}

/// Ends a sequence (and releases it) as CmdUtils::EndCommandSequence does, keeping its error. The error.
inline ErrorCode EndCommandSequenceKeepingError(ICommandSequence* sequence)
{
    return KeepEndedError(CmdUtils::EndCommandSequence(sequence));
}

/// A named command sequence open until End or the end of the object's life, and ended with
/// EndCommandSequenceKeepingError.
class KeptErrorSequence
{
public:
    explicit KeptErrorSequence(const PMString& name) : fSequence(CmdUtils::BeginCommandSequence())
    {
        if (fSequence)
            fSequence->SetName(name);
    }
    ~KeptErrorSequence() { End(); }
    KeptErrorSequence(const KeptErrorSequence&) = delete;
    KeptErrorSequence& operator=(const KeptErrorSequence&) = delete;

    /// The open sequence; null when the host gave none, or once it ended.
    ICommandSequence* GetSequence() const { return fSequence; }
    /// Ends the sequence unless it ended before: its error (kFailure when the host gave none).
    ErrorCode End()
    {
        if (fSequence) {
            ICommandSequence* sequence = fSequence;
            fSequence = nullptr;
            fResult = EndCommandSequenceKeepingError(sequence);
        }
        return fResult;
    }

private:
    ICommandSequence* fSequence;
    ErrorCode fResult = kFailure;
};

/// Runs a user's action that applies or places packages through operations that report their outcome in
/// the global error code alone, and gives that outcome. At top level a code left by an earlier action is
/// cleared first, so that only this action's failure counts.
template <typename Action>
ErrorCode ErrorLeftBy(Action action)
{
    if (CmdUtils::GetNestingLevel() == 0)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    action();
    return ErrorUtils::PMGetGlobalErrorCode();
}
