/*
 * Holds the lock with flock on a descriptor that stays open while held. Lock polls without
 * blocking until its deadline, Unlock releases and closes it, and the destructor calls Unlock.
 */
#include "NamedMutex.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform {

NamedMutex::NamedMutex(std::string lockFilePath) : fPath(std::move(lockFilePath)) {}

NamedMutex::~NamedMutex()
{
    Unlock();
}

bool NamedMutex::Lock(int timeoutMs)
{
    // Already held: returns at once without opening a second descriptor.
    if (fFd >= 0)
        return true;
    int fd = ::open(fPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // Sleeps 200, 400, 800 µs and so on, doubling up to 12.8 ms, then stays at that.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fFd = fd;
            return true;
        }
        // Any error other than busy or interrupted ends the wait.
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        // A negative timeout skips this check, so the loop waits forever.
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        if (pause < std::chrono::milliseconds(10))
            pause *= 2;
    }
    ::close(fd);
    return false;
}

void NamedMutex::Unlock()
{
    if (fFd < 0)
        return;
    ::flock(fFd, LOCK_UN);
    ::close(fFd);
    fFd = -1;
}

} // namespace platform
