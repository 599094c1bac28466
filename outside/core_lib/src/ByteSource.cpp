/*
 * Reads exact byte ranges of a package held in a file or in memory, and refuses any range that
 * runs past the size fixed when the source was made. Open checks the opened descriptor itself with
 * fstat, so the file that passed the regular-file check is the one later read. ReadAt then loops
 * over pread until every byte has arrived.
 */
#include "ByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plugrove {

std::unique_ptr<FileSource> FileSource::Open(const std::string& path, int& error)
{
    error = 0;
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer before the check below
    // refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = ENOENT;
    if (error != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<std::uint64_t>(info.st_size)));
}

FileSource::~FileSource()
{
    ::close(fFd);
}

bool FileSource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    // Checked by subtraction so offset + count cannot overflow; with size 10, offset 8 and count
    // 4, the test 4 > 2 refuses the read.
    if (offset > fSize || count > fSize - offset)
        return false;
    char* out = static_cast<char*>(buffer);
    while (count > 0) {
        // pread may return fewer bytes than asked for, so the loop advances and asks again for the
        // rest.
        const ssize_t n = ::pread(fFd, out, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // an error, or the file shrank since it was opened
        out += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool MemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const
{
    // The same overflow-free bounds test as FileSource::ReadAt; count 0 at offset == size succeeds
    // and copies nothing.
    if (offset > fBytes.size() || count > fBytes.size() - offset)
        return false;
    if (count)
        std::memcpy(buffer, fBytes.data() + offset, count);
    return true;
}

} // namespace plugrove
