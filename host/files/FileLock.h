#pragma once
#include "PMTypes.h"

#include <string>
#include <sys/types.h>

/// Which file a path names, whatever its spelling: the file's device and inode.
struct PUBLIC_DECL FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    bool IsValid() const { return inode != 0; }
    /// The file a path names now (links followed); invalid when there is none.
    static FileIdentity Of(const std::string& path);
    /// The file an open descriptor refers to.
    static FileIdentity OfDescriptor(int fd);

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode;
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
};

/// A writer's lock on a file: an exclusive lock (flock) on an open descriptor of the file, held until
/// Release or the object goes. One holder at a time, across processes and within one. When an
/// AtomicFileWriter of this process replaces a locked file, the lock passes to the new file in the same
/// step, so that it follows the file across saves; a file whose lock another holder has is not replaced.
class PUBLIC_DECL FileLock
{
public:
    enum class Result
    {
        kLocked,       ///< this object holds the file's lock
        kHeldElsewhere, ///< another writer holds it
        kUnavailable,  ///< no file to lock, or a file system without locks
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Locks the file a path names (links followed) without waiting; a lock held before is released first.
    Result Acquire(const std::string& path);
    void Release();
    bool IsHeld() const { return fFd >= 0; }
    /// The locked file (invalid when none is held).
    FileIdentity Identity() const { return fIdentity; }
    /// Whether the path names the locked file now.
    bool Names(const std::string& path) const;

    /// The lock this process holds on a file, or null.
    static FileLock* HeldFor(const FileIdentity& file);
    /// Holds, in place of the file held so far, the file of a descriptor that the caller has locked; the
    /// descriptor is the object's from now on.
    void Adopt(int lockedFd);

private:
    void Hold(int fd, const FileIdentity& identity);

    int fFd = -1;
    FileIdentity fIdentity;
};
