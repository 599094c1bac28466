#pragma once
/// The hash behind every value's Hash: SipHash-1-3 under a key drawn once per process. A peer that
/// chooses map keys cannot make them collide without the key, so a map of hostile keys costs what a
/// map of ordinary keys costs.
#include <cstddef>
#include <cstdint>

namespace rozozerezeda {
namespace impl {

class ContentHash
{
public:
    /// A hash keyed with the process key, with a tag that keeps the kinds of values apart.
    explicit ContentHash(uint64_t tag = 0) noexcept;

    /// Eight bytes, little-endian.
    void AddWord(uint64_t word) noexcept { Push(word, 8); }
    /// UTF-16 units, two bytes each.
    void AddUnits(const char16_t* units, std::size_t count) noexcept;
    /// Bytes taken as UTF-16 units (Latin-1 text hashes like the same text in units).
    void AddLatin1(const uint8_t* bytes, std::size_t count) noexcept;
    void AddBytes(const uint8_t* bytes, std::size_t count) noexcept;

    /// The 32-bit hash of everything added.
    uint32_t Finish() noexcept;

    /// One word under the key: for combining hashes without order (map entries).
    static uint64_t MixWord(uint64_t word) noexcept;

private:
    /// Appends the low `count` bytes (1 to 8) of `bits`.
    void Push(uint64_t bits, int count) noexcept;
    void Compress(uint64_t block) noexcept;

    uint64_t v0_, v1_, v2_, v3_;
    uint64_t pending_ = 0;
    int pendingBytes_ = 0;
    uint64_t length_ = 0;
};

} // namespace impl
} // namespace rozozerezeda
