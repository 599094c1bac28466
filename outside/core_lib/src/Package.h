#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plugrove {

class ByteSource;
class ZipReader;

/// What a package's "manifest.json" says about its extension.
struct Manifest
{
    std::string id;
    std::string name;
    std::string version;
    std::string storeName;
    std::vector<std::string> products; ///< product names the extension is made for
    bool allUsers = true;              ///< whether it may be installed for all users
    bool licensed = false;             ///< needs sign-in credentials, unless its kind is sign-in free
    bool encrypted = false;
};

/// The most bytes a package's "manifest.json" may hold.
constexpr std::uint64_t kMaxManifestBytes = 1 << 20;
/// The most payload bytes a package may extract unless the setting says otherwise.
constexpr std::uint64_t kDefaultMaxExtractedBytes = std::uint64_t(2) << 30;

/// The extraction limit: the setting PLUGROVE_MAX_EXTRACTED_BYTES, or the default when it is unset or empty.
/// False when the setting is anything but a positive decimal number of bytes that fits 64 bits ("0",
/// "-1", "1e3", "0x10", "10KB", " 5").
bool MaxExtractedBytesSetting(std::uint64_t& limit);

/// The kind of package a path names: its extension in lower case without the dot ("vxq", "vqr"), empty
/// when it has none ("ab", ".vqr").
std::string PackageKindOf(const std::string& path);
/// Whether a package of this kind is installed without sign-in, whatever its manifest says: "vqr".
bool IsSignInFreeKind(const std::string& kind);

/// What a package may hold.
struct PackageRules
{
    std::uint64_t maxExtractedBytes = kDefaultMaxExtractedBytes;
    /// An encrypted entry makes the package skipped (kPlugroveEncryptedSkipped), not refused
    /// (kPlugroveEntryEncrypted).
    bool skipEncrypted = false;
};

/// An extension package: a ZIP file ending in ".vxq" or ".vqr" that holds "manifest.json" at its root;
/// every other entry is the payload, extracted into the extension's folder as it is named in the package.
class Package
{
public:
    Package();
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    /// Opens and checks the package: the file type, the archive (its central directory and local headers
    /// must agree), every entry name (none may leave the extension folder or be a link, and no two may name
    /// one path once "." and empty parts are dropped: kPlugrovePackageDamaged) and the manifest.
    /// The file stays open until the package is destroyed. A manifest over kMaxManifestBytes, or a payload
    /// that declares more than the rules' limit, gives kPlugrovePackageTooLarge; an entry with the
    /// "encrypted" flag is never extracted. Returns 0 or the library's failure status.
    std::int32_t Open(const std::string& path, const PackageRules& rules = PackageRules());
    /// Checks a package held in memory, as Open does for a file of that kind ("vxq" or "vqr").
    std::int32_t OpenBytes(std::string bytes, const std::string& kind, const PackageRules& rules = PackageRules());

    const Manifest& GetManifest() const { return fManifest; }
    const std::string& Path() const { return fPath; }
    /// The file's extension in lower case: "vxq" or "vqr".
    const std::string& Kind() const { return fKind; }

    /// Writes the payload, exactly the entries that Open checked, into folder, which must exist and be
    /// empty. The bytes actually inflated count, not the sizes the entries declare: past the limit given
    /// to Open it stops with kPlugrovePackageTooLarge. Returns 0, kPlugrovePackageDamaged,
    /// kPlugrovePackageTooLarge or kPlugroveStoreWriteFailed; the caller removes the folder after a failure.
    std::int32_t ExtractTo(const std::string& folder) const;

private:
    std::int32_t ReadArchive();
    std::int32_t ReadManifest(const std::string& text);

    std::string fPath;
    std::string fKind;
    PackageRules fRules;
    Manifest fManifest;
    std::unique_ptr<ByteSource> fSource;
    std::unique_ptr<ZipReader> fReader;
};

} // namespace plugrove
