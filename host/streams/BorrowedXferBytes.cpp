/*
 * Serves reads straight out of a byte buffer that the caller keeps, with a movable position, and
 * refuses every write.
 */
#include "BorrowedXferBytes.h"

#include <cstring>

void BorrowedXferBytes::Reset(const uint8* data, size_t size)
{
    fData = data;
    fSize = size;
    fPos = 0;
    fState = kStreamStateGood;
}

uint32 BorrowedXferBytes::Read(void* buffer, uint32 count)
{
    const size_t left = fPos < fSize ? fSize - fPos : 0;
    // Reads are clamped to the bytes left. With size 10, position 8 and count 4, two bytes are
    // copied, the position becomes 10 and the state turns to EOF.
    const uint32 n = count < left ? count : static_cast<uint32>(left);
    if (n)
        std::memcpy(buffer, fData + fPos, n);
    fPos += n;
    if (n < count)
        fState = kStreamStateEOF;
    return n;
}

uint32 BorrowedXferBytes::Write(void*, uint32)
{
    // A write marks the stream failed, and Seek never clears that state.
    fState = kStreamStateFailure;
    return 0;
}

uint64 BorrowedXferBytes::Seek(int64 offset, int32 mode)
{
    int64 base = 0;
    if (mode == kSeekFromCurrent)
        base = static_cast<int64>(fPos);
    else if (mode == kSeekFromEnd)
        base = static_cast<int64>(fSize);
    const int64 to = base + offset;
    // Unknown modes seek from the start, and a negative target clamps to 0. A position past the
    // end is kept but leaves the state unchanged.
    fPos = to < 0 ? 0 : static_cast<size_t>(to);
    if (fPos <= fSize && fState != kStreamStateFailure)
        fState = kStreamStateGood;
    return fPos;
}
