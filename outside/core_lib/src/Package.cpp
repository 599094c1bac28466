/*
 * Opens a vxq or vqr zip package, from a file or from bytes in memory, checks every entry name,
 * the declared sizes and the manifest, and later extracts the other entries into a folder. Open
 * and OpenBytes both end in ReadArchive, which builds the ZipReader over fSource that ExtractTo
 * uses afterwards, so fSource must live as long as fReader. ExtractTo reports a damaged package
 * when no archive was read. MaxExtractedBytesSetting reads the extraction limit from the
 * environment.
 */
#include "Package.h"

#include "ByteSource.h"
#include "JsonFields.h"
#include "PlugroveCoreLib.h"
#include "TextChecks.h"
#include "ZipReader.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plugrove {
namespace {

constexpr const char* kManifestName = "manifest.json";

// An entry name that is absolute, holds a backslash, a control character or a ".." part would be written
// outside the folder, or somewhere else than it says.
bool EscapesFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return true;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return true;
    // The loop runs while start <= size so the part after the last slash is checked too: "a/.."
    // yields "a" and ".." and fails, while "a..b" passes.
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

// The path an entry name is written to: "." and empty parts dropped.
std::string NormalName(const std::string& name)
{
    // Examples: "p/./b.txt" and "p//b.txt" both give "p/b.txt"; "d/" gives "d", so a folder entry
    // "d/" collides with a file "d".
    std::string normal;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::size_t length = slash - start;
        if (length != 0 && !(length == 1 && name[start] == '.')) {
            if (!normal.empty())
                normal += '/';
            normal.append(name, start, length);
        }
        start = slash + 1;
    }
    return normal;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried; a zero-byte write counts as failure so the loop cannot
        // spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::int32_t StatusOf(ZipReader::CopyResult result)
{
    switch (result) {
    case ZipReader::CopyResult::Ok: return kPlugroveOk;
    case ZipReader::CopyResult::SinkFailed: return kPlugroveStoreWriteFailed;
    case ZipReader::CopyResult::OverBudget: return kPlugrovePackageTooLarge;
    // Every other copy result is reported as a damaged package.
    default: return kPlugrovePackageDamaged;
    }
}

} // namespace

bool MaxExtractedBytesSetting(std::uint64_t& limit)
{
    // The default is set first, so an unset or empty variable returns true with it, and every
    // false return also leaves the default in place.
    limit = kDefaultMaxExtractedBytes;
    const char* text = std::getenv("PLUGROVE_MAX_EXTRACTED_BYTES");
    if (!text || !*text)
        return true;
    std::uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(*c - '0');
        // value * 10 + digit fits only while value <= (UINT64_MAX - digit) / 10;
        // "18446744073709551615" passes, "18446744073709551616" fails on its last digit. Signs,
        // spaces and zero are refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (value == 0)
        return false;
    limit = value;
    return true;
}

std::string PackageKindOf(const std::string& path)
{
    const std::string ext = Lower(fs::path(path).extension().string());
    // The extension without its dot: "pkg.vqr" gives "vqr", a name without an extension gives
    // empty.
    return ext.empty() ? ext : ext.substr(1);
}

bool IsSignInFreeKind(const std::string& kind)
{
    return kind == "vqr";
}

Package::Package() = default;
Package::~Package() = default;

std::int32_t Package::Open(const std::string& path, const PackageRules& rules)
{
    fPath = path;
    fRules = rules;
    // A file the user may not read, or that lies in a folder the user may not enter, is there all the same.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno == EACCES ? kPlugrovePackageUnreadable : kPlugrovePackageNotFound;
    // A folder or other non-regular file counts as not found.
    if (!S_ISREG(info.st_mode))
        return kPlugrovePackageNotFound;
    fKind = PackageKindOf(path);
    if (fKind != "vxq" && fKind != "vqr")
        return kPlugroveUnsupportedPackage;
    int error = 0;
    fSource = FileSource::Open(path, error);
    if (!fSource)
        return error == EACCES || error == EPERM ? kPlugrovePackageUnreadable : kPlugrovePackageNotFound;
    return ReadArchive();
}

std::int32_t Package::OpenBytes(std::string bytes, const std::string& kind, const PackageRules& rules)
{
    fPath.clear();
    fRules = rules;
    fKind = Lower(kind);
    if (fKind != "vxq" && fKind != "vqr")
        return kPlugroveUnsupportedPackage;
    fSource = std::make_unique<MemorySource>(std::move(bytes));
    return ReadArchive();
}

