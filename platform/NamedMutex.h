#pragma once
#include <string>

namespace platform {

/// A mutex shared between processes by name: an exclusive lock on a file.
/// The lock file is created when missing (mode 0600) and never deleted; a holder that dies releases it.
/// Within one process, each NamedMutex object is its own holder.
class NamedMutex
{
public:
    /// lockFilePath: the file that carries the lock; its folder must exist.
    explicit NamedMutex(std::string lockFilePath);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    /// Waits at most timeoutMs milliseconds (negative: forever) for the lock.
    /// Returns false on time-out or when the lock file cannot be opened.
    bool Lock(int timeoutMs);
    /// Releases a lock taken with Lock; does nothing otherwise.
    void Unlock();
    bool IsLocked() const { return fFd >= 0; }
    const std::string& Path() const { return fPath; }

private:
    std::string fPath;
    int fFd = -1;
};

} // namespace platform
