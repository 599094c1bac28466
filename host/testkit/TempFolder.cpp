/*
 * Makes a uniquely named folder in the platform temp folder, then removes it and everything in it
 * on destruction.
 */
#include "TempFolder.h"

#include "KnownFolders.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testkit {

TempFolder::TempFolder(const std::string& prefix)
{
    const std::string pattern = platform::JoinPath(platform::TempFolder(), prefix + "-XXXXXX");
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("cannot make a folder like " + pattern);
    fPath = buffer.data();
}

TempFolder::~TempFolder()
{
    // This overload reports failure through the error code instead of throwing from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
}

} // namespace testkit
