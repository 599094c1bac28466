/*
 * Computes keyed 32-bit content hashes. A per-process random key seeds four 64-bit state words;
 * Push packs input into 64-bit blocks, Round mixes each block in, and Finish folds the state down.
 * The typed adders lay out data so that UTF-16 units and Latin-1 bytes of the same text produce
 * identical blocks. The key is drawn once per process, so hash values differ between runs and must
 * not be stored or compared across processes.
 */
#include "rozozerezeda/impl/ContentHash.h"

#include <chrono>
#include <sys/random.h>
#include <unistd.h>

namespace rozozerezeda {
namespace impl {

namespace {

struct Key
{
    uint64_t k0;
    uint64_t k1;
};

uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Key DrawKey()
{
    Key key{};
    // GRND_NONBLOCK makes getrandom fail instead of waiting while the kernel pool is not ready.
    // Only a full 16-byte read is accepted.
    if (::getrandom(&key, sizeof key, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof key))
        return key;
    // No entropy yet (very early boot): a key from the clock, the process and the address space.
    uint64_t state = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())
                     ^ (static_cast<uint64_t>(::getpid()) << 32) ^ reinterpret_cast<uintptr_t>(&key);
    key.k0 = SplitMix(state);
    key.k1 = SplitMix(state);
    return key;
}

const Key& ProcessKey() noexcept
{
    // Function-local static: drawn once on first use and shared by every hash in the process.
    static const Key key = DrawKey();
    return key;
}

inline uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void Round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
{
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
}

} // namespace

ContentHash::ContentHash(uint64_t tag) noexcept
{
    const Key& key = ProcessKey();
    // Each state word combines one key half with a fixed constant: v0 and v2 take k0, v1 and v3
    // take k1.
    v0_ = key.k0 ^ 0x736f6d6570736575ull;
    v1_ = key.k1 ^ 0x646f72616e646f6dull;
    v2_ = key.k0 ^ 0x6c7967656e657261ull;
    v3_ = key.k1 ^ 0x7465646279746573ull;
    // Tag 0 adds nothing, so untagged hashes start from the bare key.
    if (tag != 0)
        AddWord(tag);
}

void ContentHash::Compress(uint64_t block) noexcept
{
    v3_ ^= block;
    Round(v0_, v1_, v2_, v3_);
    v0_ ^= block;
}

// Gathers bytes low-end first into pending_ and compresses each full 8-byte block. Example: with 2
// bytes pending, an 8-byte push fills the 6 free bytes and compresses the block, then keeps the
// top 2 bytes of bits as the new pending_.
void ContentHash::Push(uint64_t bits, int count) noexcept
{
    length_ += static_cast<uint64_t>(count);
    if (pendingBytes_ == 0) {
        if (count == 8)
            Compress(bits);
        else {
            pending_ = bits;
            pendingBytes_ = count;
        }
        return;
    }
    pending_ |= bits << (8 * pendingBytes_);
    const int room = 8 - pendingBytes_;
    if (count < room) {
        pendingBytes_ += count;
        return;
    }
    Compress(pending_);
    pendingBytes_ = count - room;
    pending_ = pendingBytes_ ? bits >> (8 * room) : 0;
}

void ContentHash::AddUnits(const char16_t* units, std::size_t count) noexcept
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        Push(uint64_t(units[i]) | (uint64_t(units[i + 1]) << 16) | (uint64_t(units[i + 2]) << 32)
                 | (uint64_t(units[i + 3]) << 48),
             8);
    for (; i < count; ++i)
        Push(units[i], 2);
}

void ContentHash::AddLatin1(const uint8_t* bytes, std::size_t count) noexcept
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4)
        Push(uint64_t(bytes[i]) | (uint64_t(bytes[i + 1]) << 16) | (uint64_t(bytes[i + 2]) << 32)
                 | (uint64_t(bytes[i + 3]) << 48),
             8);
    for (; i < count; ++i)
        Push(bytes[i], 2);
}

void ContentHash::AddBytes(const uint8_t* bytes, std::size_t count) noexcept
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        for (int b = 7; b >= 0; --b)
            word = (word << 8) | bytes[i + static_cast<std::size_t>(b)];
        Push(word, 8);
    }
    for (; i < count; ++i)
        Push(bytes[i], 1);
}

uint32_t ContentHash::Finish() noexcept
{
    // The last block carries any pending bytes in its low bytes and the low 8 bits of the byte
    // length in its top byte.
    Compress((pendingBytes_ ? pending_ : 0) | (length_ << 56));
    v2_ ^= 0xff;
    Round(v0_, v1_, v2_, v3_);
    Round(v0_, v1_, v2_, v3_);
    Round(v0_, v1_, v2_, v3_);
    const uint64_t h = v0_ ^ v1_ ^ v2_ ^ v3_;
    // Folds the 64-bit result to 32 bits by xoring its halves.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

uint64_t ContentHash::MixWord(uint64_t word) noexcept
{
    ContentHash h;
    h.AddWord(word);
    h.Finish();
    // Returns the full 64-bit xor of the state rather than the folded 32-bit value.
    return h.v0_ ^ h.v1_ ^ h.v2_ ^ h.v3_;
}

} // namespace impl
} // namespace rozozerezeda
