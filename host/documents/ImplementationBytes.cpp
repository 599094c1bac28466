/*
 * Keeps an object's implementation records in one byte vector, each an 8-byte header (ID, then
 * length) followed by that many bytes. Locate, Count and the iterator all walk the block by adding
 * header plus length to an offset, so every stored length must match the bytes that follow it. Set
 * and Erase keep this by resizing a payload in place and writing the length last. ItemXferBytes
 * lets a stream write one record straight into the block: Begin opens it with length zero, the
 * writes follow, and End fills in the length.
 */
#include "ImplementationBytes.h"

#include <cstring>
#include <functional>

namespace {

// memcpy reads the four bytes at any offset, so headers need no uint32 alignment.
uint32 Load(const uint8* at)
{
    uint32 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void Store(uint8* at, uint32 v) { std::memcpy(at, &v, sizeof v); }

} // namespace

ImplementationBytes::Item ImplementationBytes::Iterator::operator*() const
{
    Item item;
    item.id = ImplementationID(Load(fAt));
    item.size = Load(fAt + 4);
    item.data = fAt + kHeader;
    return item;
}

ImplementationBytes::Iterator& ImplementationBytes::Iterator::operator++()
{
    // Steps past the header and the payload; after the last record this lands exactly on end().
    fAt += kHeader + Load(fAt + 4);
    return *this;
}

uint32 ImplementationBytes::SizeAt(size_t at) const { return Load(fBlock.data() + at + 4); }

size_t ImplementationBytes::Locate(ImplementationID id) const
{
    // Walks header to header: records of 3 and 5 bytes sit at offsets 0 and 11. If an ID appears
    // twice, the first is found.
    for (size_t at = 0; at < fBlock.size(); at += kHeader + SizeAt(at))
        if (Load(fBlock.data() + at) == id.Get())
            return at;
    return kNone;
}

bool ImplementationBytes::Find(ImplementationID id, Item& item) const
{
    const size_t at = Locate(id);
    if (at == kNone)
        return false;
    item = *Iterator(fBlock.data() + at);
    return true;
}

void ImplementationBytes::Set(ImplementationID id, const uint8* data, size_t size)
{
    // std::less orders any two pointers, so testing whether data lies inside the block is defined
    // even for unrelated pointers.
    const std::less<const uint8*> before;
    if (size && !before(data, fBlock.data()) && before(data, fBlock.data() + fBlock.size())) {
        // Bytes of this container: they move as it changes.
        const std::vector<uint8> copy(data, data + size);
        // The copy lies outside the block, so the recursive call takes the other branch.
        Set(id, copy.data(), copy.size());
        return;
    }
    size_t at = Locate(id);
    // A new ID gets an empty record at the end, which the resize below then grows.
    if (at == kNone) {
        at = fBlock.size();
        fBlock.resize(at + kHeader);
        Store(fBlock.data() + at, id.Get());
        Store(fBlock.data() + at + 4, 0);
    }
    const size_t old = SizeAt(at);
    auto bytes = fBlock.begin() + static_cast<std::ptrdiff_t>(at + kHeader);
    // Grows or shrinks the payload in place so later records stay contiguous; old 3 and size 5
    // inserts two zero bytes after the old payload.
    if (size > old)
        fBlock.insert(bytes + static_cast<std::ptrdiff_t>(old), size - old, uint8(0));
    else if (size < old)
        fBlock.erase(bytes + static_cast<std::ptrdiff_t>(size), bytes + static_cast<std::ptrdiff_t>(old));
    // Skipped for zero size, where data may be null.
    if (size)
        std::memcpy(fBlock.data() + at + kHeader, data, size);
    Store(fBlock.data() + at + 4, static_cast<uint32>(size));
}

bool ImplementationBytes::Erase(ImplementationID id)
{
    const size_t at = Locate(id);
    if (at == kNone)
        return false;
    const auto from = fBlock.begin() + static_cast<std::ptrdiff_t>(at);
    // Header and payload go together, and later records shift down by that many bytes.
    fBlock.erase(from, from + static_cast<std::ptrdiff_t>(kHeader + SizeAt(at)));
    return true;
}

size_t ImplementationBytes::Count() const
{
    size_t n = 0;
    for (size_t at = 0; at < fBlock.size(); at += kHeader + SizeAt(at))
        ++n;
    return n;
}

void ImplementationBytes::ItemXferBytes::Begin(ImplementationID id)
{
    std::vector<uint8>& block = fInto.fBlock;
    const size_t at = block.size();
    // fStart is the first payload byte, and the length field sits four bytes before it, where End
    // writes.
    block.resize(at + kHeader);
    Store(block.data() + at, id.Get());
    Store(block.data() + at + 4, 0);
    fStart = block.size();
    fPos = 0;
    fState = kStreamStateGood;
}

void ImplementationBytes::ItemXferBytes::End()
{
    std::vector<uint8>& block = fInto.fBlock;
    // The length is every byte from fStart to the block's end, so nothing else may be appended
    // before End.
    Store(block.data() + fStart - 4, static_cast<uint32>(block.size() - fStart));
}

uint32 ImplementationBytes::ItemXferBytes::Read(void*, uint32)
{
    // The sink is write-only; a read marks the stream failed.
    fState = kStreamStateFailure;
    return 0;
}

uint32 ImplementationBytes::ItemXferBytes::Write(void* buffer, uint32 count)
{
    std::vector<uint8>& block = fInto.fBlock;
    const uint8* bytes = static_cast<const uint8*>(buffer);
    const size_t at = fStart + fPos;
    // Appending is the usual case. After a backward Seek a write overwrites, and it grows the
    // block if it runs past the end.
    if (at == block.size()) {
        block.insert(block.end(), bytes, bytes + count);
    } else {
        if (at + count > block.size())
            block.resize(at + count);
        if (count)
            std::memcpy(block.data() + at, bytes, count);
    }
    fPos += count;
    return count;
}

uint64 ImplementationBytes::ItemXferBytes::Seek(int64 offset, int32 mode)
{
    const size_t length = fInto.fBlock.size() - fStart;
    int64 base = 0;
    if (mode == kSeekFromCurrent)
        base = static_cast<int64>(fPos);
    else if (mode == kSeekFromEnd)
        base = static_cast<int64>(length);
    // Any mode other than current or end counts from the record's start. A negative result clamps
    // to 0. A position past the end is kept, and the next Write zero-fills the gap through resize.
    const int64 to = base + offset;
    fPos = to < 0 ? 0 : static_cast<size_t>(to);
    return fPos;
}

void ImplementationBytes::ItemXferBytes::SetEndOfStream()
{
    // Only cuts the record at the current position; it never grows it.
    if (fStart + fPos < fInto.fBlock.size())
        fInto.fBlock.resize(fStart + fPos);
}
