#include "TreeRemoval.h"

#include "FileSystemError.h"
#include "PathWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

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
    Descriptor listing(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    for (const auto& [entry, maybeFolder] : listNames(std::move(listing), path))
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
