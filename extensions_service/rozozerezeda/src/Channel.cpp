/*
 * Provides standard-stream channels over descriptors 0, 1 and 2. It also provides system helpers
 * that wrap close, read and write, handle EINTR and raise on other errors. StdStream resolves its
 * descriptor on each call and treats a closed one as absent, so reads and writes on it return 0.
 */
#include "rozozerezeda/io/Channel.h"

#include <fcntl.h>
#include <unistd.h>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/system/SysCalls.h"

namespace rozozerezeda {
namespace io {

StdStream* StdStream::StandardError()
{
    static StaticObject<StdStream> stream(kStdError);
    return stream.Get();
}

intptr_t StdStream::NativeHandle() const
{
    int fd;
    switch (handleNumber_) {
    case kStdInput: fd = 0; break;
    case kStdOutput: fd = 1; break;
    case kStdError: fd = 2; break;
    default: base::RaiseIllegalArgument("Bad standard handle %d", handleNumber_);
    }
    if (::fcntl(fd, F_GETFD) == -1)
        return -1; // the process has no such handle
    return fd;
}

int32_t StdStream::Read(void* buffer, int32_t count)
{
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    const auto fd = static_cast<int>(NativeHandle());
    if (fd < 0)
        return 0;
    return static_cast<int32_t>(system::Read(fd, buffer, static_cast<std::size_t>(count)));
}

int32_t StdStream::Write(const void* buffer, int32_t count)
{
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    const auto fd = static_cast<int>(NativeHandle());
    if (fd < 0)
        return 0;
    ::lseek(fd, 0, SEEK_END); // not checked: pipes and terminals have no position
    // Seeking to the end first makes a write to a regular file append, even if its position was
    // moved elsewhere.
    return static_cast<int32_t>(system::WriteAll(fd, buffer, static_cast<std::size_t>(count)));
}

void StdStream::Close()
{
    const auto fd = static_cast<int>(NativeHandle());
    if (fd >= 0)
        system::Close(fd);
}

} // namespace io

namespace system {

void Close(int fd)
{
    // An EINTR from close is ignored; any other failure raises.
    if (::close(fd) == -1 && errno != EINTR)
        RaiseSysError("close", errno);
}

ssize_t Read(int fd, void* buffer, std::size_t count)
{
    // Retries only on EINTR. 0 is returned at end of input.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            RaiseSysError("read", errno);
    }
}

ssize_t WriteAll(int fd, const void* buffer, std::size_t count)
{
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    // Loops over short writes until every byte is written, so the result is always count.
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseSysError("write", errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(count);
}

} // namespace system
} // namespace rozozerezeda
