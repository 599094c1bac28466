/*
 * Keeps a stream's bytes in a vector, with a read/write position that may lie past the end. Reads
 * copy what is left and flag end of stream on a short read. Writes append at the end or overwrite
 * in place, growing the vector as needed. Seeks are clamped below at zero.
 */
#include "MemoryXferBytes.h"

#include <cstring>

uint32 MemoryXferBytes::Read(void* buffer, uint32 count)
{
    const size_t left = fPos < fBytes.size() ? fBytes.size() - fPos : 0;
    const uint32 n = count < left ? count : static_cast<uint32>(left);
    if (n)
        std::memcpy(buffer, fBytes.data() + fPos, n);
    fPos += n;
    if (n < count)
        fState = kStreamStateEOF;
    return n;
}

uint32 MemoryXferBytes::Write(void* buffer, uint32 count)
{
    const uint8* bytes = static_cast<const uint8*>(buffer);
    if (fPos == fBytes.size()) {
        fBytes.insert(fBytes.end(), bytes, bytes + count);
        fPos += count;
        return count;
    }
    // After a forward seek past the end, resize fills the gap with zero bytes before the copy.
    if (fPos + count > fBytes.size())
        fBytes.resize(fPos + count);
    if (count)
        std::memcpy(fBytes.data() + fPos, buffer, count);
    fPos += count;
    return count;
}

uint64 MemoryXferBytes::Seek(int64 offset, int32 mode)
{
    int64 base = 0;
    if (mode == kSeekFromCurrent)
        base = static_cast<int64>(fPos);
    else if (mode == kSeekFromEnd)
        base = static_cast<int64>(fBytes.size());
    const int64 to = base + offset;
    fPos = to < 0 ? 0 : static_cast<size_t>(to);
    if (fPos <= fBytes.size())
        fState = kStreamStateGood;
    return fPos;
}

void MemoryXferBytes::SetEndOfStream()
{
    if (fPos < fBytes.size())
        fBytes.resize(fPos);
}
