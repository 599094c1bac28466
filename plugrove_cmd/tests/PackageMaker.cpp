/*
 * Builds zip test packages with Poco: a manifest.json from ManifestJson and the entries are stored
 * uncompressed, then the finished bytes are patched in place. Names the archive writer refuses are
 * written under placeholders of equal length and swapped back afterwards. Entries flagged as links
 * get Unix symbolic-link attributes in their central directory records.
 */
#include "PackageMaker.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A JSON string with only quote and backslash escaped; other control characters pass through as
// they are.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Marks the named entry's central directory record as a Unix symbolic link.
void MarkAsLink(std::string& zip, const std::string& name)
{
    // Walks the central directory headers by their signature; in each, bytes 28-29 hold the
    // little-endian name length and the name starts at byte 46.
    for (size_t pos = zip.find("PK\x01\x02"); pos != std::string::npos; pos = zip.find("PK\x01\x02", pos + 4)) {
        const size_t nameLength = static_cast<unsigned char>(zip[pos + 28]) |
                                  (static_cast<unsigned char>(zip[pos + 29]) << 8);
        if (zip.compare(pos + 46, nameLength, name) != 0)
            continue;
        zip[pos + 5] = 3; // made on Unix
        // Bytes 40-41 are the upper half of the external attributes, where Unix keeps the file
        // mode.
        zip[pos + 40] = static_cast<char>(0xFF);
        zip[pos + 41] = static_cast<char>(0xA1); // 0120777
    }
}

// The archive writer refuses names that leave the folder; such entries are written under a placeholder
// of the same length, whose bytes are then replaced in the local and central records.
bool Forged(const std::string& name)
{
    // Absolute names and any name containing .. count as forged, for example ../x or /etc/x.
    return (!name.empty() && name[0] == '/') || name.find("..") != std::string::npos;
}

std::string Placeholder(const std::string& name)
{
    return std::string(name.size(), 'Q');
}

} // namespace

std::string ManifestJson(const std::string& id, const std::string& name, const std::string& version,
                         const std::vector<std::string>& products, const std::string& extra)
{
    std::string list;
    for (const std::string& p : products)
        list += (list.empty() ? "" : ",") + Quoted(p);
    return "{\"id\":" + Quoted(id) + ",\"name\":" + Quoted(name) + ",\"version\":" + Quoted(version) +
           ",\"storeName\":\"Test Store\",\"products\":[" + list + "]" + extra + "}";
}

void MakePackage(const std::string& path, const std::string& manifest, const std::vector<PackageEntry>& entries)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ostringstream zipped;
    {
        Poco::Zip::Compress compress(zipped, true);
        auto add = [&](const std::string& name, const std::string& content) {
            if (!name.empty() && name.back() == '/') {
                compress.addDirectory(Poco::Path(name, Poco::Path::PATH_UNIX), Poco::DateTime());
                return;
            }
            std::istringstream in(content);
            // CM_STORE keeps the contents unchanged, so the written bytes can be searched and
            // patched as plain text.
            compress.addFile(in, Poco::DateTime(), Poco::Path(name, Poco::Path::PATH_UNIX),
                             Poco::Zip::ZipCommon::CM_STORE);
        };
        if (!manifest.empty())
            add("manifest.json", manifest);
        for (const PackageEntry& e : entries)
            add(Forged(e.name) ? Placeholder(e.name) : e.name, e.content);
        // close writes the central directory; the scope ends before the bytes are taken.
        compress.close();
    }
    std::string bytes = zipped.str();
    // Equal lengths keep every length field and offset valid, so the name bytes can be swapped in
    // both the local and the central record.
    for (const PackageEntry& e : entries)
        if (Forged(e.name))
            for (size_t pos = bytes.find(Placeholder(e.name)); pos != std::string::npos;
                 pos = bytes.find(Placeholder(e.name), pos + 1))
                bytes.replace(pos, e.name.size(), e.name);
    for (const PackageEntry& e : entries)
        if (e.link)
            MarkAsLink(bytes, e.name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
