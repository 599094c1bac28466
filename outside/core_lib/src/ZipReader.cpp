/*
 * Reads a ZIP archive through a ByteSource. It lists the entries from the central directory,
 * checks each against its local header and any data descriptor, and copies one entry's data into a
 * sink. Read must succeed before Find or Copy see any entry, and a failed parse leaves the list
 * empty. Parse refuses archives spread over disks, all-ones sizes, counts or offsets, repeated
 * names, and gaps or overlaps between entries. Copy inflates deflated data and checks the declared
 * size, a caller's budget and the CRC-32 while it streams.
 */
#include "ZipReader.h"

#include "ByteSource.h"

#include <Poco/Checksum.h>
#include <Poco/InflatingStream.h>

#include <algorithm>
#include <istream>
#include <set>
#include <streambuf>
#include <string>
#include <sys/stat.h>

namespace plugrove {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr int kRawDeflate = -15; // window bits of a deflate stream without zlib header and trailer
// The flag bits that the two headers must agree on: encrypted, data descriptor.
constexpr std::uint16_t kComparedFlags = 0x0009;

// Fields are little-endian, so the first byte is the low one.
std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads a byte range of the source as a stream.
class RangeStreamBuf : public std::streambuf
{
public:
    // Serves the range front to back, refilling its buffer with at most 16384 bytes per ReadAt. A
    // range of 20000 bytes takes two reads, of 16384 and 3616 bytes. A failed read ends the stream
    // early, so Copy then finds too few bytes or a wrong CRC.
    RangeStreamBuf(const ByteSource& source, std::uint64_t offset, std::uint64_t size)
        : fSource(source), fOffset(offset), fLeft(size)
    {
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (fLeft == 0)
            return traits_type::eof();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(fLeft, sizeof fBuffer));
        if (!fSource.ReadAt(fOffset, fBuffer, n))
            return traits_type::eof();
        fOffset += n;
        fLeft -= n;
        setg(fBuffer, fBuffer, fBuffer + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    const ByteSource& fSource;
    std::uint64_t fOffset;
    std::uint64_t fLeft;
    char fBuffer[16384];
};

} // namespace

bool ZipEntry::IsLink() const
{
    // The file-type bits are taken from the high half of the external attributes, where the Unix
    // mode is stored.
    return ((externalAttributes >> 16) & S_IFMT) == S_IFLNK;
}

bool ZipReader::Read()
{
    // Clearing before and after Parse keeps a failed or repeated Read from leaving entries
    // half-read.
    fEntries.clear();
    if (Parse())
        return true;
    fEntries.clear();
    return false;
}

bool ZipReader::Parse()
{
    const std::uint64_t size = fSource.Size();
    if (size < kEndSize)
        return false;

    // The end record is the one whose comment runs exactly to the end of the file.
    const std::size_t tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + 0xFFFF));
    // The end record is 22 bytes and its comment at most 65535, so the tail holds every possible
    // start. The scan goes backward: for a 100-byte file with no comment, the first candidate is
    // at 78, with a comment length that must be 0.
    std::vector<unsigned char> tail(tailSize);
    if (!fSource.ReadAt(size - tailSize, tail.data(), tailSize))
        return false;
    std::size_t end = tailSize - kEndSize + 1;
    bool found = false;
    while (end-- > 0) {
        const unsigned char* p = tail.data() + end;
        if (U32(p) == kEndSignature && U16(p + 20) == tailSize - end - kEndSize) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    const unsigned char* e = tail.data() + end;
    const std::uint64_t endOffset = size - tailSize + end;
    const std::uint16_t entriesHere = U16(e + 8), entries = U16(e + 10);
    const std::uint32_t directorySize = U32(e + 12), directoryOffset = U32(e + 16);
    // Requires disk 0, one consistent non-zero count, and a directory that ends exactly where the
    // end record begins.
    if (U16(e + 4) != 0 || U16(e + 6) != 0 || entriesHere != entries || entries == 0 || entries == 0xFFFF ||
        directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF ||
        std::uint64_t(directoryOffset) + directorySize != endOffset)
        return false;

    std::vector<unsigned char> directory(directorySize);
    if (!fSource.ReadAt(directoryOffset, directory.data(), directory.size()))
        return false;
    std::set<std::string> names;
    std::size_t pos = 0;
    for (unsigned i = 0; i < entries; ++i) {
        // Each length is compared with the bytes still left after pos, subtracting first, so large
        // lengths cannot overflow the test.
        if (directory.size() - pos < kCentralSize)
            return false;
        const unsigned char* c = directory.data() + pos;
        if (U32(c) != kCentralSignature)
            return false;
        const std::size_t nameLength = U16(c + 28), extraLength = U16(c + 30), commentLength = U16(c + 32);
        if (directory.size() - pos - kCentralSize < nameLength + extraLength + commentLength)
            return false;
        ZipEntry entry;
        entry.madeBy = U16(c + 4);
        entry.flags = U16(c + 8);
        entry.method = U16(c + 10);
        entry.crc = U32(c + 16);
        entry.compressedSize = U32(c + 20);
        entry.size = U32(c + 24);
        entry.externalAttributes = U32(c + 38);
        entry.headerOffset = U32(c + 42);
        entry.name.assign(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
        // The entry's start-disk field must also be 0, matching the end record.
        if (U16(c + 34) != 0 || entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF ||
            entry.headerOffset == 0xFFFFFFFF)
            return false;
        // An encrypted entry is listed whatever its method, so that it can be refused as encrypted;
        // it is never copied.
        if (!entry.IsEncrypted() && entry.method != kStored && entry.method != kDeflated)
            return false;
        if ((!entry.IsEncrypted() && entry.method == kStored && entry.compressedSize != entry.size) ||
            (entry.IsDirectory() && entry.size))
            return false;
        // Duplicate names are refused, so the first match in Find is the only one.
        if (!names.insert(entry.name).second)
            return false;
        // Fills dataOffset and end, which the tiling check below relies on.
        if (!ReadLocal(entry, directoryOffset))
            return false;
        fEntries.push_back(std::move(entry));
        pos += kCentralSize + nameLength + extraLength + commentLength;
    }
    // The directory must be used up exactly, leaving no bytes unaccounted for.
    if (pos != directory.size())
        return false;

    // The entries tile the file up to the central directory, so no local header can hide between them.
    std::vector<const ZipEntry*> byOffset;
    for (const ZipEntry& entry : fEntries)
        byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ZipEntry* a, const ZipEntry* b) { return a->headerOffset < b->headerOffset; });
    // For example, if the first entry spans 0 to 120, the next must start at 120, and the last
    // must end at directoryOffset.
    std::uint64_t expected = 0;
    for (const ZipEntry* entry : byOffset) {
        if (entry->headerOffset != expected)
            return false;
        expected = entry->end;
    }
    return expected == directoryOffset;
}

