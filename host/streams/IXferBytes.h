#pragma once
#include "PMTypes.h"

/// A byte source and sink under a host stream.
class PUBLIC_DECL IXferBytes
{
public:
    enum StreamState : int32 { kStreamStateGood = 0, kStreamStateEOF = 1, kStreamStateFailure = 2 };
    enum SeekMode : int32 { kSeekFromStart = 1, kSeekFromCurrent = 2, kSeekFromEnd = 4 };

    virtual ~IXferBytes() = default;
    /// Reads up to count bytes; returns the number read.
    virtual uint32 Read(void* buffer, uint32 count) = 0;
    /// Writes count bytes; returns the number written.
    virtual uint32 Write(void* buffer, uint32 count) = 0;
    /// Moves the position; returns the new one.
    virtual uint64 Seek(int64 offset, int32 mode) = 0;
    /// Hands buffered bytes on to the medium.
    virtual void Flush() = 0;
    virtual int32 GetStreamState() = 0;
    /// Makes the current position the end.
    virtual void SetEndOfStream() = 0;
};
