#pragma once
#include "IXferBytes.h"

#include <cstddef>
#include <vector>

/// Bytes in memory under a host stream: reads from and writes to a growing buffer.
class PUBLIC_DECL MemoryXferBytes final : public IXferBytes
{
public:
    MemoryXferBytes() = default;
    /// Bytes to read (the position starts at 0).
    explicit MemoryXferBytes(std::vector<uint8> bytes) : fBytes(std::move(bytes)) {}

    uint32 Read(void* buffer, uint32 count) override;
    uint32 Write(void* buffer, uint32 count) override;
    uint64 Seek(int64 offset, int32 mode) override;
    void Flush() override {}
    int32 GetStreamState() override { return fState; }
    void SetEndOfStream() override;

    const std::vector<uint8>& Bytes() const { return fBytes; }
    std::vector<uint8>& Bytes() { return fBytes; }

private:
    std::vector<uint8> fBytes;
    size_t fPos = 0;
    int32 fState = kStreamStateGood;
};
