#pragma once
#include "IPMUnknown.h"
#include "IXferBytes.h"

enum : uint32 { IID_IPMSTREAM = 0x12 };

/// A reading or writing stream. Persistent implementations have one routine that transfers their fields
/// through it: each Xfer call reads into its argument on a reading stream and writes it on a writing one.
class PUBLIC_DECL IPMStream : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IPMSTREAM);
    /// Stream states: good, end of stream, failure, closed.
    enum : int32 { kGood = 0, kEOF = 1, kFailure = 2, kClosed = 3 };

    virtual bool16 IsReading() const = 0;
    virtual bool16 IsWriting() const = 0;
    /// Transfers count bytes; returns the number transferred.
    virtual uint32 XferByte(uint8* buffer, uint32 count) = 0;
    virtual uint64 Seek(int64 offset, int32 mode) = 0;
    virtual int32 GetStreamState() const = 0;
    virtual void Flush() = 0;
    virtual void SetEndOfStream() = 0;
    /// Flushes and detaches the stream from its bytes; later transfers move nothing.
    virtual void Close() = 0;

    /// Typed transfers (little-endian). They return the value after the transfer.
    uint8 XferByte(uint8& v);
    bool16 XferBool(bool16& v);
    int16 XferInt16(int16& v);
    int32 XferInt32(int32& v);
    uint32 XferID(uint32& v);
    int64 XferInt64(int64& v);
    PMReal XferReal(PMReal& v);
};
