#pragma once
#include "CQvException.h"
#include "ErrorUtils.h"

/// Runs the work of a pass command's Do: a failure, thrown as CQvException or left as the global error code
/// by a host command, ends the pass and not the command. What already passed stays, and the global error
/// code is set back to what it was when the pass began.
template <typename Pass>
void RunQuietPass(Pass&& pass)
{
    const ErrorCode atStart = ErrorUtils::PMGetGlobalErrorCode();
    try {
        pass();
    } catch (const CQvException&) {
    }
    ErrorUtils::PMSetGlobalErrorCode(atStart);
}
