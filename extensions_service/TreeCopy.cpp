#include "TreeCopy.h"

#include "FileSystemError.h"
#include "PathWalk.h"

#include <Poco/Error.h>
#include <Poco/Exception.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

/// Folders made by one copy, by device and inode, so that a copy never descends into its own output.
using FolderIds = std::set<std::pair<dev_t, ino_t>>;

/// An entry of an open folder, with its path for messages.
struct Entry
{
    int folder;
    std::string name;
    std::string path;
};

void writeAll(int fd, const char* data, size_t size, const std::string& path)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            throw Poco::WriteFileException(Poco::Error::getMessage(errno), path, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

/// Makes room for a new file or link at the target: a regular file there is unlinked, anything else
/// raises. Called after the creation met EEXIST.
void clearTarget(const Entry& target)
{
    struct stat st;
    if (::fstatat(target.folder, target.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno == ENOENT)
            return;
        raiseFileError(errno, target.path);
    }
    if (S_ISDIR(st.st_mode))
        raiseFileError(EISDIR, target.path);
    if (!S_ISREG(st.st_mode))
        throw Poco::CreateFileException("something other than a file is in the way", target.path);
    if (::unlinkat(target.folder, target.name.c_str(), 0) != 0 && errno != ENOENT)
        raiseFileError(errno, target.path);
}

void copyFile(const Entry& source, const Entry& target)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
    Descriptor in(::openat(source.folder, source.name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid())
    {
        if (errno == ELOOP)
            throw Poco::OpenFileException("not a regular file", source.path, errno);
        raiseFileError(errno, source.path);
    }
    struct stat sourceStat;
    if (::fstat(in.get(), &sourceStat) != 0)
        raiseFileError(errno, source.path);
    if (!S_ISREG(sourceStat.st_mode))
        throw Poco::OpenFileException("not a regular file", source.path);

    const mode_t mode = sourceStat.st_mode & 0777;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    Descriptor out(::openat(target.folder, target.name.c_str(), flags, mode));
    if (!out.valid() && errno == EEXIST)
    {
        clearTarget(target);
        out = Descriptor(::openat(target.folder, target.name.c_str(), flags, mode));
    }
    if (!out.valid())
        raiseCreateError(errno, target.path);

    std::vector<char> buffer(64 * 1024);
    for (;;)
    {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            throw Poco::ReadFileException(Poco::Error::getMessage(errno), source.path, errno);
        }
        writeAll(out.get(), buffer.data(), static_cast<size_t>(n), target.path);
    }
    if (::fsync(out.get()) != 0)
        throw Poco::WriteFileException(Poco::Error::getMessage(errno), target.path, errno);
    if (const int error = out.closeNow())
        throw Poco::WriteFileException(Poco::Error::getMessage(error), target.path, error);
}

void copyLink(const Entry& source, const Entry& target)
{
    std::vector<char> text(256);
    for (;;)
    {
        const ssize_t n = ::readlinkat(source.folder, source.name.c_str(), text.data(), text.size());
        if (n < 0)
            raiseFileError(errno, source.path);
        if (static_cast<std::size_t>(n) < text.size())
        {
            text.resize(static_cast<std::size_t>(n));
            break;
        }
        text.resize(text.size() * 2);
    }
    const std::string linkText(text.begin(), text.end());
    if (::symlinkat(linkText.c_str(), target.folder, target.name.c_str()) == 0)
        return;
    if (errno != EEXIST)
        raiseCreateError(errno, target.path);
    clearTarget(target);
    if (::symlinkat(linkText.c_str(), target.folder, target.name.c_str()) != 0)
        raiseCreateError(errno, target.path);
}

void copyEntry(const Entry& source, const Entry& target, FolderIds& made);

void copyFolder(const Entry& source, const Entry& target, FolderIds& made)
{
    Descriptor from(::openat(source.folder, source.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!from.valid())
        raiseFileError(errno == ELOOP ? ENOTDIR : errno, source.path);
    struct stat sourceStat;
    if (::fstat(from.get(), &sourceStat) != 0)
        raiseFileError(errno, source.path);
    if (made.count({sourceStat.st_dev, sourceStat.st_ino}) != 0)
        throw Poco::FileException("cannot copy a folder into itself", source.path);

    // Never more open than the source; its owner (this process) may fill it.
    if (::mkdirat(target.folder, target.name.c_str(), (sourceStat.st_mode & 0777) | S_IRWXU) != 0 && errno != EEXIST)
        raiseCreateError(errno, target.path);
    Descriptor to(::openat(target.folder, target.name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!to.valid())
    {
        if (errno == ENOTDIR || errno == ELOOP)
            throw Poco::FileExistsException("not a directory", target.path);
        raiseFileError(errno, target.path);
    }
    struct stat targetStat;
    if (::fstat(to.get(), &targetStat) != 0)
        raiseFileError(errno, target.path);
    made.insert({targetStat.st_dev, targetStat.st_ino});

    // The folder is open only as a path: the listing reads it through a descriptor of its own.
    Descriptor listing(::openat(from.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const ListedName& entry : listNames(std::move(listing), source.path))
    {
        const std::string& name = entry.name;
        copyEntry({from.get(), name, source.path + "/" + name}, {to.get(), name, target.path + "/" + name}, made);
    }
}

void copyEntry(const Entry& source, const Entry& target, FolderIds& made)
{
    struct stat st;
    if (::fstatat(source.folder, source.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        raiseFileError(errno, source.path);
    if (S_ISLNK(st.st_mode))
        copyLink(source, target);
    else if (S_ISDIR(st.st_mode))
        copyFolder(source, target, made);
    else
        copyFile(source, target); // refuses what is not a regular file
}

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && path.back() == '/';
}

} // namespace

void copyTree(const std::string& source, const std::string& destination)
{
    const PathParts from = splitPath(source);
    if (from.name.empty() || from.name == "." || from.name == "..")
        throw Poco::FileException("no item to copy", source);
    const Descriptor sourceFolder = openFolder(from.folder);
    struct stat sourceStat;
    if (::fstatat(sourceFolder.get(), from.name.c_str(), &sourceStat, AT_SYMLINK_NOFOLLOW) != 0)
        raiseFileError(errno, source);

    // The target's folder and name: into an existing folder (or one named with a trailing "/") under the
    // source's name, else the destination itself.
    PathParts to = splitPath(destination);
    bool into = endsWithSeparator(destination) || to.name.empty() || to.name == "." || to.name == "..";
    if (!into)
    {
        try
        {
            const Descriptor folder = openFolder(to.folder);
            struct stat st;
            into = ::fstatat(folder.get(), to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        catch (const Poco::FileNotFoundException&)
        {
        }
    }
    if (into)
    {
        std::string folder = destination;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        to = {folder, from.name};
    }

    // A folder is made with its missing parents; a file or a link needs its folder to be there.
    const Descriptor targetFolder = S_ISDIR(sourceStat.st_mode)
                                        ? openOrMakeFolder(to.folder)
                                        : openFolder(to.folder, MissingFolder::kPathNotFound);
    const std::string targetPath = (to.folder == "/" ? "/" : to.folder + "/") + to.name;
    FolderIds made;
    copyEntry({sourceFolder.get(), from.name, source}, {targetFolder.get(), to.name, targetPath}, made);
}

} // namespace fileops
