#include "TreeCopy.h"

#include "FileSystemError.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Error.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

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

constexpr mode_t kPrivilegeBits = S_ISUID | S_ISGID;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fFd(fd) {}
    ~FileDescriptor()
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fFd; }
    /// Closes now and answers the error number of close, 0 on success.
    int closeNow()
    {
        const int rc = ::close(fFd);
        fFd = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fFd;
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

void copyRegularFile(const std::string& source, const std::string& destination)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0)
        raiseFileError(errno, source);
    struct stat sourceStat;
    if (::fstat(in.get(), &sourceStat) != 0)
        raiseFileError(errno, source);
    if (!S_ISREG(sourceStat.st_mode))
        throw Poco::OpenFileException("not a regular file", source);

    const mode_t mode = sourceStat.st_mode & 07777 & ~kPrivilegeBits;
    FileDescriptor out(::open(destination.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (out.get() < 0)
        raiseCreateError(errno, destination);
    struct stat destinationStat;
    if (::fstat(out.get(), &destinationStat) != 0)
        raiseFileError(errno, destination);
    if (!S_ISREG(destinationStat.st_mode))
        throw Poco::CreateFileException("not a regular file", destination);
    if ((destinationStat.st_mode & kPrivilegeBits) != 0
        && ::fchmod(out.get(), destinationStat.st_mode & 07777 & ~kPrivilegeBits) != 0)
        raiseFileError(errno, destination);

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
            throw Poco::ReadFileException(Poco::Error::getMessage(errno), source, errno);
        }
        writeAll(out.get(), buffer.data(), static_cast<size_t>(n), destination);
    }
    if (::fsync(out.get()) != 0)
        throw Poco::WriteFileException(Poco::Error::getMessage(errno), destination, errno);
    if (const int error = out.closeNow())
        throw Poco::WriteFileException(Poco::Error::getMessage(error), destination, error);
}

void copyItem(const std::string& source, const std::string& destination, FolderIds& made);

void copyFolder(const std::string& source, const std::string& target, FolderIds& made)
{
    Poco::File(target).createDirectories();
    struct stat targetStat;
    if (::stat(target.c_str(), &targetStat) != 0)
        raiseFileError(errno, target);
    if (!S_ISDIR(targetStat.st_mode))
        throw Poco::FileExistsException("not a directory", target);
    made.insert({targetStat.st_dev, targetStat.st_ino});

    Poco::DirectoryIterator end;
    for (Poco::DirectoryIterator it(source); it != end; ++it)
        copyItem(it->path(), target, made);
}

void copyItem(const std::string& source, const std::string& destination, FolderIds& made)
{
    const Poco::File sourceFile(source);
    const Poco::Path sourcePath(sourceFile.path());
    Poco::Path destinationPath(destination);
    const Poco::File destinationFile(destination);
    if ((destinationFile.exists() && destinationFile.isDirectory()) || destinationPath.isDirectory())
    {
        destinationPath.makeDirectory();
        destinationPath.setFileName(sourcePath.getFileName());
    }

    if (sourceFile.isDirectory())
    {
        struct stat sourceStat;
        if (::stat(sourceFile.path().c_str(), &sourceStat) != 0)
            raiseFileError(errno, sourceFile.path());
        if (made.count({sourceStat.st_dev, sourceStat.st_ino}) != 0)
            throw Poco::FileException("cannot copy a folder into itself", sourceFile.path());
        copyFolder(sourceFile.path(), destinationPath.toString(), made);
    }
    else
    {
        copyRegularFile(sourceFile.path(), destinationPath.toString());
    }
}

} // namespace

void copyTree(const std::string& source, const std::string& destination)
{
    FolderIds made;
    copyItem(source, destination, made);
}

} // namespace fileops
