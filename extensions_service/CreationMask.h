#pragma once
#include <sys/types.h>

namespace fileops {

/// Reads the process's file mode creation mask with umask(), which sets it for the whole process for a
/// moment, and keeps it for creationMask: call it while no other thread runs (at start). It needs no
/// descriptor.
void keepCreationMask();

/// The process's file mode creation mask: the one keepCreationMask kept, else read from
/// /proc/self/status (umask() would change it for every thread) and kept once read. A read that fails
/// (no descriptor left) keeps nothing, so that the next call reads again, and raises the POCO file
/// exception of its error.
mode_t creationMask();

} // namespace fileops
