#pragma once
/// Checked system calls: each answers the call's result and turns a failure into the exception that the
/// error number maps to (see system::RaiseSysError).
#include <cerrno>
#include <cstddef>
#include <sys/types.h>

#include "rozozerezeda/base/Exceptions.h"

namespace rozozerezeda {
namespace system {

/// A call that answers -1 on failure: raises "<name>() failed <errno: text>".
template <class R> inline R CheckCall(R result, const char* name)
{
    if (result == static_cast<R>(-1))
        RaiseSysError(name, errno);
    return result;
}

/// A call that answers null on failure.
template <class P> inline P* CheckPointer(P* result, const char* name)
{
    if (!result)
        RaiseSysError(name, errno);
    return result;
}

/// close(); EINTR counts as closed.
void Close(int fd);
/// read() once, retried on EINTR; answers the bytes read (0 at the end).
ssize_t Read(int fd, void* buffer, std::size_t count);
/// write() until every byte is written (retried on EINTR); answers the count.
ssize_t WriteAll(int fd, const void* buffer, std::size_t count);

} // namespace system
} // namespace rozozerezeda
