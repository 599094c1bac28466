/*
 * Builds the typed and reference transfers of IPMStream on its byte transfer, with references
 * passing through the stream's optional reference map.
 */
#include "IPMStream.h"

#include "IReferenceMap.h"

#include <cstring>

namespace {
template <class T>
T Xfer(IPMStream* s, T& v)
{
    uint8 bytes[sizeof(T)];
    if (s->IsWriting()) {
        std::memcpy(bytes, &v, sizeof(T));
        s->XferByte(bytes, sizeof(T));
    } else if (s->XferByte(bytes, sizeof(T)) == sizeof(T)) {
        std::memcpy(&v, bytes, sizeof(T));
    }
    return v;
}
} // namespace

uint8 IPMStream::XferByte(uint8& v) { return Xfer(this, v); }
bool16 IPMStream::XferBool(bool16& v) { return Xfer(this, v); }
int16 IPMStream::XferInt16(int16& v) { return Xfer(this, v); }
int32 IPMStream::XferInt32(int32& v) { return Xfer(this, v); }
uint32 IPMStream::XferID(uint32& v) { return Xfer(this, v); }
int64 IPMStream::XferInt64(int64& v) { return Xfer(this, v); }
PMReal IPMStream::XferReal(PMReal& v) { return Xfer(this, v); }

namespace {
uint32 XferMapped(IPMStream* s, uint32& uid, bool16 owned)
{
    IReferenceMap* map = s->GetReferenceMap();
    if (map && s->IsWriting()) {
        // Writing sends the map's answer but leaves the caller's uid unchanged; the mapped value
        // is returned.
        uint32 written = map->MapReference(uid, owned);
        return s->XferID(written);
    }
    s->XferID(uid);
    // On reading, the raw UID is mapped only when the transfer left the stream in the good state.
    if (map && s->GetStreamState() == IPMStream::kGood)
        uid = map->MapReference(uid, owned);
    return uid;
}
} // namespace

uint32 IPMStream::XferReference(uint32& uid) { return XferMapped(this, uid, kFalse); }
uint32 IPMStream::XferOwnedReference(uint32& uid) { return XferMapped(this, uid, kTrue); }
