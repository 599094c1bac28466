/*
 * Keeps exclusive flock locks on files, plus one process-wide table, keyed by device and inode, of
 * which FileLock object holds each file. Acquire checks that table, opens and locks the path, then
 * confirms that the path still names the locked file before recording the object through Hold.
 * Release removes the record and closes the descriptor. The table and its mutex are shared by
 * every FileLock, and each access to the table happens under that mutex.
 */
#include "FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::mutex& HeldMutex()
{
    // Never destroyed: locks may go from static destructors.
    static auto& mutex = *new std::mutex();
    return mutex;
}

/// The locks this process holds, by file.
std::map<std::pair<dev_t, ino_t>, FileLock*>& Held()
{
    // Like its mutex, never destroyed, so a Release running from a static destructor still finds
    // the table.
    static auto& held = *new std::map<std::pair<dev_t, ino_t>, FileLock*>();
    return held;
}

std::pair<dev_t, ino_t> Key(const FileIdentity& file)
{
    return {file.device, file.inode};
}

} // namespace

// stat follows symbolic links, so two spellings or a link to one file give the same identity; an
// empty path or a failed stat leaves inode 0, which IsValid treats as invalid.
FileIdentity FileIdentity::Of(const std::string& path)
{
    struct stat st;
    FileIdentity id;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

FileIdentity FileIdentity::OfDescriptor(int fd)
{
    struct stat st;
    FileIdentity id;
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

FileLock::~FileLock()
{
    Release();
}

FileLock::Result FileLock::Acquire(const std::string& path)
{
    Release();
    // The path may be given a new file between the open and the lock: then the lock is taken again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const FileIdentity named = FileIdentity::Of(path);
        if (!named.IsValid())
            return Result::kUnavailable;
        // Checked before any open, so a second FileLock of this process on the same file is
        // refused without touching the file.
        if (HeldFor(named))
            return Result::kHeldElsewhere; // another holder of this process
        // Without blocking: a FIFO at the path is not waited for.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return Result::kUnavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            // EWOULDBLOCK means another open of the file holds the lock; any other failure, such
            // as a file system without flock, counts as unavailable.
            return why == EWOULDBLOCK ? Result::kHeldElsewhere : Result::kUnavailable;
        }
        const FileIdentity locked = FileIdentity::OfDescriptor(fd);
        // The descriptor's file is compared with what the path names after the lock is taken,
        // which catches a replacement between open and flock; on a mismatch the descriptor is
        // closed and the loop tries again.
        if (locked.IsValid() && locked == FileIdentity::Of(path)) {
            Hold(fd, locked);
            return Result::kLocked;
        }
        ::close(fd);
    }
    return Result::kUnavailable;
}

void FileLock::Release()
{
    if (fFd < 0)
        return;
    {
        std::lock_guard<std::mutex> lock(HeldMutex());
        auto it = Held().find(Key(fIdentity));
        // Only this object's own entry is erased: if Hold of another object has since taken the
        // key, that object stays recorded.
        if (it != Held().end() && it->second == this)
            Held().erase(it);
    }
    ::close(fFd);
    // With the descriptor at -1 a second Release, and the destructor after it, return at once.
    fFd = -1;
    fIdentity = FileIdentity();
}

bool FileLock::Names(const std::string& path) const
{
    return fFd >= 0 && FileIdentity::Of(path) == fIdentity;
}

FileLock* FileLock::HeldFor(const FileIdentity& file)
{
    std::lock_guard<std::mutex> lock(HeldMutex());
    auto it = Held().find(Key(file));
    return it == Held().end() ? nullptr : it->second;
}

void FileLock::Adopt(int lockedFd)
{
    Release();
    // The identity comes from fstat of the descriptor, not from any path, and the object closes
    // the descriptor on its next Release.
    Hold(lockedFd, FileIdentity::OfDescriptor(lockedFd));
}

void FileLock::Hold(int fd, const FileIdentity& identity)
{
    fFd = fd;
    fIdentity = identity;
    std::lock_guard<std::mutex> lock(HeldMutex());
    // Overwrites any earlier entry for the same file, so HeldFor then returns this object.
    Held()[Key(identity)] = this;
}
