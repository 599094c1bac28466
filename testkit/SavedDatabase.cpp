#include "SavedDatabase.h"

namespace testkit {

namespace {
/// Where the next UID lies: after the magic number, the version and the root UID.
constexpr size_t kNextUIDAt = 12;
} // namespace

uint32 SavedNextUID(const std::string& bytes)
{
    uint32 next = 0;
    for (size_t i = 0; i < 4 && kNextUIDAt + i < bytes.size(); ++i)
        next |= uint32(uint8(bytes[kNextUIDAt + i])) << (8 * i);
    return next;
}

std::string WithoutNextUID(std::string bytes)
{
    for (size_t i = kNextUIDAt; i < kNextUIDAt + 4 && i < bytes.size(); ++i)
        bytes[i] = 0;
    return bytes;
}

} // namespace testkit
