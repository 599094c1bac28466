#include "TreeRemoval.h"

#include "FileSystemError.h"
#include "PathWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

/// The names in the open folder (without "." and ".."), each with whether it was listed as a folder or
/// of unknown kind. The folder's descriptor is duplicated for the listing.
std::vector<std::pair<std::string, bool>> listNames(int folder, const std::string& path)
{
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        raiseFileError(errno, path);
    DIR* dir = ::fdopendir(listing);
    if (!dir)
    {
        const int error = errno;
        ::close(listing);
        raiseFileError(error, path);
    }
    std::vector<std::pair<std::string, bool>> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name, entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        raiseFileError(error, path);
    return names;
}

void removeFolder(int parent, const std::string& name, const std::string& path, bool addOwnerWrite)
{
    Descriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!folder.valid())
    {
        if (errno == ENOENT)
            return;
        if (errno != ENOTDIR && errno != ELOOP)
            raiseFileError(errno, path);
        // No longer a folder (a link now, say): the entry itself goes.
        if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT)
            raiseFileError(errno, path);
        return;
    }
    if (addOwnerWrite)
    {
        struct stat st;
        if (::fstat(folder.get(), &st) != 0)
            raiseFileError(errno, path);
        if ((st.st_mode & S_IWUSR) == 0 && ::fchmod(folder.get(), (st.st_mode | S_IWUSR) & 07777) != 0)
            raiseFileError(errno, path);
    }
    for (const auto& [entry, maybeFolder] : listNames(folder.get(), path))
    {
        const std::string entryPath = path + "/" + entry;
        if (maybeFolder)
        {
            removeFolder(folder.get(), entry, entryPath, false);
            continue;
        }
        if (::unlinkat(folder.get(), entry.c_str(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR)
            raiseFileError(errno, entryPath);
        removeFolder(folder.get(), entry, entryPath, false); // became a folder since the listing
    }
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        raiseFileError(errno, path);
}

} // namespace

void removeEntry(int folder, const std::string& name, const std::string& path, bool addOwnerWrite)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno == ENOENT)
            return;
        raiseFileError(errno, path);
    }
    if (S_ISDIR(st.st_mode))
    {
        removeFolder(folder, name, path, addOwnerWrite);
        return;
    }
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
        return;
    if (errno != EISDIR)
        raiseFileError(errno, path);
    removeFolder(folder, name, path, addOwnerWrite);
}

} // namespace fileops
