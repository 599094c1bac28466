#include "AtomicFileWriter.h"

#include "FileLock.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Bytes handed to one write call: a large file is written in pieces.
constexpr size_t kWritePiece = 256 * 1024;

std::mutex& HookMutex()
{
    // Never destroyed: files may be written from static destructors.
    static auto& mutex = *new std::mutex();
    return mutex;
}

AtomicFileWriter::FaultHook& Hook()
{
    static auto& hook = *new AtomicFileWriter::FaultHook();
    return hook;
}

std::atomic<bool> gHooked{false};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file a path names in the end: the target of a symbolic link (followed as open would follow it),
/// else the path itself.
std::string ResolveLinks(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n < 0)
            return current;
        std::string next(buffer, static_cast<size_t>(n));
        if (next.empty() || next[0] != '/')
            next = FolderOf(current) + "/" + next;
        current = next;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
    }
    return current;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

/// Whether a name is that of a new file made beside a target: "." + target name + "." + 8 hex digits + ".tmp".
bool IsNewFileName(const std::string& name, const std::string& prefix)
{
    constexpr size_t kSuffix = 12; // "xxxxxxxx.tmp"
    if (name.size() != prefix.size() + kSuffix || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    for (size_t i = prefix.size(); i < prefix.size() + 8; ++i)
        if (!IsHexDigit(name[i]))
            return false;
    return true;
}

/// Removes the new files that earlier writers of a target left (a process killed while saving): each
/// writer locks its new file while it lives, so a file whose lock can be taken has no writer.
void RemoveAbandonedNewFiles(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = "." + name + ".";
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsNewFileName(entry->d_name, prefix))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            FileIdentity::OfDescriptor(fd) == FileIdentity::Of(path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

/// Locks a new file for its writer. False when the file cannot be its writer's: another writer's clean-up
/// holds it (and removes it) or removed it already. A file system without locks leaves it unlocked.
bool LockNewFile(int fd, const std::string& path, bool& locked)
{
    locked = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    locked = true;
    struct stat now;
    const FileIdentity own = FileIdentity::OfDescriptor(fd);
    return ::lstat(path.c_str(), &now) == 0 && own.device == now.st_dev && own.inode == now.st_ino;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& target) : fTarget(ResolveLinks(target))
{
    if (target.empty()) {
        Fail(ENOENT, "saving");
        return;
    }
    struct stat old;
    const bool exists = ::stat(fTarget.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        Fail(EISDIR, "saving");
        return;
    }
    if (exists && ::access(fTarget.c_str(), W_OK) != 0) {
        Fail(errno, "saving");
        return;
    }
    size_t none = 0;
    if (const int error = Fault(Step::kCreate, none)) {
        Fail(error, "creating a file beside");
        return;
    }
    RemoveAbandonedNewFiles(FolderOf(fTarget), NameOf(fTarget));
    static std::atomic<uint32> counter{0};
    const std::string stem = FolderOf(fTarget) + "/." + NameOf(fTarget) + ".";
    for (int attempt = 0; attempt < 100 && fFd < 0; ++attempt) {
        const uint64 mix = static_cast<uint64>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
                           static_cast<uint64>(std::time(nullptr)) << 20 ^ counter.fetch_add(1) ^
                           static_cast<uint64>(reinterpret_cast<uintptr_t>(this));
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%08llx.tmp", static_cast<unsigned long long>(mix & 0xFFFFFFFFULL));
        const std::string candidate = stem + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            Fail(errno, "creating a file beside");
            return;
        }
        if (fd < 0)
            continue;
        // Locked while it is written, so that a later writer's clean-up leaves it alone.
        if (!LockNewFile(fd, candidate, fLocked)) {
            ::close(fd);
            continue;
        }
        fFd = fd;
        fTemp = candidate;
    }
    if (fFd < 0) {
        Fail(EEXIST, "creating a file beside");
        return;
    }
    if (exists) {
        // The old file's permissions, and its owner where this process may give them.
        if (::fchmod(fFd, old.st_mode & 07777) != 0) {
            Fail(errno, "setting the permissions of a file beside");
            return;
        }
        struct stat made;
        if (::fstat(fFd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(fFd, old.st_uid, old.st_gid) == 0)
            ::fchmod(fFd, old.st_mode & 07777); // a change of owner may clear set-ID bits
    }
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!fCommitted)
        Abandon();
}

int AtomicFileWriter::Fault(Step step, size_t& count) const
{
    if (!gHooked.load())
        return 0;
    FaultHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    return hook ? hook(step, count) : 0;
}

bool AtomicFileWriter::Fail(int error, const char* what)
{
    if (fError == 0) {
        fError = error ? error : EIO;
        fFailedStep = what;
    }
    Abandon();
    return false;
}

void AtomicFileWriter::Abandon()
{
    if (fFd >= 0) {
        ::close(fFd);
        fFd = -1;
    }
    if (!fTemp.empty() && !fCommitted) {
        ::unlink(fTemp.c_str());
        fTemp.clear();
    }
}

bool AtomicFileWriter::Write(const void* data, size_t count)
{
    if (fFd < 0)
        return fError == 0 ? Fail(EBADF, "writing") : false;
    const char* at = static_cast<const char*>(data);
    while (count > 0) {
        size_t piece = count < kWritePiece ? count : kWritePiece;
        ssize_t n;
        if (const int error = Fault(Step::kWrite, piece)) {
            n = -1;
            errno = error;
        } else {
            n = ::write(fFd, at, piece);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(errno, "writing");
        if (n == 0)
            return Fail(ENOSPC, "writing"); // no progress: as good as a full disk
        at += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (fFd < 0)
        return fError == 0 ? Fail(EBADF, "saving") : false;
    // A target whose writer's lock this process holds passes the lock to the new file; one whose lock
    // another writer holds is not replaced, and the others are locked until the rename is done.
    const FileIdentity current = FileIdentity::Of(fTarget);
    FileLock* holder = current.IsValid() ? FileLock::HeldFor(current) : nullptr;
    struct Guard
    {
        int fd = -1;
        ~Guard()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } guard, handover;
    if (current.IsValid() && !holder) {
        guard.fd = ::open(fTarget.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (guard.fd >= 0 && ::flock(guard.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return Fail(EBUSY, "replacing a file another writer holds:");
    }
    size_t none = 0;
    int error = Fault(Step::kSync, none);
    if (error || ::fsync(fFd) != 0)
        return Fail(error ? error : errno, "syncing");
    if (holder && fLocked)
        handover.fd = ::fcntl(fFd, F_DUPFD_CLOEXEC, 0); // shares the new file's lock
    error = Fault(Step::kClose, none);
    const int fd = fFd;
    fFd = -1;
    // The file was synced: a close interrupted by a signal has released it with its bytes.
    if (error || (::close(fd) != 0 && errno != EINTR))
        return Fail(error ? error : errno, "closing");
    error = Fault(Step::kRename, none);
    if (error || ::rename(fTemp.c_str(), fTarget.c_str()) != 0)
        return Fail(error ? error : errno, "renaming a file over");
    if (holder && handover.fd >= 0) {
        holder->Adopt(handover.fd);
        handover.fd = -1;
    }
    fCommitted = true;
    fTemp.clear();
    // The rename lasts only once the folder is synced. Where that fails the new file is in place, but it
    // is reported, so that the caller keeps its data and saves again.
    error = Fault(Step::kSyncFolder, none);
    const int folder = error ? -1 : ::open(FolderOf(fTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Fail(error ? error : errno, "syncing the folder of");
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL; // a file system that cannot sync folders
    const int why = errno;
    ::close(folder);
    return synced ? true : Fail(why, "syncing the folder of");
}

std::string AtomicFileWriter::ErrorText() const
{
    if (fError == 0)
        return std::string();
    return fFailedStep + " " + fTarget + ": " + std::strerror(fError);
}

int AtomicFileWriter::Replace(const std::string& target, const void* data, size_t count, std::string* errorText)
{
    AtomicFileWriter out(target);
    const bool ok = out.IsOpen() && out.Write(data, count) && out.Commit();
    if (errorText)
        *errorText = ok ? std::string() : out.ErrorText();
    return ok ? 0 : out.Error();
}

void AtomicFileWriter::SetFaultHook(FaultHook hook)
{
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
    gHooked.store(static_cast<bool>(Hook()));
}
