/*
 * Keeps a stream's bytes in a list of equal heap blocks that grows by one block when writing runs
 * past the last one. Seek places the read and write windows inside the block that holds the new
 * position. NextWriteWindow and NextReadWindow move to the block of the current position when a
 * window is used up, and fEnd counts the valid bytes. A failed allocation frees every block,
 * empties the stream and sets fFailed, and after that every window request reports failure.
 */
#include "QvGrowMemXferBytes.h"

#include <algorithm>
#include <new>

// A block size of 0 becomes 1, so the divisions and remainders by fBlockSize never divide by zero.
QvGrowMemXferBytes::QvGrowMemXferBytes(uint64 blockSize) : fBlockSize(blockSize ? blockSize : 1) {}

QvGrowMemXferBytes::~QvGrowMemXferBytes()
{
    FreeBlocks();
}

void QvGrowMemXferBytes::FreeBlocks()
{
    for (uint8* b : fBlocks)
        delete[] b;
    fBlocks.clear();
}

// Gives the valid bytes in block index: a full block, or what is left before fEnd in the last one.
// With block size 4 and fEnd 10, block 2 holds 2.
uint64 QvGrowMemXferBytes::ReadEndIn(uint64 index) const
{
    return std::min(fBlockSize, fEnd - index * fBlockSize);
}

uint64 QvGrowMemXferBytes::Seek(int64 offset, int32 mode)
{
    fState = kStreamStateGood;
    // Bytes written past the end raise the end before the position moves, so they stay readable
    // after the seek.
    if (fPosition > fEnd)
        fEnd = fPosition;
    switch (mode) {
    case kSeekFromStart: fPosition = static_cast<uint64>(offset); break;
    case kSeekFromCurrent: fPosition += static_cast<uint64>(offset); break;
    case kSeekFromEnd: fPosition = fEnd + static_cast<uint64>(offset); break;
    default: break;
    }
    if (fPosition > fEnd) // also a position before the start, which wraps around
        fPosition = fEnd;
    fBlockIndex = fPosition / fBlockSize;
    // With block size 4, an end of 8 and two blocks, a seek to 8 gives block index 2, which has no
    // block. Every window pointer is then null until the next write allocates one.
    if (fBlockIndex < fBlocks.size()) {
        uint8* block = fBlocks[fBlockIndex];
        fReadStart = fWriteStart = block;
        fReadCursor = fWriteCursor = block + fPosition % fBlockSize;
        fReadEnd = block + ReadEndIn(fBlockIndex);
        fWriteEnd = block + fBlockSize;
    } else {
        fReadStart = fReadCursor = fReadEnd = nullptr;
        fWriteStart = fWriteCursor = fWriteEnd = nullptr;
    }
    return fPosition;
}

void QvGrowMemXferBytes::SetEndOfStream()
{
    fEnd = fPosition;
}

void QvGrowMemXferBytes::NextWriteWindow()
{
    if (fFailed) {
        fState = kStreamStateFailure;
        return;
    }
    fBlockIndex = fPosition / fBlockSize;
    uint8* block = nullptr;
    // Only an index past the last allocated block gets a new block, appended to the list; the end
    // then moves to the position.
    if (fBlockIndex >= fBlocks.size()) {
        block = fBlockSize <= SIZE_MAX ? new (std::nothrow) uint8[static_cast<size_t>(fBlockSize)] : nullptr;
        if (block) {
            try {
                fBlocks.push_back(block);
            } catch (...) {
                delete[] block;
                block = nullptr;
            }
        }
        if (!block) {
            FreeBlocks();
            fReadStart = fReadCursor = fReadEnd = nullptr;
            fWriteStart = fWriteCursor = fWriteEnd = nullptr;
            fPosition = fEnd = 0;
            fFailed = true;
            fState = kStreamStateFailure;
            return;
        }
        fEnd = fPosition;
    } else {
        block = fBlocks[fBlockIndex];
    }
    fWriteStart = fWriteCursor = block;
    fWriteEnd = block + fBlockSize;
    fState = kStreamStateGood;
}

void QvGrowMemXferBytes::NextReadWindow()
{
    if (fFailed) {
        fState = kStreamStateFailure;
        return;
    }
    fBlockIndex = fPosition / fBlockSize;
    if (fBlockIndex < fBlocks.size() && fPosition < fEnd) {
        if (fState != kStreamStateGood)
            return;
        uint8* block = fBlocks[fBlockIndex];
        fReadStart = fReadCursor = block;
        fReadEnd = block + ReadEndIn(fBlockIndex);
    } else {
        fState = kStreamStateEOF;
    }
}
