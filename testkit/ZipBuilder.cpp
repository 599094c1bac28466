/*
 * Writes a ZIP archive byte by byte from a list of entries, so that tests can give readers both
 * well-formed and inconsistent archives. For each entry it writes a local header and the data,
 * unless the entry only points at another entry's header. If the entry is listed, it also adds a
 * central directory record. The directory follows all the data and is closed by the
 * end-of-central-directory record.
 */
#include "ZipBuilder.h"

#include <Poco/Checksum.h>
#include <Poco/DeflatingStream.h>

#include <sstream>

namespace {

void Put16(std::string& out, std::uint32_t v)
{
    // Little-endian: Put16(out, 0x1234) appends 0x34 and then 0x12, and bits above 16 are dropped.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Deflate(const std::string& data)
{
    std::ostringstream out;
    {
        // Negative window bits ask zlib for raw deflate with no header, the form that ZIP stores;
        // 6 is the compression level.
        Poco::DeflatingOutputStream deflater(out, -15, 6);
        deflater << data;
        // close flushes the remaining compressed bytes into out before str reads it.
        deflater.close();
    }
    return out.str();
}

} // namespace

std::string BuildZip(const std::vector<ZipBuilderEntry>& entries)
{
    std::string zip, directory;
    std::vector<std::uint32_t> offsets;
    std::uint16_t listed = 0;
    for (const ZipBuilderEntry& e : entries) {
        // Every entry gets an offset, even one that writes no local header, so centralPointsAt
        // indexes match positions in entries.
        offsets.push_back(static_cast<std::uint32_t>(zip.size()));
        const std::string data = e.deflate ? Deflate(e.data) : e.data;
        Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
        // The CRC covers the uncompressed data, and the size defaults to that data's length, while
        // data.size() is the stored length.
        crc.update(e.data);
        const std::uint16_t method = static_cast<std::uint16_t>(e.method >= 0 ? e.method : e.deflate ? 8 : 0);
        const std::uint16_t flags = static_cast<std::uint16_t>(e.flags | (e.descriptor ? 0x0008 : 0));
        const std::uint32_t size = static_cast<std::uint32_t>(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        const std::string& localName = e.localName.empty() ? e.name : e.localName;
        if (e.centralPointsAt < 0) {
            Put32(zip, 0x04034b50);
            Put16(zip, 20);
            Put16(zip, flags);
            Put16(zip, e.localMethod >= 0 ? static_cast<std::uint32_t>(e.localMethod) : method);
            Put32(zip, 0);
            // With a data descriptor, the CRC and sizes here are zero, and the real values follow
            // the data.
            Put32(zip, e.descriptor ? 0 : crc.checksum());
            Put32(zip, e.descriptor ? 0 : static_cast<std::uint32_t>(data.size()));
            Put32(zip, e.descriptor ? 0 : e.localSize >= 0 ? static_cast<std::uint32_t>(e.localSize) : size);
            Put16(zip, static_cast<std::uint32_t>(localName.size()));
            Put16(zip, 0);
            zip += localName;
            zip += data;
            if (e.descriptor) {
                Put32(zip, 0x08074b50);
                Put32(zip, crc.checksum());
                Put32(zip, static_cast<std::uint32_t>(data.size()));
                Put32(zip, size);
            }
        }
        if (!e.listed)
            continue;
        ++listed;
        Put32(directory, 0x02014b50);
        Put16(directory, (3 << 8) | 20);
        Put16(directory, 20);
        Put16(directory, flags);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc.checksum());
        Put32(directory, static_cast<std::uint32_t>(data.size()));
        Put32(directory, size);
        Put16(directory, static_cast<std::uint32_t>(e.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, e.externalAttributes);
        // offsets.at throws std::out_of_range when centralPointsAt names an entry that has not
        // been reached yet.
        Put32(directory, e.centralPointsAt >= 0 ? offsets.at(static_cast<size_t>(e.centralPointsAt)) : offsets.back());
        directory += e.name;
    }
    const std::uint32_t directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, listed);
    Put16(zip, listed);
    Put32(zip, static_cast<std::uint32_t>(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}
