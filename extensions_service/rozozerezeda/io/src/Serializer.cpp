/*
 * Writes values as big-endian records, each a four-byte type id followed by its payload, and reads
 * them back. Strings and data carry a byte length and are padded to four bytes; lists and maps
 * carry a count followed by their elements or key–value pairs, written recursively up to
 * kMaxDepth. Each Deserialize resets a per-value budget that every field is charged against before
 * it is read. With a shared ByteBudget set, bytes that a value buffers are also reserved from it
 * in steps and given back by ReleaseHeld, which SetSharedBudget and the destructor call.
 */
#include "rozozerezeda/io/Serializer.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "rozozerezeda/Format.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/Collections.h"
#include "rozozerezeda/data/Data.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/data/ValueKind.h"
#include "rozozerezeda/data/Values.h"
#include "rozozerezeda/impl/HashMap.h"
#include "rozozerezeda/io/BufferedChannels.h"
#include "rozozerezeda/util/Encoding.h"

namespace rozozerezeda {
namespace io {

namespace {
// Encoded strings up to this size use a stack buffer; heap buffers are rounded to multiples of it.
constexpr int32_t kStackBuffer = 512;
/// Payloads above the stack buffer grow in steps of at most this many bytes as they arrive.
constexpr int64_t kGrowthStep = 64 * 1024;

// Rounds up to a multiple of 4 in 64 bits: 5 gives 8, 8 stays 8, 0 stays 0.
int64_t Padded(int32_t length) { return (static_cast<int64_t>(length) + 3) & ~int64_t(3); }

// Reads the first byte as the most significant.
uint32_t ToHost32(const uint8_t* b)
{
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void ToStream32(uint32_t v, uint8_t* b)
{
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}
} // namespace

Serializer* Serializer::Make(BufferedReader* reader, BufferedWriter* writer)
{
    base::CheckNotNull(reader);
    base::CheckNotNull(writer);
    return AutoRelease(new Serializer(reader, writer));
}

Serializer::Serializer(BufferedReader* reader, BufferedWriter* writer)
    : reader_(Retain(reader)), writer_(Retain(writer)), encoding_(Retain(util::UTF8::Instance()))
{
}

Serializer::~Serializer()
{
    // Returns any shared-budget reservation before the reader and writer go.
    ReleaseHeld();
    Release(reader_);
    Release(writer_);
    Release(encoding_);
}

// ---- Writing

Serializer* Serializer::Serialize(IVCType* value)
{
    // The top value counts as depth 1.
    WriteValue(base::CheckNotNull(value), 1);
    return this;
}

void Serializer::Flush() { writer_->Flush(); }

void Serializer::WriteInt32(int32_t value)
{
    uint8_t b[4];
    ToStream32(static_cast<uint32_t>(value), b);
    writer_->Write(b, 4);
}

void Serializer::WriteInt64(int64_t value)
{
    uint8_t b[8];
    // High half first, so the eight bytes are big-endian as a whole.
    ToStream32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32), b);
    ToStream32(static_cast<uint32_t>(value), b + 4);
    writer_->Write(b, 8);
}

void Serializer::WritePadded(const void* bytes, int32_t length)
{
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    writer_->Write(bytes, length);
    // Zero to three zero bytes bring the record to a four-byte boundary.
    const auto padding = static_cast<int32_t>(Padded(length) - length);
    if (padding > 0)
        writer_->Write(zeros, padding);
}

void Serializer::WriteValue(IVCType* value, int32_t depth)
{
    switch (data::KindOf(value)) {
    case data::ValueKind::kString: {
        auto* string = static_cast<data::IVCString*>(value);
        const int32_t units = string->Length();
        uint8_t stack[kStackBuffer];
        int32_t written = 0;
        // First try fits the string into the stack buffer; consumed equal to units means all of it
        // fit.
        const int32_t consumed = string->Encode(0, units, encoding_, '?', stack, kStackBuffer, &written);
        // The type id goes out before the size is known; both paths then write length and bytes.
        WriteInt32(kSerialString);
        if (consumed == units) {
            WriteInt32(written);
            WritePadded(stack, written);
            return;
        }
        int32_t needed = 0;
        // A measuring pass with a null buffer answers the bytes needed.
        string->Encode(0, units, encoding_, '?', nullptr, INT32_MAX, &needed);
        // Rounded up to a multiple of 512: 700 needed bytes give a 1024-byte buffer.
        const int64_t size = (static_cast<int64_t>(needed) + kStackBuffer - 1) / kStackBuffer * kStackBuffer;
        std::unique_ptr<uint8_t[]> heap(new (std::nothrow) uint8_t[static_cast<std::size_t>(size)]);
        if (!heap)
            base::RaiseOutOfMemory();
        string->Encode(0, units, encoding_, '?', heap.get(), static_cast<int32_t>(size), &written);
        WriteInt32(written);
        WritePadded(heap.get(), written);
        return;
    }
    case data::ValueKind::kData: {
        auto* block = static_cast<data::IVCData*>(value);
        const auto length = static_cast<int32_t>(block->Length());
        WriteInt32(kSerialData);
        WriteInt32(length);
        WritePadded(block->Bytes(), length);
        return;
    }
    case data::ValueKind::kNumber: {
        auto* number = static_cast<data::IVCNumber*>(value);
        if (number->IsFloat()) {
            const double d = number->DoubleValue();
            uint64_t bits = 0;
            if (d != 0.0) // both zeros go out as eight zero bytes
                std::memcpy(&bits, &d, sizeof bits);
            WriteInt32(kSerialDouble);
            WriteInt64(static_cast<int64_t>(bits));
        } else if (number->Is64Bit()) {
            WriteInt32(kSerialInt64);
            WriteInt64(number->Int64Value());
        } else {
            WriteInt32(kSerialInt);
            WriteInt32(number->IntValue());
        }
        return;
    }
    case data::ValueKind::kBool:
        WriteInt32(kSerialBool);
        WriteInt32(static_cast<data::IVCBool*>(value)->BoolValue() ? 1 : 0);
        return;
    case data::ValueKind::kDate:
        WriteInt32(kSerialDate);
        WriteInt64(static_cast<util::IVCDate*>(value)->Milliseconds());
        return;
    case data::ValueKind::kList: {
        auto* list = static_cast<data::IVCList*>(value);
        // Depth is checked only for containers; a scalar at any depth is written.
        if (depth > kMaxDepth)
            base::RaiseIllegalArgument("nesting too deep");
        const int32_t count = list->Count();
        WriteInt32(kSerialList);
        WriteInt32(count);
        for (int32_t i = 0; i < count; ++i)
            WriteValue(list->ObjectAt(i), depth + 1);
        return;
    }
    case data::ValueKind::kMap: {
        auto* map = static_cast<data::IVCMap*>(value);
        if (depth > kMaxDepth)
            base::RaiseIllegalArgument("nesting too deep");
        WriteInt32(kSerialMap);
        WriteInt32(map->Count());
        // An empty map needs no iterator.
        if (map->Count() == 0)
            return;
        Ref<data::IVCMap::Iterator> entries = Ref<data::IVCMap::Iterator>::Retained(map->NewEntryIterator());
        while (entries->HasNext()) {
            IVCType* key = nullptr;
            IVCType* item = nullptr;
            entries->Next(&key, &item);
            WriteValue(key, depth + 1);
            // A null entry value is written as nil.
            WriteValue(item ? item : data::TheNil(), depth + 1);
        }
        return;
    }
    case data::ValueKind::kNull:
        WriteInt32(kSerialNull);
        return;
    case data::ValueKind::kOther:
        break;
    }
    // kOther leaves the switch and lands here.
    base::RaiseIllegalArgument("VCSerialize unknown Type: %@", value);
}

// ---- Reading

IVCType* Serializer::Deserialize() { return AutoRelease(InternalDeserialize()); }

IVCType* Serializer::InternalDeserialize()
{
    // The budget covers one top-level value, headers included.
    budget_ = maxValueBytes_;
    return ReadValue(1);
}

void Serializer::Charge(int64_t count)
{
    // With 10 left, Charge(12) raises and leaves the budget unchanged.
    if (count > budget_)
        base::RaiseIllegalArgument("value too large");
    budget_ -= count;
}

void Serializer::SetSharedBudget(std::shared_ptr<ByteBudget> budget)
{
    ReleaseHeld();
    shared_ = std::move(budget);
}

void Serializer::ReleaseHeld() noexcept
{
    // Gives back all reserved bytes and forgets what was held, so a new shared budget starts at
    // zero.
    if (shared_ && taken_ > 0)
        shared_->Give(taken_);
    taken_ = 0;
    held_ = 0;
}

// held_ counts bytes buffered for reading, taken_ what is reserved from the shared budget. A
// shortfall reserves at least kHoldStep at once, so later small holds need no further call. If the
// budget refuses, held_ is undone and VCBudgetExceeded is raised.
void Serializer::Hold(int64_t count)
{
    if (!shared_)
        return;
    held_ += count;
    if (held_ <= taken_)
        return;
    const int64_t step = held_ - taken_ > kHoldStep ? held_ - taken_ : kHoldStep;
    if (!shared_->TryTake(step)) {
        held_ -= count;
        Ref<data::IVCString> message(Format("Requests in flight would take more than %lld bytes",
                                            static_cast<long long>(shared_->Limit())));
        throw VCBudgetExceeded(message.Get());
    }
    taken_ += step;
}

void Serializer::ReadBytes(void* buffer, int32_t count) { reader_->ReadFully(buffer, count); }

int32_t Serializer::ReadInt32()
{
    // Both limits are checked before any byte is read, so a refusal consumes nothing from the
    // stream.
    Charge(4);
    Hold(4);
    uint8_t b[4];
    ReadBytes(b, 4);
    return static_cast<int32_t>(ToHost32(b));
}

int64_t Serializer::ReadInt64()
{
    Charge(8);
    Hold(8);
    uint8_t b[8];
    ReadBytes(b, 8);
    return static_cast<int64_t>((uint64_t(ToHost32(b)) << 32) | ToHost32(b + 4));
}

void Serializer::SkipPadding(int32_t length)
{
    uint8_t padding[4];
    const auto n = static_cast<int32_t>(Padded(length) - length);
    if (n > 0)
        ReadBytes(padding, n); // whatever the padding holds
}

IVCType* Serializer::ReadString()
{
    const int32_t length = ReadInt32();
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    // The padded length is charged up front, so an announced length over budget raises before any
    // allocation.
    Charge(Padded(length));
    // The string keeps its text as UTF-16, at most two bytes for each byte read, made while the bytes are
    // still held: every byte buffered is counted three times.
    if (length <= kStackBuffer) {
        // The stack path holds three times the padded length, as the comment above explains.
        Hold(3 * Padded(length));
        uint8_t stack[kStackBuffer];
        ReadBytes(stack, length);
        SkipPadding(length);
        return data::MakeString(stack, length, encoding_);
    }
    // The buffer grows with what arrives, so a large announced length costs nothing until it is sent.
    std::unique_ptr<uint8_t, void (*)(void*)> bytes(nullptr, &std::free);
    int64_t capacity = 0;
    int64_t got = 0;
    while (got < length) {
        if (got == capacity) {
            // Steps are 64 KiB first, then the current capacity, capped at length and rounded to
            // 512: for 200000 bytes capacity goes 65536, 131072, 200192.
            const int64_t step = capacity < kGrowthStep ? kGrowthStep : capacity;
            int64_t next = capacity + step;
            if (next > length)
                next = length;
            next = (next + kStackBuffer - 1) / kStackBuffer * kStackBuffer;
            // The three-times hold covers only the new bytes and comes before allocating.
            Hold(3 * (next - capacity));
            void* grown = std::realloc(bytes.get(), static_cast<std::size_t>(next));
            if (!grown)
                base::RaiseOutOfMemory();
            (void)bytes.release();
            bytes.reset(static_cast<uint8_t*>(grown));
            capacity = next;
        }
        // Reads up to the buffer's end or the string's end, whichever comes first.
        int64_t n = capacity - got;
        if (n > length - got)
            n = length - got;
        ReadBytes(bytes.get() + got, static_cast<int32_t>(n));
        got += n;
    }
    SkipPadding(length);
    return data::MakeString(bytes.get(), length, encoding_);
}

IVCType* Serializer::ReadData()
{
    const int32_t length = ReadInt32();
    if (length < 0)
        base::RaiseIllegalArgument("length < 0");
    Charge(Padded(length));
    // Data starts with at most 64 KiB and doubles; it holds the bytes once, since they become the
    // value itself.
    const int32_t first = length < kGrowthStep ? length : static_cast<int32_t>(kGrowthStep);
    Hold(first);
    data::DataBlock block(first);
    int32_t got = 0;
    while (got < length) {
        if (got == block.Capacity()) {
            const int64_t doubled = 2 * static_cast<int64_t>(block.Capacity());
            const int32_t next = static_cast<int32_t>(doubled < length ? doubled : length);
            Hold(next - block.Capacity());
            block.Grow(next);
        }
        // Reads up to the smaller of capacity and length, less what is already there.
        const int32_t n = (block.Capacity() < length ? block.Capacity() : length) - got;
        ReadBytes(block.Bytes() + got, n);
        got += n;
    }
    SkipPadding(length);
    // Finish takes the exact length received.
    return block.Finish(length);
}

IVCType* Serializer::ReadValue(int32_t depth)
{
    const int32_t id = ReadInt32();
    switch (id) {
    case kSerialNull:
        return data::TheNil();
    case kSerialInt:
        return data::MakeInt(ReadInt32());
    case kSerialBool:
        return data::MakeBool(ReadInt32() != 0);
    case kSerialDouble: {
        const auto bits = static_cast<uint64_t>(ReadInt64());
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return data::MakeDouble(d); // both zeros answer the shared integer 0
    }
    case kSerialString:
        return ReadString();
    case kSerialData:
        return ReadData();
    case kSerialList: {
        const int32_t count = ReadInt32();
        // Elements are read one by one, so a large count allocates nothing ahead and each
        // element's header is charged as it arrives.
        if (count < 0)
            base::RaiseIllegalArgument("size < 0");
        if (depth > kMaxDepth)
            base::RaiseIllegalArgument("nesting too deep");
        Ref<data::MutableList> list(new data::MutableList(0));
        for (int32_t i = 0; i < count; ++i) {
            Ref<IVCType> element(ReadValue(depth + 1));
            list->Add(element);
        }
        return list.Detach();
    }
    case kSerialMap: {
        const int32_t count = ReadInt32();
        if (count < 0)
            base::RaiseIllegalArgument("size < 0");
        if (depth > kMaxDepth)
            base::RaiseIllegalArgument("nesting too deep");
        Ref<data::MutableMap> map(new data::MutableMap(0));
        for (int32_t i = 0; i < count; ++i) {
            Ref<IVCType> key(ReadValue(depth + 1));
            Ref<IVCType> value(ReadValue(depth + 1));
            // AddIfAbsent keeps the first value for a duplicate key.
            map->AddIfAbsent(key, value);
        }
        return map.Detach();
    }
    case kSerialInt64:
        return data::MakeInt64(ReadInt64());
    case kSerialDate:
        return util::MakeDateFromMilliseconds(ReadInt64());
    default:
        // Any other id raises, naming this method.
        base::RaiseError("%s: Unknown type id: %d", "rozozerezeda::io::Serializer::InternalDeserialize", id);
    }
}

} // namespace io
} // namespace rozozerezeda
