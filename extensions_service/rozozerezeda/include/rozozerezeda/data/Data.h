#pragma once
/// Byte blocks.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace base { class IVCAllocator; }
namespace data {

class IVCData : public util::IVCCloning
{
public:
    using util::IVCCloning::IVCCloning;
    /// Another byte block of equal length and bytes.
    bool Equals(const IVCType* other) const override;
    /// A keyed hash of every byte.
    uint32_t Hash() const override;
    /// "<%& %#p> { length = %u, bytes = 0x...}" (below 24 bytes all, else 8 + 8, " ... ", the last 8).
    void Describe(IVCStringAppender& appender) const override;
    IVCData* Copy() const override = 0;
    virtual const uint8_t* Bytes() const = 0;
    virtual uint32_t Length() const = 0;
};

/// Bytes held inside the object.
class Data final : public IVCData
{
public:
    /// A new block with a copy of the bytes (owned). Negative length "length < 0"; null bytes with a
    /// non-zero length base::VCNullPtr.
    static Data* Make(const void* bytes, int32_t length);
    Data* Copy() const override { return Retain(const_cast<Data*>(this)); }
    const uint8_t* Bytes() const override;
    uint32_t Length() const override { return length_; }

private:
    friend class DataBlock;
    explicit Data(uint32_t length) : length_(length) {}
    uint32_t length_;
};

/// A block that a writer fills and then finishes into a data::Data in place (without copying).
class DataBlock
{
public:
    /// A negative capacity raises "size < 0".
    explicit DataBlock(int32_t capacity);
    ~DataBlock();
    DataBlock(const DataBlock&) = delete;
    DataBlock& operator=(const DataBlock&) = delete;
    uint8_t* Bytes() noexcept;
    int32_t Capacity() const noexcept { return capacity_; }
    /// Grows the capacity (the bytes written so far stay).
    void Grow(int32_t capacity);
    /// The block as a data::Data of the final length (owned); beyond the capacity raises
    /// base::VCOutOfRange. The block is empty afterwards.
    Data* Finish(int32_t length);

private:
    void* block_;
    int32_t capacity_;
};

/// Bytes that an allocator owns; destroying the wrapper frees them through the allocator.
class DataWrapper final : public IVCData
{
public:
    /// Negative length "length < 0"; a null pointer with a non-zero length or a null allocator
    /// base::VCNullPtr. The allocator is retained. Owned result.
    static DataWrapper* Make(void* bytes, int32_t length, base::IVCAllocator* allocator);
    ~DataWrapper() override;
    DataWrapper* Copy() const override { return Retain(const_cast<DataWrapper*>(this)); }
    const uint8_t* Bytes() const override { return static_cast<const uint8_t*>(bytes_); }
    uint32_t Length() const override { return length_; }
    /// The bytes, writable.
    void* MutableBytes() const noexcept { return bytes_; }

private:
    DataWrapper(void* bytes, uint32_t length, base::IVCAllocator* allocator);
    base::IVCAllocator* allocator_;
    uint32_t length_;
    void* bytes_;
};

} // namespace data
} // namespace rozozerezeda
