/*
 * Caches the process's creation mask in one atomic shared by both functions, with -1 meaning not
 * yet known: keepCreationMask fills it from umask at start, and otherwise creationMask parses
 * /proc/self/status once.
 */
#include "CreationMask.h"

#include "FileSystemError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace fileops {

namespace {

constexpr const char* kStatusPath = "/proc/self/status";

/// The mask once known, -1 before.
std::atomic<int> gMask{-1};

} // namespace

void keepCreationMask()
{
    const mode_t mask = ::umask(0777); // the strictest mask for the moment between the two calls
    ::umask(mask);
    gMask.store(static_cast<int>(mask & 0777));
}

mode_t creationMask()
{
    const int kept = gMask.load();
    if (kept >= 0)
        return static_cast<mode_t>(kept);
    FILE* status = std::fopen(kStatusPath, "re");
    if (!status)
        raiseFileError(errno, kStatusPath);
    int mask = -1;
    char line[256];
    unsigned value = 0;
    // Stops at the first "Umask:" line; "Umask: 0022" yields 022, and masking with 0777 keeps only
    // the permission bits.
    while (mask < 0 && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &value) == 1)
            mask = static_cast<int>(value & 0777);
    std::fclose(status);
    if (mask < 0)
        raiseFileError(ENODATA, kStatusPath);
    gMask.store(mask);
    return static_cast<mode_t>(mask);
}

} // namespace fileops
