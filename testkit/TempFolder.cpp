/*
 * Makes a uniquely named folder under the system temporary folder and removes it, with its
 * contents, on destruction; it can also list the folder's entries and read whole files.
 */
#include "TempFolder.h"

#include "KnownFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testkit {

TempFolder::TempFolder(const std::string& prefix)
{
    const std::string pattern = platform::JoinPath(platform::TempFolder(), prefix + "-XXXXXX");
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a folder like " + pattern);
    fPath = buffer.data();
}

TempFolder::~TempFolder()
{
    namespace fs = std::filesystem;
    // Tests leave folders without write or search permission behind; give the owner both back first, or
    // the removal fails for a user other than root.
    std::error_code ec;
    fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(fPath, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ignored;
        // Symbolic links to folders are skipped, so permissions outside the folder are never
        // changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    std::error_code ignored;
    // All errors are swallowed, so the destructor never throws.
    fs::remove_all(fPath, ignored);
}

std::set<std::string> TempFolder::Names() const
{
    std::set<std::string> out;
    std::error_code ec;
    // An unreadable folder yields an empty set.
    for (const auto& entry : std::filesystem::directory_iterator(fPath, ec))
        out.insert(entry.path().filename().string());
    return out;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace testkit
