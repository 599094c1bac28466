#pragma once
#include "PMTypes.h"

/// Sounds the system beep. Headless, beeps are counted.
PUBLIC_DECL void SystemBeep();

namespace SystemBeepRecord {
/// The beeps since the host started or the count was reset.
PUBLIC_DECL int32 Count();
PUBLIC_DECL void Reset();
} // namespace SystemBeepRecord
