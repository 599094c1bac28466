/*
 * Declares the block-list stream; fBlockSize is fixed at construction, and the blocks, owned here,
 * are freed on destruction or after a failed allocation.
 */
#pragma once
#include "K2Vector.h"
#include "QvBufferedXferBytes.h"

/// A growable in-memory byte container of fixed-size blocks.
class QvGrowMemXferBytes : public QvBufferedXferBytes
{
public:
    explicit QvGrowMemXferBytes(uint64 blockSize);
    ~QvGrowMemXferBytes() override;

    uint64 Seek(int64 offset, int32 mode) override;
    void Flush() override {}
    int32 GetStreamState() override { return fState; }
    /// Makes the end equal to the position.
    void SetEndOfStream() override;

    uint64 GetBlockCount() const { return fBlocks.size(); }
    uint64 GetBlockSize() const { return fBlockSize; }

protected:
    void NextWriteWindow() override;
    void NextReadWindow() override;

private:
    void FreeBlocks();
    uint64 ReadEndIn(uint64 index) const;

    K2Vector<uint8*> fBlocks;
    const uint64 fBlockSize;
    int32 fState = kStreamStateGood;
    // Set when an allocation fails; nothing clears it.
    bool fFailed = false;
    // Count of valid bytes, and the farthest position a seek may reach.
    uint64 fEnd = 0;
    uint64 fBlockIndex = 0;
};