std::int32_t Package::ReadArchive()
{
    fReader = std::make_unique<ZipReader>(*fSource);
    if (!fReader->Read())
        return kPlugrovePackageDamaged;
    std::uint64_t declared = 0;
    for (const ZipEntry& entry : fReader->Entries()) {
        // All names are checked before any size or content, so one bad name refuses the whole
        // package.
        if (EscapesFolder(entry.name))
            return kPlugroveEntryEscapes;
        if (entry.IsLink())
            return kPlugroveEntryIsLink;
    }
    // "p/./b.txt" and "p//b.txt" are written where "p/b.txt" is: one would silently replace the other.
    std::set<std::string> paths;
    for (const ZipEntry& entry : fReader->Entries())
        if (!paths.insert(NormalName(entry.name)).second)
            return kPlugrovePackageDamaged;
    for (const ZipEntry& entry : fReader->Entries()) {
        // An encrypted entry always stops reading; skipEncrypted only chooses which status is
        // returned.
        if (entry.IsEncrypted())
            return fRules.skipEncrypted ? kPlugroveEncryptedSkipped : kPlugroveEntryEncrypted;
        // The manifest is never extracted and has its own cap, so its size stays out of the total.
        if (entry.name != kManifestName)
            declared += entry.size;
    }
    // Declared sizes only refuse early; extraction counts what it really writes.
    if (declared > fRules.maxExtractedBytes)
        return kPlugrovePackageTooLarge;
    const ZipEntry* manifest = fReader->Find(kManifestName);
    if (!manifest)
        return kPlugroveManifestMissing;
    if (manifest->size > kMaxManifestBytes)
        return kPlugrovePackageTooLarge;
    std::string text;
    const ZipReader::CopyResult read =
        fReader->Copy(*manifest, kMaxManifestBytes, [&](const char* data, std::size_t n) {
            text.append(data, n);
            return true;
        });
    if (read != ZipReader::CopyResult::Ok)
        return StatusOf(read);
    return ReadManifest(text);
}

std::int32_t Package::ReadManifest(const std::string& text)
{
    Manifest m;
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var root = parser.parse(text);
        // A manifest whose root is an array or scalar is invalid.
        if (root.type() != typeid(Poco::JSON::Object::Ptr))
            return kPlugroveManifestInvalid;
        const Poco::JSON::Object::Ptr object = root.extract<Poco::JSON::Object::Ptr>();
        // Evaluation stops at the first failing reader; a missing optional member keeps the
        // Manifest default.
        if (!ReadText(*object, "id", m.id, true) || !ReadText(*object, "name", m.name, true) ||
            !ReadText(*object, "version", m.version, true) || !ReadText(*object, "storeName", m.storeName, false) ||
            !ReadTexts(*object, "products", m.products, true) || !ReadFlag(*object, "allUsers", m.allUsers, false) ||
            !ReadFlag(*object, "licensed", m.licensed, false) || !ReadFlag(*object, "encrypted", m.encrypted, false))
            return kPlugroveManifestInvalid;
    } catch (const std::exception&) {
        // Parse errors and the exceptions Poco throws on bad extraction become an invalid
        // manifest.
        return kPlugroveManifestInvalid;
    }
    if (!ExtensionFieldsValid(m.id, m.name, m.version, m.storeName, m.products))
        return kPlugroveManifestInvalid;
    // fManifest is assigned only after every check, so a failed read keeps the earlier value.
    fManifest = m;
    return kPlugroveOk;
}

std::int32_t Package::ExtractTo(const std::string& folder) const
{
    if (!fReader)
        return kPlugrovePackageDamaged;
    std::uint64_t written = 0;
    for (const ZipEntry& entry : fReader->Entries()) {
        if (entry.name == kManifestName)
            continue;
        // The raw entry name is joined here; ReadArchive already refused names that leave the
        // folder.
        const fs::path target = fs::path(folder) / entry.name;
        std::error_code ec;
        if (entry.IsDirectory()) {
            fs::create_directories(target, ec);
            if (ec)
                return kPlugroveStoreWriteFailed;
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return kPlugroveStoreWriteFailed;
        // O_NOFOLLOW makes open fail when the final component is a symbolic link; O_TRUNC
        // overwrites an existing file.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return kPlugroveStoreWriteFailed;
        const ZipReader::CopyResult result =
            fReader->Copy(entry, fRules.maxExtractedBytes - written, [&](const char* data, std::size_t n) {
                written += n;
                return WriteAll(fd, data, n);
            });
        // The file is closed before the result is checked, so it is closed on every path; a close
        // error is reported only when the copy itself succeeded.
        if (::close(fd) != 0 && result == ZipReader::CopyResult::Ok)
            return kPlugroveStoreWriteFailed;
        if (result != ZipReader::CopyResult::Ok)
            return StatusOf(result);
    }
    return kPlugroveOk;
}

} // namespace plugrove
