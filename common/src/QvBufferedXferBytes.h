#pragma once
#include "IXferBytes.h"

/// Copies bytes through a read window and a write window and asks the subclass for the next window
/// when one runs out.
class QvBufferedXferBytes : public IXferBytes
{
public:
    QvBufferedXferBytes() = default;
    ~QvBufferedXferBytes() override = default;
    QvBufferedXferBytes(const QvBufferedXferBytes&) = delete;
    QvBufferedXferBytes& operator=(const QvBufferedXferBytes&) = delete;

    uint32 Read(void* buffer, uint32 count) override;
    uint32 Write(void* buffer, uint32 count) override;
    /// Does nothing here.
    uint64 Seek(int64 offset, int32 mode) override;
    /// Does nothing here.
    void SetEndOfStream() override;

protected:
    /// Makes the write window the one that holds the position (or sets a non-zero state).
    virtual void NextWriteWindow() = 0;
    /// Makes the read window the one that holds the position (or sets a non-zero state).
    virtual void NextReadWindow() = 0;

    uint8* fReadStart = nullptr;
    uint8* fReadCursor = nullptr;
    uint8* fReadEnd = nullptr;
    uint8* fWriteStart = nullptr;
    uint8* fWriteCursor = nullptr;
    uint8* fWriteEnd = nullptr;
    /// Bytes moved so far.
    uint64 fPosition = 0;
};
