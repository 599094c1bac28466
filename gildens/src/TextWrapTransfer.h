#pragma once
#include "UIDList.h"

/// The four-step text-wrap transfer of the image and graphic-frame passes: the source's wrap mode, side,
/// four offsets and contour type, each given to all targets with one host command; each step runs only
/// when the one before returned 0. Returns the result of the last command processed; 0 when the source
/// has no text wrap (nothing is passed) or a command class cannot be made (that step and the later ones
/// are skipped).
namespace TextWrapTransfer {

ErrorCode Pass(const UIDRef& source, const UIDList& targets);

} // namespace TextWrapTransfer
