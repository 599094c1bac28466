#include "Package.h"

#include "PlugroveCoreLib.h"
#include "TextChecks.h"
#include "Version.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/StreamCopier.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace plugrove {
namespace {

constexpr const char* kManifestName = "manifest.json";

// An entry name that is absolute, holds a backslash or a ".." part would be written outside the folder.
bool EscapesFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return true;
        start = slash + 1;
    }
    return false;
}

// The Unix file type is kept in the high half of the entry's external attributes, which lie at offset 38
// of its central directory record.
bool IsLink(const Poco::Zip::ZipFileInfo& info)
{
    const std::string raw = info.createHeader();
    if (raw.size() < 42)
        return false;
    const unsigned mode = static_cast<unsigned char>(raw[40]) | (static_cast<unsigned char>(raw[41]) << 8);
    return (mode & S_IFMT) == S_IFLNK;
}

bool ReadEntry(std::istream& in, const Poco::Zip::ZipLocalFileHeader& header, std::ostream& out)
{
    in.clear();
    Poco::Zip::ZipInputStream zip(in, header, true);
    Poco::StreamCopier::copyStream(zip, out);
    return !zip.bad();
}

} // namespace

Package::Package() = default;
Package::~Package() = default;

std::int32_t Package::Open(const std::string& path)
{
    fPath = path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return kPlugrovePackageNotFound;
    const std::string ext = Lower(fs::path(path).extension().string());
    if (ext != ".vxq" && ext != ".vqr")
        return kPlugroveUnsupportedPackage;
    fKind = ext.substr(1);

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kPlugrovePackageNotFound;
    std::string manifestText;
    try {
        fArchive = std::make_unique<Poco::Zip::ZipArchive>(in);
        if (fArchive->fileInfoBegin() == fArchive->fileInfoEnd())
            return kPlugrovePackageDamaged;
        for (auto it = fArchive->fileInfoBegin(); it != fArchive->fileInfoEnd(); ++it) {
            if (EscapesFolder(it->first))
                return kPlugroveEntryEscapes;
            if (IsLink(it->second))
                return kPlugroveEntryIsLink;
            if (fArchive->findHeader(it->first) == fArchive->headerEnd())
                return kPlugrovePackageDamaged;
        }
        auto manifest = fArchive->findHeader(kManifestName);
        if (manifest == fArchive->headerEnd())
            return kPlugroveManifestMissing;
        std::ostringstream text;
        if (!ReadEntry(in, manifest->second, text))
            return kPlugrovePackageDamaged;
        manifestText = text.str();
    } catch (const std::exception&) {
        return kPlugrovePackageDamaged;
    }
    return ReadManifest(manifestText);
}

std::int32_t Package::ReadManifest(const std::string& text)
{
    Manifest m;
    try {
        Poco::JSON::Parser parser;
        Poco::JSON::Object::Ptr object = parser.parse(text).extract<Poco::JSON::Object::Ptr>();
        m.id = object->optValue<std::string>("id", "");
        m.name = object->optValue<std::string>("name", "");
        m.version = object->optValue<std::string>("version", "");
        m.storeName = object->optValue<std::string>("storeName", "");
        m.allUsers = object->optValue<bool>("allUsers", true);
        m.licensed = object->optValue<bool>("licensed", false);
        m.encrypted = object->optValue<bool>("encrypted", false);
        Poco::JSON::Array::Ptr products = object->getArray("products");
        if (products)
            for (size_t i = 0; i < products->size(); ++i)
                m.products.push_back(products->getElement<std::string>(static_cast<unsigned>(i)));
    } catch (const std::exception&) {
        return kPlugroveManifestInvalid;
    }
    bool productsOk = !m.products.empty();
    for (const std::string& p : m.products)
        productsOk = productsOk && IsPlainText(p, kPlugroveProductTextSize - 1);
    if (!IsValidIdentifier(m.id) || !IsPlainText(m.name, 511) || !IsValidVersion(m.version) ||
        !(m.storeName.empty() || IsPlainText(m.storeName, 255)) || !productsOk)
        return kPlugroveManifestInvalid;
    fManifest = m;
    return kPlugroveOk;
}

std::int32_t Package::ExtractTo(const std::string& folder) const
{
    if (!fArchive)
        return kPlugrovePackageDamaged;
    std::ifstream in(fPath, std::ios::binary);
    if (!in)
        return kPlugrovePackageDamaged;
    try {
        for (auto it = fArchive->headerBegin(); it != fArchive->headerEnd(); ++it) {
            const std::string& name = it->first;
            if (name == kManifestName)
                continue;
            const fs::path target = fs::path(folder) / name;
            std::error_code ec;
            if (it->second.isDirectory()) {
                fs::create_directories(target, ec);
                if (ec)
                    return kPlugroveStoreWriteFailed;
                continue;
            }
            fs::create_directories(target.parent_path(), ec);
            if (ec)
                return kPlugroveStoreWriteFailed;
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            if (!out)
                return kPlugroveStoreWriteFailed;
            if (!ReadEntry(in, it->second, out))
                return kPlugrovePackageDamaged;
            out.close();
            if (!out)
                return kPlugroveStoreWriteFailed;
        }
    } catch (const std::exception&) {
        return kPlugrovePackageDamaged;
    }
    return kPlugroveOk;
}

} // namespace plugrove
