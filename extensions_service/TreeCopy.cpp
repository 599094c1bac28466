#include "TreeCopy.h"

#include "FileSystemError.h"
#include "PathWalk.h"

#include <Poco/Error.h>
#include <Poco/Exception.h>

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

constexpr int kFolderReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

/// An entry of an open folder, with its path for messages (both borrowed).
struct Entry
{
    int folder;
    const std::string& name;
    const std::string& path;
};

/// The process's file mode creation mask, read once (umask itself would change it for every thread).
mode_t creationMask()
{
    static const mode_t mask = [] {
        FILE* status = std::fopen("/proc/self/status", "re");
        unsigned value = 022;
        if (status)
        {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1)
                    break;
            std::fclose(status);
        }
        return static_cast<mode_t>(value & 0777);
    }();
    return mask;
}

/// Gives a new copy its source's owner and group, as a copy made by root with owners kept; a process
/// without the right to give files away keeps them as its own.
void keepOwner(int result, const std::string& path)
{
    if (result != 0 && !(errno == EPERM && ::geteuid() != 0))
        raiseFileError(errno, path);
}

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

    // Made readable by its owner alone until it has its source's owner, group and permission bits.
    const mode_t mode = S_IRUSR | S_IWUSR;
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
    keepOwner(::fchown(out.get(), sourceStat.st_uid, sourceStat.st_gid), target.path);
    if (::fchmod(out.get(), sourceStat.st_mode & 0777 & ~creationMask()) != 0)
        raiseFileError(errno, target.path);
    if (::fsync(out.get()) != 0)
        throw Poco::WriteFileException(Poco::Error::getMessage(errno), target.path, errno);
    if (const int error = out.closeNow())
        throw Poco::WriteFileException(Poco::Error::getMessage(error), target.path, error);
}

void copyLink(const Entry& source, const Entry& target, const struct stat& sourceStat)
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
    if (::symlinkat(linkText.c_str(), target.folder, target.name.c_str()) != 0)
    {
        if (errno != EEXIST)
            raiseCreateError(errno, target.path);
        clearTarget(target);
        if (::symlinkat(linkText.c_str(), target.folder, target.name.c_str()) != 0)
            raiseCreateError(errno, target.path);
    }
    keepOwner(::fchownat(target.folder, target.name.c_str(), sourceStat.st_uid, sourceStat.st_gid,
                         AT_SYMLINK_NOFOLLOW),
              target.path);
}

/// A folder of the copy: the source and the target open for reading, where the source's listing goes on,
/// and where the folder's name starts in either path.
struct Level
{
    Descriptor from;
    Descriptor to;
    off_t position = 0;
    std::size_t sourceNameAt = 0;
    std::size_t targetNameAt = 0;
};

/// Opens the source folder and makes (or takes) its target. A made target is its owner's alone until it
/// has the source's owner, group and permission bits plus its owner's. `topTarget` is the copy's first
/// target folder, which the source may never hold.
Level openLevel(const Entry& source, const Entry& target, const struct stat* topTarget)
{
    Level level;
    level.from = Descriptor(::openat(source.folder, source.name.c_str(), kFolderReadFlags));
    if (!level.from.valid())
        raiseFileError(errno == ELOOP ? ENOTDIR : errno, source.path);
    struct stat sourceStat;
    if (::fstat(level.from.get(), &sourceStat) != 0)
        raiseFileError(errno, source.path);
    if (topTarget && sourceStat.st_dev == topTarget->st_dev && sourceStat.st_ino == topTarget->st_ino)
        throw Poco::FileException("cannot copy a folder into itself", source.path);

    const bool made = ::mkdirat(target.folder, target.name.c_str(), S_IRWXU) == 0;
    if (!made && errno != EEXIST)
        raiseCreateError(errno, target.path);
    level.to = Descriptor(::openat(target.folder, target.name.c_str(), kFolderReadFlags));
    if (!level.to.valid())
    {
        if (errno == ENOTDIR || errno == ELOOP)
            throw Poco::FileExistsException("not a directory", target.path);
        raiseFileError(errno, target.path);
    }
    if (made)
    {
        keepOwner(::fchown(level.to.get(), sourceStat.st_uid, sourceStat.st_gid), target.path);
        // Never more open than the source; its owner may fill it.
        if (::fchmod(level.to.get(), ((sourceStat.st_mode & 0777) | S_IRWXU) & ~creationMask()) != 0)
            raiseFileError(errno, target.path);
    }
    return level;
}

/// Copies a folder and everything below it, walking down with a stack of levels (no recursion): each
/// level holds two descriptors and a position, the names live in the two paths.
void copyFolder(const Entry& source, const Entry& target)
{
    const int limit = maxTreeDepth();
    std::string sourcePath = source.path;
    std::string targetPath = target.path;
    std::vector<Level> levels;
    levels.push_back(openLevel(source, target, nullptr));
    struct stat topTarget;
    if (::fstat(levels.back().to.get(), &topTarget) != 0)
        raiseFileError(errno, target.path);

    FolderReader reader;
    ListedName entry;
    while (!levels.empty())
    {
        Level& level = levels.back();
        const int depth = static_cast<int>(levels.size()) - 1;
        if (!reader.next(depth, level.from.get(), level.position, entry, sourcePath))
        {
            const Level done = std::move(level);
            levels.pop_back();
            if (!levels.empty())
            {
                sourcePath.resize(done.sourceNameAt - 1);
                targetPath.resize(done.targetNameAt - 1);
            }
            continue;
        }
        const std::size_t sourceLength = sourcePath.size();
        const std::size_t targetLength = targetPath.size();
        sourcePath += '/';
        sourcePath += entry.name;
        targetPath += '/';
        targetPath += entry.name;
        const Entry from{level.from.get(), entry.name, sourcePath};
        const Entry to{level.to.get(), entry.name, targetPath};
        struct stat st;
        if (::fstatat(from.folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            raiseFileError(errno, sourcePath);
        if (S_ISDIR(st.st_mode))
        {
            if (depth + 1 > limit)
                raiseTooDeep(sourcePath);
            Level next = openLevel(from, to, &topTarget);
            next.sourceNameAt = sourceLength + 1;
            next.targetNameAt = targetLength + 1;
            levels.push_back(std::move(next));
            reader.forget();
            continue;
        }
        if (S_ISLNK(st.st_mode))
            copyLink(from, to, st);
        else
            copyFile(from, to); // refuses what is not a regular file
        sourcePath.resize(sourceLength);
        targetPath.resize(targetLength);
    }
}

void copyEntry(const Entry& source, const Entry& target)
{
    struct stat st;
    if (::fstatat(source.folder, source.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        raiseFileError(errno, source.path);
    if (S_ISLNK(st.st_mode))
        copyLink(source, target, st);
    else if (S_ISDIR(st.st_mode))
        copyFolder(source, target);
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
    if (S_ISDIR(sourceStat.st_mode))
        checkTreeDepth(sourceFolder.get(), from.name, source);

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
    copyEntry({sourceFolder.get(), from.name, source}, {targetFolder.get(), to.name, targetPath});
}

} // namespace fileops