bool ZipReader::ReadLocal(ZipEntry& entry, std::uint64_t directoryOffset) const
{
    unsigned char h[kLocalSize];
    // The fixed local header must fit wholly before the central directory.
    if (entry.headerOffset > directoryOffset || directoryOffset - entry.headerOffset < kLocalSize ||
        !fSource.ReadAt(entry.headerOffset, h, kLocalSize) || U32(h) != kLocalSignature)
        return false;
    const std::uint16_t flags = U16(h + 6), method = U16(h + 8);
    const std::uint32_t crc = U32(h + 14), compressedSize = U32(h + 18), size = U32(h + 22);
    const std::size_t nameLength = U16(h + 26), extraLength = U16(h + 28);
    // Both headers must agree on method, on the encrypted and descriptor bits, and on name length.
    if (method != entry.method || (flags & kComparedFlags) != (entry.flags & kComparedFlags) ||
        nameLength != entry.name.size())
        return false;
    const bool descriptor = (entry.flags & 0x0008) != 0;
    // With a data descriptor the local header may leave the checksum and sizes at zero.
    auto agrees = [&](std::uint64_t local, std::uint64_t central) {
        return local == central || (descriptor && local == 0);
    };
    if (!agrees(crc, entry.crc) || !agrees(compressedSize, entry.compressedSize) || !agrees(size, entry.size))
        return false;
    std::string name(nameLength, '\0');
    if (!fSource.ReadAt(entry.headerOffset + kLocalSize, name.data(), nameLength) || name != entry.name)
        return false;

    // Data follows the local name and the local extra field, whose length may differ from the
    // central one.
    entry.dataOffset = entry.headerOffset + kLocalSize + nameLength + extraLength;
    entry.end = entry.dataOffset + entry.compressedSize;
    if (entry.end > directoryOffset)
        return false;
    if (descriptor) {
        // The descriptor repeats the checksum and sizes, with or without its signature.
        unsigned char d[16];
        // The descriptor must fit before the directory. The 16-byte form with a signature is tried
        // first, then the 12-byte form without it.
        const std::uint64_t room = directoryOffset - entry.end;
        auto matches = [&](const unsigned char* p) {
            return U32(p) == entry.crc && U32(p + 4) == entry.compressedSize && U32(p + 8) == entry.size;
        };
        if (room >= 16 && fSource.ReadAt(entry.end, d, 16) && U32(d) == kDescriptorSignature && matches(d + 4))
            entry.end += 16;
        else if (room >= 12 && fSource.ReadAt(entry.end, d, 12) && matches(d))
            entry.end += 12;
        else
            return false;
    }
    return true;
}

const ZipEntry* ZipReader::Find(const std::string& name) const
{
    for (const ZipEntry& entry : fEntries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// Returns Damaged for an encrypted entry, a stream error, an exception, more data than declared,
// or a size or CRC mismatch at the end. Bytes already passed to the sink stay there whatever the
// result.
ZipReader::CopyResult ZipReader::Copy(const ZipEntry& entry, std::uint64_t budget, const Sink& sink) const
{
    if (entry.IsEncrypted())
        return CopyResult::Damaged;
    const bool deflated = entry.method == kDeflated;
    RangeStreamBuf raw(fSource, entry.dataOffset, entry.compressedSize);
    std::istream rawStream(&raw);
    Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
    std::uint64_t total = 0;
    char buffer[65536];
    try {
        // The inflating stream is built in both cases but read only for a deflated entry.
        Poco::InflatingInputStream inflated(rawStream, kRawDeflate);
        std::istream& in = deflated ? static_cast<std::istream&>(inflated) : rawStream;
        for (;;) {
            in.read(buffer, sizeof buffer);
            const std::size_t n = static_cast<std::size_t>(in.gcount());
            if (n == 0)
                break;
            total += n;
            // The declared size is checked before the budget, so an entry that overruns both is
            // reported as damaged.
            if (total > entry.size)
                return CopyResult::Damaged; // more than declared: the declared size is not believed
            if (total > budget)
                return CopyResult::OverBudget;
            crc.update(buffer, static_cast<unsigned>(n));
            if (!sink(buffer, n))
                return CopyResult::SinkFailed;
        }
        if (in.bad())
            return CopyResult::Damaged;
    } catch (const std::exception&) {
        return CopyResult::Damaged;
    }
    // Comparing total with the declared size also catches data that ends too soon.
    return total == entry.size && crc.checksum() == entry.crc ? CopyResult::Ok : CopyResult::Damaged;
}

} // namespace plugrove
