#pragma once
/// Literal strings: static 8-bit texts wrapped without copying and interned in a global cache.
#include <cstdint>

#include "rozozerezeda/data/String.h"

namespace rozozerezeda {
namespace impl {

/// A static 8-bit text; each byte is one unit of the same value. Always a static object.
class VCASCIIWrapper : public data::IVCString
{
public:
    VCASCIIWrapper(StaticTag tag, const char* text, int32_t length) noexcept
        : data::IVCString(tag), text_(text), length_(length)
    {
    }
    bool Equals(const IVCType* other) const override;
    uint32_t Hash() const override;
    VCASCIIWrapper* Copy() const override { return const_cast<VCASCIIWrapper*>(this); }
    /// The static text itself.
    const char* UTF8String() const override { return text_; }
    int32_t Length() const override { return length_; }
    void GetChars(char16_t* destination, int32_t start, int32_t count) const override;
    char16_t CharAt(int32_t index) const override;
    const char16_t* DirectChars() const override { return nullptr; }
    int32_t Encode(int32_t start, int32_t count, const util::IVCEncoding* encoding, uint8_t replacement,
                   void* destination, int32_t destinationSize, int32_t* bytesWritten) const override;
    const char* CString(const util::IVCEncoding* encoding) const override;

    const char* Text() const noexcept { return text_; }

protected:
    const char* text_;
    int32_t length_;
};

class VCLiteral final : public VCASCIIWrapper
{
public:
    using VCASCIIWrapper::VCASCIIWrapper;
};

/// The interning table of literals: 1024 slots, at most 768 entries, guarded by a spin lock.
class VCLiteralCache
{
public:
    static constexpr int kSlots = 1024;
    static constexpr int kMaxEntries = 768;
    /// The literal for the text (the same object for equal texts).
    static VCLiteral* Add(const char* text, int32_t length);
    static int32_t EntryCount() noexcept;
};

} // namespace impl
} // namespace rozozerezeda
