#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plugrove {

class ByteSource;

/// One entry of a ZIP archive, as its central directory record and its local header both give it.
struct ZipEntry
{
    std::string name;
    std::uint16_t madeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;           ///< declared; what is read is checked against it
    std::uint64_t headerOffset = 0;   ///< the local header
    std::uint64_t dataOffset = 0;     ///< the compressed data
    std::uint64_t end = 0;            ///< past the data and its descriptor

    bool IsDirectory() const { return !name.empty() && name.back() == '/'; }
    bool IsEncrypted() const { return (flags & 0x0001) != 0; }
    /// A Unix symbolic link (the file type in the high half of the external attributes).
    bool IsLink() const;
};

/// A strict reader of ZIP archives. An archive is accepted only when its central directory and its local
/// headers describe the same entries: every local header is listed, every record's local header agrees with
/// it on name, method, flags and sizes, and the entries follow one another from the first byte to the central
/// directory with nothing between them. ZIP64, multi-disk archives and methods other than stored and
/// deflated are refused; encrypted entries are listed but never copied.
class ZipReader
{
public:
    enum class CopyResult
    {
        Ok,
        Damaged,     ///< the data does not inflate to the declared size and checksum
        OverBudget,  ///< more bytes than the budget allows
        SinkFailed   ///< the sink refused a write
    };
    /// Receives the entry's bytes in order; returns false to stop.
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    explicit ZipReader(const ByteSource& source) : fSource(source) {}

    /// Reads and cross-checks the archive's directory; false when the archive is damaged or unsupported.
    bool Read();
    const std::vector<ZipEntry>& Entries() const { return fEntries; }
    /// The entry of that exact name, or null.
    const ZipEntry* Find(const std::string& name) const;

    /// Passes the entry's uncompressed bytes to the sink. Stops as soon as the bytes read exceed the
    /// declared size or the budget; checks the size and CRC-32 at the end.
    CopyResult Copy(const ZipEntry& entry, std::uint64_t budget, const Sink& sink) const;

private:
    bool Parse();
    bool ReadLocal(ZipEntry& entry, std::uint64_t directoryOffset) const;

    const ByteSource& fSource;
    std::vector<ZipEntry> fEntries;
};

} // namespace plugrove
