#pragma once
/// Character encodings through which strings become bytes and back: US-ASCII and UTF-8.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace util {

class IVCEncoding : public IVCType
{
public:
    using IVCType::IVCType;
    /// Encodes units into dest (at most destSize bytes; a null dest only counts); answers units consumed.
    virtual int32_t EncodeUnits(const char16_t* units, int32_t count, uint8_t replacement, uint8_t* dest,
                                int32_t destSize, int32_t* bytesWritten) const = 0;
    /// Decodes bytes into dest (at most destCapacity units; a null dest only counts); answers bytes consumed.
    virtual int32_t DecodeBytes(const uint8_t* bytes, int32_t count, char16_t* dest, int32_t destCapacity,
                                int32_t* unitsWritten) const = 0;
    virtual int32_t EncodedLength(const char16_t* units, int32_t count, uint8_t replacement) const = 0;
    virtual int32_t DecodedLength(const uint8_t* bytes, int32_t count) const = 0;
    virtual int64_t MaxBytesFor(int32_t unitCount) const = 0;
    virtual bool IsASCIICompatible() const = 0;
    virtual bool IsUnicode() const = 0;
    virtual uint32_t MaxChar() const = 0;
    /// The encoding's name as a literal string.
    virtual data::IVCString* Name() const = 0;
    /// Appends the name.
    void Describe(data::IVCStringAppender& appender) const override;
};

/// "US-ASCII": units up to 127 are bytes; others become the replacement byte or stop the encoding.
class ASCII : public IVCEncoding
{
public:
    explicit ASCII(StaticTag tag) : IVCEncoding(tag) {}
    static ASCII* Instance();
    int32_t EncodeUnits(const char16_t* units, int32_t count, uint8_t replacement, uint8_t* dest, int32_t destSize,
                        int32_t* bytesWritten) const override;
    int32_t DecodeBytes(const uint8_t* bytes, int32_t count, char16_t* dest, int32_t destCapacity,
                        int32_t* unitsWritten) const override;
    int32_t EncodedLength(const char16_t* units, int32_t count, uint8_t replacement) const override;
    int32_t DecodedLength(const uint8_t* bytes, int32_t count) const override;
    int64_t MaxBytesFor(int32_t unitCount) const override { return unitCount; }
    bool IsASCIICompatible() const override { return true; }
    bool IsUnicode() const override { return false; }
    uint32_t MaxChar() const override { return 127; }
    data::IVCString* Name() const override;
};

/// "UTF-8": surrogate pairs form one code point; decoding follows the lead byte's table leniently.
class UTF8 : public IVCEncoding
{
public:
    explicit UTF8(StaticTag tag) : IVCEncoding(tag) {}
    static UTF8* Instance();
    int32_t EncodeUnits(const char16_t* units, int32_t count, uint8_t replacement, uint8_t* dest, int32_t destSize,
                        int32_t* bytesWritten) const override;
    int32_t DecodeBytes(const uint8_t* bytes, int32_t count, char16_t* dest, int32_t destCapacity,
                        int32_t* unitsWritten) const override;
    int32_t EncodedLength(const char16_t* units, int32_t count, uint8_t replacement) const override;
    int32_t DecodedLength(const uint8_t* bytes, int32_t count) const override;
    int64_t MaxBytesFor(int32_t unitCount) const override { return 3 * static_cast<int64_t>(unitCount); }
    bool IsASCIICompatible() const override { return true; }
    bool IsUnicode() const override { return true; }
    uint32_t MaxChar() const override { return 0x10FFFF; }
    data::IVCString* Name() const override;
};

} // namespace util
} // namespace rozozerezeda
