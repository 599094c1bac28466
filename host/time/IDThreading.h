#pragma once
#include "PMTypes.h"

/// The host's execution contexts: every thread that calls into the host is one, numbered from 1 in the
/// order of its first call. The main thread domain is the process's main thread. Tests can give the
/// calling thread another number or another answer to IsMainThreadDomain.
namespace IDThreading {

/// The calling execution context's number.
PUBLIC_DECL uint32 CurrentExecutionContextId();
/// Whether the caller runs in the host's main thread domain.
PUBLIC_DECL bool16 IsMainThreadDomain();

/// Gives the calling thread another number (0 returns to the number it was given first).
PUBLIC_DECL void SetCurrentExecutionContextId(uint32 id);
/// Makes the calling thread count (or not) as the main thread domain.
PUBLIC_DECL void SetMainThreadDomain(bool16 isMain);
/// Returns the calling thread to its own answer.
PUBLIC_DECL void ClearMainThreadDomain();

} // namespace IDThreading
