#include "SavedDatabase.h"

#include "TableIDs.h"

#include <cstring>

namespace testkit {

namespace {
/// Where the next UID lies: after the magic number, the version and the root UID.
constexpr size_t kNextUIDAt = 12;
/// Where a table model's record holds its next grid ID: after its story, frame, row, column, header and
/// footer counts.
constexpr size_t kNextGridIDAt = 24;

uint32 Take(const uint8* bytes, size_t size, size_t& at)
{
    uint32 v = 0;
    for (int i = 0; i < 4 && at < size; ++i)
        v |= uint32(bytes[at++]) << (8 * i);
    return v;
}

/// Blanks the next grid ID of a record of an implementation that lies at data, when it is a table model's.
void BlankRecord(uint8* bytes, size_t size, uint32 impl, size_t data, uint32 length)
{
    if (impl == kTableModelImpl && length >= kNextGridIDAt + 4 && data + kNextGridIDAt + 4 <= size)
        std::memset(bytes + data + kNextGridIDAt, 0, 4);
}

/// Blanks the ID counters of a saved database in place.
void BlankCounters(uint8* bytes, size_t size)
{
    for (size_t i = kNextUIDAt; i < kNextUIDAt + 4 && i < size; ++i)
        bytes[i] = 0;
    size_t at = kNextUIDAt + 4;
    for (uint32 n = Take(bytes, size, at); n > 0 && at < size; --n) {
        at += 8; // UID and class
        for (uint32 k = Take(bytes, size, at); k > 0 && at < size; --k) {
            const uint32 impl = Take(bytes, size, at), length = Take(bytes, size, at);
            BlankRecord(bytes, size, impl, at, length);
            at += length;
        }
    }
}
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

std::string WithoutIDCounters(std::string bytes)
{
    BlankCounters(reinterpret_cast<uint8*>(&bytes[0]), bytes.size());
    return bytes;
}

std::vector<uint8> WithoutIDCounters(std::vector<uint8> bytes)
{
    BlankCounters(bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8> WithoutNextGridID(std::vector<uint8> bossBytes)
{
    size_t at = 0;
    for (uint32 k = Take(bossBytes.data(), bossBytes.size(), at); k > 0 && at < bossBytes.size(); --k) {
        const uint32 impl = Take(bossBytes.data(), bossBytes.size(), at);
        const uint32 length = Take(bossBytes.data(), bossBytes.size(), at);
        BlankRecord(bossBytes.data(), bossBytes.size(), impl, at, length);
        at += length;
    }
    return bossBytes;
}

} // namespace testkit
