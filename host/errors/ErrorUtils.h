#pragma once
#include "PMString.h"

/// The host's error codes and texts.
namespace ErrorUtils {

/// The user-visible text of an error code, from the error-string service that knows it; a generic text
/// with the code when none does.
PUBLIC_DECL PMString PMGetErrorString(ErrorCode code);

/// The host's global error code: commands set it to report failure.
PUBLIC_DECL void PMSetGlobalErrorCode(ErrorCode code);
PUBLIC_DECL ErrorCode PMGetGlobalErrorCode();

} // namespace ErrorUtils
