/*
 * Wraps single-byte text as a string and interns literals. VCASCIIWrapper reads characters by
 * widening each byte and hands out its bytes directly when the encoding is ASCII-compatible,
 * falling back to the generic string code otherwise. VCLiteralCache keeps interned literals in a
 * fixed open-addressed table. Each literal is constructed in place in preallocated storage under a
 * spin lock, so repeated adds of equal text return the same literal object.
 */
#include "rozozerezeda/impl/Literal.h"

#include <cstring>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/thread/Monitor.h"
#include "rozozerezeda/util/Encoding.h"

namespace rozozerezeda {
namespace impl {

bool VCASCIIWrapper::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    // Two literals are compared byte by byte; other strings go through the generic comparison.
    if (const auto* literal = dynamic_cast<const VCASCIIWrapper*>(other))
        return literal->length_ == length_ && std::memcmp(literal->text_, text_, static_cast<std::size_t>(length_)) == 0;
    return data::IVCString::Equals(other);
}

uint32_t VCASCIIWrapper::Hash() const { return HashBytes(text_, length_); }

void VCASCIIWrapper::GetChars(char16_t* destination, int32_t start, int32_t count) const
{
    base::CheckRange(start, count, length_);
    if (count && !destination)
        base::RaiseNullPtr();
    for (int32_t i = 0; i < count; ++i)
        destination[i] = static_cast<unsigned char>(text_[start + i]);
}

char16_t VCASCIIWrapper::CharAt(int32_t index) const
{
    base::CheckIndex(index, length_);
    return static_cast<unsigned char>(text_[index]);
}

int32_t VCASCIIWrapper::Encode(int32_t start, int32_t count, const util::IVCEncoding* encoding, uint8_t replacement,
                               void* destination, int32_t destinationSize, int32_t* bytesWritten) const
{
    base::CheckNotNull(encoding);
    if (!encoding->IsASCIICompatible())
        return data::IVCString::Encode(start, count, encoding, replacement, destination, destinationSize, bytesWritten);
    base::CheckRange(start, count, length_);
    // With a destination, the count is clipped to the buffer size: 10 bytes into a 4-byte buffer
    // copies 4. Without a destination, the full count is reported.
    int32_t n = count;
    if (destination) {
        if (n > destinationSize)
            n = destinationSize < 0 ? 0 : destinationSize;
        std::memcpy(destination, text_ + start, static_cast<std::size_t>(n));
    }
    if (bytesWritten)
        *bytesWritten = n;
    return n;
}

const char* VCASCIIWrapper::CString(const util::IVCEncoding* encoding) const
{
    base::CheckNotNull(encoding);
    // Returns the stored text itself, with no copy.
    if (encoding->IsASCIICompatible())
        return text_;
    return data::IVCString::CString(encoding);
}

namespace {
struct LiteralCache
{
    thread::SpinLock lock;
    int32_t count = 0;
    VCLiteral* slots[VCLiteralCache::kSlots] = {};
    alignas(VCLiteral) unsigned char storage[VCLiteralCache::kSlots][sizeof(VCLiteral)];
};
LiteralCache& Cache()
{
    // The cache is never deleted, so it stays valid for every caller until the process ends.
    static LiteralCache* cache = new LiteralCache(); // lives for the whole process
    return *cache;
}
} // namespace

VCLiteral* VCLiteralCache::Add(const char* text, int32_t length)
{
    base::CheckNotNull(text);
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    LiteralCache& cache = Cache();
    // Masking requires kSlots to be a power of two; on a collision, the search moves on to the
    // next slot.
    uint32_t slot = data::IVCString::HashBytes(text, length) & (kSlots - 1);
    // The lock covers both the search and the insert, so two threads adding the same text get one
    // literal.
    thread::SpinGuard guard(cache.lock);
    for (;;) {
        VCLiteral* literal = cache.slots[slot];
        if (!literal)
            break;
        if (literal->Length() == length && std::memcmp(literal->Text(), text, static_cast<std::size_t>(length)) == 0 &&
            literal->Text()[length] == text[length])
            return literal;
        slot = (slot + 1) & (kSlots - 1);
    }
    if (cache.count >= kMaxEntries)
        base::FatalError("rozozerezeda::impl::VCLiteralCache::Add", "Literal Cache overrun!");
    // The literal is built in the storage row that matches its slot, so no heap allocation is
    // made.
    VCLiteral* literal = ::new (cache.storage[slot]) VCLiteral(StaticTag{}, text, length);
    cache.slots[slot] = literal;
    ++cache.count;
    return literal;
}

int32_t VCLiteralCache::EntryCount() noexcept
{
    LiteralCache& cache = Cache();
    thread::SpinGuard guard(cache.lock);
    return cache.count;
}

} // namespace impl

namespace data {
IVCString* MakeLiteral(const char* text, int32_t length) { return impl::VCLiteralCache::Add(text, length); }
} // namespace data

} // namespace rozozerezeda
