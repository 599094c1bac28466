/*
 * Implements byte buffers. IVCData gives equality by length and bytes, a tagged hash and a hex
 * description. Data keeps its bytes right after its header. DataBlock lets a caller fill a
 * growable buffer and then turns it into a Data in place. DataWrapper adopts bytes it does not
 * copy and releases them through a retained allocator.
 */
#include "rozozerezeda/data/Data.h"

#include <cstdlib>
#include <cstring>

#include "rozozerezeda/base/Allocators.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/impl/ContentHash.h"

namespace rozozerezeda {
namespace data {

bool IVCData::Equals(const IVCType* other) const
{
    if (other == this)
        return true;
    const auto* d = dynamic_cast<const IVCData*>(other);
    if (!d || d->Length() != Length())
        return false;
    // Length 0 skips memcmp, so empty buffers compare equal even when their byte pointers are
    // null.
    return Length() == 0 || std::memcmp(d->Bytes(), Bytes(), Length()) == 0;
}

uint32_t IVCData::Hash() const
{
    impl::ContentHash h(0x44415441u); // "DATA"
    h.AddBytes(Bytes(), Length());
    return h.Finish();
}

void IVCData::Describe(IVCStringAppender& appender) const
{
    const uint8_t* b = Bytes();
    const uint32_t n = Length();
    AppendFormat(appender, "<%& %#p>", this, this);
    AppendFormat(appender, " { length = %u, bytes = 0x", n);
    auto hex = [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i)
            AppendFormat(appender, "%02x", b[i]);
    };
    // Short buffers print in full. From 24 bytes on, only the first 16 and the last 8 appear, so a
    // 40-byte buffer shows bytes 0 to 15, " ... ", then bytes 32 to 39.
    if (n < 24) {
        hex(0, n);
    } else {
        hex(0, 8);
        hex(8, 16);
        appender.AppendLatin1(" ... ", 5);
        hex(n - 8, n);
    }
    appender.AppendLatin1("}", 1);
}

// ---- Data

Data* Data::Make(const void* bytes, int32_t length)
{
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    if (!bytes && length)
        base::RaiseNullPtr();
    // TrailingBytes reserves length bytes after the header; Bytes reads them at this +
    // sizeof(Data).
    auto* d = new (base::TrailingBytes{static_cast<std::size_t>(length)}) Data(static_cast<uint32_t>(length));
    if (length)
        std::memcpy(const_cast<uint8_t*>(d->Bytes()), bytes, static_cast<std::size_t>(length));
    return d;
}

const uint8_t* Data::Bytes() const
{
    return reinterpret_cast<const uint8_t*>(this) + sizeof(Data);
}

DataBlock::DataBlock(int32_t capacity) : block_(nullptr), capacity_(0)
{
    if (capacity < 0)
        base::RaiseIllegalArgument("size < 0");
    // Reserves sizeof(Data) in front of the bytes so Finish can build the Data header in the same
    // block without copying. calloc zeroes the fresh bytes.
    block_ = std::calloc(1, sizeof(Data) + static_cast<std::size_t>(capacity));
    if (!block_)
        base::RaiseOutOfMemory();
    capacity_ = capacity;
}

DataBlock::~DataBlock() { std::free(block_); }

uint8_t* DataBlock::Bytes() noexcept { return block_ ? static_cast<uint8_t*>(block_) + sizeof(Data) : nullptr; }

void DataBlock::Grow(int32_t capacity)
{
    if (capacity < 0)
        base::RaiseIllegalArgument("size < 0");
    // Grow never shrinks. After Finish, block_ is null, so realloc starts a fresh block.
    if (capacity <= capacity_ && block_)
        return;
    void* grown = std::realloc(block_, sizeof(Data) + static_cast<std::size_t>(capacity));
    if (!grown)
        base::RaiseOutOfMemory();
    block_ = grown;
    capacity_ = capacity;
}

Data* DataBlock::Finish(int32_t length)
{
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    if (!block_ || length > capacity_)
        base::RaiseOutOfRange("Index out of bounds %d  [%d:%d]", length, 0, capacity_);
    void* block = block_;
    // If the shrinking realloc fails, the larger block is kept; it still holds the first length
    // bytes.
    if (void* shrunk = std::realloc(block, sizeof(Data) + static_cast<std::size_t>(length)))
        block = shrunk;
    // Ownership passes to the returned Data. Clearing block_ here makes the destructor's free a
    // no-op and makes Bytes return null.
    block_ = nullptr;
    capacity_ = 0;
    return new (block) Data(static_cast<uint32_t>(length));
}

// ---- DataWrapper

DataWrapper* DataWrapper::Make(void* bytes, int32_t length, base::IVCAllocator* allocator)
{
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    if ((!bytes && length) || !allocator)
        base::RaiseNullPtr();
    // The bytes are not copied; the wrapper passes them to allocator->Free when it is destroyed.
    return new DataWrapper(bytes, static_cast<uint32_t>(length), allocator);
}

DataWrapper::DataWrapper(void* bytes, uint32_t length, base::IVCAllocator* allocator)
    : allocator_(Retain(allocator)), length_(length), bytes_(bytes)
{
}

DataWrapper::~DataWrapper()
{
    try {
        allocator_->Free(bytes_);
    } catch (...) {
        // a failed free cannot be undone; the wrapper still goes
    }
    Release(allocator_);
}

} // namespace data
} // namespace rozozerezeda
