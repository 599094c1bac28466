#pragma once
#include "IXferBytes.h"

#include <cstddef>

/// Bytes in memory that the caller keeps, under a reading host stream: reads take them without a copy of
/// their own. Writes fail.
class PUBLIC_DECL BorrowedXferBytes final : public IXferBytes
{
public:
    BorrowedXferBytes() = default;
    BorrowedXferBytes(const uint8* data, size_t size) : fData(data), fSize(size) {}
    /// Reads other bytes from their start.
    void Reset(const uint8* data, size_t size);

    uint32 Read(void* buffer, uint32 count) override;
    uint32 Write(void* buffer, uint32 count) override;
    uint64 Seek(int64 offset, int32 mode) override;
    void Flush() override {}
    int32 GetStreamState() override { return fState; }
    void SetEndOfStream() override {}

private:
    const uint8* fData = nullptr;
    size_t fSize = 0;
    size_t fPos = 0;
    int32 fState = kStreamStateGood;
};
