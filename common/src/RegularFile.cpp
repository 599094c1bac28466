#include "RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace RegularFile {
namespace {

/// Opens with the flags that never follow a link at the path nor wait for a FIFO's other end, and keeps the
/// descriptor only for a regular file. errno tells why not: ELOOP for a link, EINVAL for another kind.
int OpenRegular(const std::string& path, int flags, mode_t mode = 0)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string Reason(int error)
{
    if (error == ELOOP)
        return "a symbolic link, which is not followed";
    if (error == EINVAL || error == ENXIO || error == EISDIR)
        return "not a regular file";
    return std::generic_category().message(error);
}

} // namespace

int OpenToAppend(const std::string& path)
{
    return OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
}

bool ReadAll(const std::string& path, uint64 maxBytes, std::vector<uint8>& bytes, std::string& reason)
{
    bytes.clear();
    const int fd = OpenRegular(path, O_RDONLY);
    if (fd < 0) {
        reason = Reason(errno);
        return false;
    }
    // Reads one byte more than allowed, so that a file that grew after its size was asked is told apart.
    const uint64 limit = maxBytes < SIZE_MAX - 1 ? maxBytes + 1 : SIZE_MAX;
    struct stat st;
    uint64 size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64>(st.st_size) : 0;
    int error = 0;
    size_t done = 0;
    if (size <= maxBytes) {
        bytes.resize(static_cast<size_t>(size + 1 < limit ? size + 1 : limit));
        while (done < limit) {
            if (done == bytes.size())
                bytes.resize(static_cast<size_t>(limit - done > done ? done * 2 : limit));
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        size = done;
    }
    ::close(fd);
    bytes.resize(done);
    if (error == 0 && size <= maxBytes)
        return true;
    reason = error != 0 ? Reason(error)
                        : std::to_string(size) + (size == done ? " bytes or more" : " bytes") + ", more than the " +
                              std::to_string(maxBytes) + " it may hold";
    bytes.clear();
    return false;
}

} // namespace RegularFile
