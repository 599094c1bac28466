#pragma once
/// The value stream: every value as a 4-byte type id and its payload, big-endian.
#include <cstdint>
#include <memory>

#include "rozozerezeda/base/Object.h"
#include "rozozerezeda/io/ByteBudget.h"

namespace rozozerezeda {
namespace util { class UTF8; }
namespace io {

class BufferedReader;
class BufferedWriter;

class IVCSerializer : public IVCType
{
public:
    using IVCType::IVCType;
    /// Writes one value (through the writer's buffer); answers the serializer.
    virtual IVCSerializer* Serialize(IVCType* value) = 0;
    /// Reads one value (autoreleased).
    virtual IVCType* Deserialize() = 0;
    /// Flushes the writer.
    virtual void Flush() = 0;
};

/// Type ids of the stream.
enum SerialType : int32_t
{
    kSerialNull = 0,
    kSerialInt = 1,
    kSerialBool = 2,
    kSerialDouble = 3,
    kSerialString = 4,
    kSerialData = 5,
    kSerialList = 6,
    kSerialMap = 7,
    kSerialInt64 = 8,
    kSerialDate = 9,
};

/// Reads and writes values over one connection's buffered reader and writer. Used by one thread.
///
/// What a peer announces never sizes memory by itself: payload buffers grow only with the bytes that
/// actually arrive, lists and maps nest at most kMaxDepth deep, and one value read may take at most
/// MaxValueBytes bytes of the stream. With a shared budget, the bytes that the values read hold (the
/// stream's bytes as buffers are made for them, and for a string also two bytes per byte buffered for
/// the UTF-16 units it is decoded into) are also taken from the budget, in steps of at
/// least kHoldStep, until ReleaseHeld gives them back.
class Serializer final : public IVCSerializer
{
public:
    /// Lists and maps inside lists and maps, at most (the outermost value has depth 1).
    static constexpr int32_t kMaxDepth = 64;
    /// The default limit of the bytes one Deserialize reads.
    static constexpr int64_t kDefaultMaxValueBytes = 64 << 20;
    /// The least that is taken from a shared budget at once.
    static constexpr int64_t kHoldStep = 4096;

    /// Both required (base::VCNullPtr otherwise); both retained. Autoreleased.
    static Serializer* Make(BufferedReader* reader, BufferedWriter* writer);
    ~Serializer() override;

    /// A null value raises base::VCNullPtr; a value of no known kind base::VCIllegalArgument
    /// "VCSerialize unknown Type: %@"; lists and maps nested deeper than kMaxDepth "nesting too deep".
    Serializer* Serialize(IVCType* value) override;
    IVCType* Deserialize() override;
    void Flush() override;
    /// One value with one reference for the caller. Failures: io::VCEndOfFile when the stream ends inside
    /// the value, base::VCIllegalArgument "length < 0", "size < 0", "decode failed", "nesting too deep",
    /// "value too large", base::VCException "...: Unknown type id: %d", io::VCBudgetExceeded when the
    /// shared budget cannot take what the value holds.
    IVCType* InternalDeserialize();

    int64_t MaxValueBytes() const noexcept { return maxValueBytes_; }
    void SetMaxValueBytes(int64_t bytes) noexcept { maxValueBytes_ = bytes; }
    /// Takes what the values read hold from the budget (none: nothing is taken); gives back what was
    /// taken from an earlier one.
    void SetSharedBudget(std::shared_ptr<ByteBudget> budget);
    /// Gives back to the shared budget what the values read so far took: their owner is done with them.
    void ReleaseHeld() noexcept;
    /// Bytes held against the shared budget.
    int64_t Held() const noexcept { return held_; }

private:
    Serializer(BufferedReader* reader, BufferedWriter* writer);
    IVCType* ReadValue(int32_t depth);
    IVCType* ReadString();
    IVCType* ReadData();
    int32_t ReadInt32();
    int64_t ReadInt64();
    void ReadBytes(void* buffer, int32_t count);
    void Charge(int64_t count);
    void Hold(int64_t count);
    void SkipPadding(int32_t length);
    void WriteValue(IVCType* value, int32_t depth);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WritePadded(const void* bytes, int32_t length);

    BufferedReader* reader_;
    BufferedWriter* writer_;
    util::UTF8* encoding_;
    int64_t maxValueBytes_ = kDefaultMaxValueBytes;
    int64_t budget_ = 0; // bytes the current Deserialize may still read
    std::shared_ptr<ByteBudget> shared_;
    int64_t held_ = 0;  // bytes the values read hold
    int64_t taken_ = 0; // bytes taken from the shared budget for them (at least held_)
};

} // namespace io
} // namespace rozozerezeda
