#include "IPMStream.h"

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
