#pragma once
#include "IPMUnknown.h"
#include "IXferBytes.h"

class IReferenceMap;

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

    /// Transfers a reference to another object of the same database (its UID, as XferID does). With a
    /// reference map set, the map's answer takes the reference's place (see IReferenceMap).
    uint32 XferReference(uint32& uid);
    /// The same for a reference to an object this one owns (its story, its tables, ...).
    uint32 XferOwnedReference(uint32& uid);
    /// The map that references pass through (null: none; the stream does not own it). Streams made to read
    /// nested data of an object hand their map on.
    void SetReferenceMap(IReferenceMap* map) { fReferenceMap = map; }
    IReferenceMap* GetReferenceMap() const { return fReferenceMap; }

private:
    IReferenceMap* fReferenceMap = nullptr;
};
