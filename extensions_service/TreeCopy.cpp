#include "TreeCopy.h"

#include "AccessList.h"
#include "CreationMask.h"
#include "FileSystemError.h"
#include "PathWalk.h"
#include "StagingRecords.h"
#include "TreeRemoval.h"
#include "TreeWalk.h"

#include <Poco/Error.h>
#include <Poco/Exception.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

constexpr int kFolderReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr std::size_t kCopyBuffer = 64 * 1024;

bool sameItem(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Gives a new copy its source's owner and group, as a copy made by root with owners kept; a process
/// without the right to give files away keeps them as its own.
void keepOwner(int result, const std::string& path)
{
    if (result != 0 && !(errno == EPERM && ::geteuid() != 0))
        raiseFileError(errno, path);
}

/// Gives a copy that nobody else can reach yet its source's owner and group, then its mode: the source's
/// permission bits (a folder's owner's too, so that its owner may fill it), less the umask, never a
/// set-user-ID or set-group-ID bit. A source's access ACL goes with it; should the copy's file system keep
/// no ACLs, its group and others get no more than the least that an entry of the ACL allows.
void giveOwnerAndMode(int copy, int source, const struct stat& sourceStat, bool folder, const std::string& sourcePath,
                      const std::string& path)
{
    keepOwner(::fchown(copy, sourceStat.st_uid, sourceStat.st_gid), path);
    const std::string acl = accessListOf(source, sourcePath);
    mode_t mode = (sourceStat.st_mode & 0777) | (folder ? S_IRWXU : 0);
    mode &= ~creationMask();
    if (!acl.empty())
    {
        const mode_t least = leastAllowedBits(acl);
        mode &= S_IRWXU | (least << 3) | least;
    }
    if (::fchmod(copy, mode) != 0)
        raiseFileError(errno, path);
    if (!acl.empty())
        setAccessList(copy, acl, folder, path);
}

/// Writes all of the bytes at the offset.
void writeAllAt(int fd, const char* data, size_t size, off_t at, const std::string& path)
{
    while (size > 0)
    {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            throw Poco::WriteFileException(Poco::Error::getMessage(errno), path, errno);
        }
        data += n;
        at += n;
        size -= static_cast<size_t>(n);
    }
}

/// Copies the data of the open file `in` to the new file `out`, range by range of what it holds, so that
/// its holes stay holes; the copy ends where the source ends.
void copyData(int in, int out, std::vector<char>& buffer, const std::string& from, const std::string& to)
{
    const auto raiseRead = [&from](int error) {
        throw Poco::ReadFileException(Poco::Error::getMessage(error), from, error);
    };
    for (off_t at = 0;;)
    {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0)
        {
            if (errno == ENXIO) // nothing but a hole from here to the end
                break;
            raiseRead(errno);
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            raiseRead(errno);
        for (off_t position = data; position < hole;)
        {
            const auto want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(buffer.size()), hole - position));
            const ssize_t n = ::pread(in, buffer.data(), want, position);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                raiseRead(errno);
            }
            if (n == 0) // shorter than it was
            {
                hole = position;
                break;
            }
            writeAllAt(out, buffer.data(), static_cast<size_t>(n), position, to);
            position += n;
        }
        at = hole;
    }
    const off_t size = ::lseek(in, 0, SEEK_END);
    if (size < 0)
        raiseRead(errno);
    if (::ftruncate(out, size) != 0)
        throw Poco::WriteFileException(Poco::Error::getMessage(errno), to, errno);
}

/// How a staging folder is made: its owner's alone and sticky, which no folder that the service leaves
/// is, so that a folder swapped in for it is told apart before anything acts on it.
constexpr mode_t kStagingMadeMode = S_IRWXU | S_ISVTX;

/// Moves the entry `name` of the folder `from` to the same name in `folder` without replacing anything
/// there (EEXIST): with renameat2's RENAME_NOREPLACE, or, where the file system refuses that flag, a file
/// or a link by a new hard link (linkat fails on an existing name) whose staged name then goes, and a
/// folder by a plain rename (which can replace nothing but an empty folder). Answers 0 or the error number.
int moveWithoutReplacing(int from, int folder, const std::string& name, bool isFolder)
{
    if (::renameat2(from, name.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    if (isFolder)
    {
        if (::renameat(from, name.c_str(), folder, name.c_str()) == 0)
            return 0;
        return errno == ENOTEMPTY || errno == ENOTDIR ? EEXIST : errno;
    }
    if (::linkat(from, name.c_str(), folder, name.c_str(), 0) != 0)
        return errno;
    ::unlinkat(from, name.c_str(), 0); // should it stay, the staging folder stays with it, and its record
    return 0;
}

} // namespace

#ifdef KORVANE_COPY_FAULT_POINTS
std::function<void(int folder, const std::string& name)> faults::afterStagingMade;
#endif

namespace {

/// A folder that only this process's user may enter, made in a folder that others may change, in which
/// the copy makes what goes into that folder: there each item gets its owner, group and mode through its
/// descriptor, or (a folder) is filled first, and then moves into place with one rename. Stripped of ACLs
/// that it inherited, so that nothing made in it inherits any. Another user may have swapped something
/// in under its name before it was opened: only the folder as it was made is taken, and nothing else is
/// changed or removed. While it exists, a record of it is kept (StagingRecord) for a later start to
/// remove it should the service end in the middle of the copy.
class Staging
{
public:
    /// The staging folder in `folder`, made on first use; `path` is of the item about to be staged, for
    /// messages.
    int in(int folder, const std::string& path)
    {
        if (fFolder.valid())
            return fFolder.get();
        for (int attempt = 0;; ++attempt)
        {
            fName = ".korvane-copy-" + randomSuffix();
            fRecord.begin(folder, fName);
            if (::mkdirat(folder, fName.c_str(), kStagingMadeMode) == 0)
                break;
            const int error = errno;
            fRecord.drop();
            if (error != EEXIST || attempt == 100)
                raiseCreateError(error, path);
        }
#ifdef KORVANE_COPY_FAULT_POINTS
        if (faults::afterStagingMade)
            faults::afterStagingMade(folder, fName);
#endif
        // Checked through its descriptor before anything changes it.
        Descriptor made(::openat(folder, fName.c_str(), kFolderReadFlags));
        struct stat st;
        if (!made.valid() || ::fstat(made.get(), &st) != 0 || !isStagingAsMade(made.get(), st, path))
            throw Poco::CreateFileException("the staging folder was replaced", path);
        fRecord.made(st);
        removeAccessLists(made.get(), true, path);
        if (::fchmod(made.get(), S_IRWXU) != 0)
            raiseFileError(errno, path);
        fItem = st;
        fFolder = std::move(made);
        return fFolder.get();
    }

    /// Removes the staging folder (emptied by moving its items into place) from `folder`, where its name
    /// still names it; another user may have moved it away, which leaves it where it is.
    void remove(int folder)
    {
        if (!fFolder.valid())
            return;
        fFolder.closeNow();
        // It is empty; should it not go, its record stays for the next start.
        struct stat now;
        const bool still = ::fstatat(folder, fName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameItem(now, fItem);
        if (!still || ::unlinkat(folder, fName.c_str(), AT_REMOVEDIR) == 0)
            fRecord.drop();
    }

    /// The item `name` was made in the staging folder; it is removed with it should the copy fail.
    void made(const std::string& name) { fPending = name; }
    /// The item made last has moved into place.
    void placed() { fPending.clear(); }

    /// After a failure: removes the item made in the staging folder and not yet in place, with all it
    /// holds, then the folder itself, raising nothing.
    void discard(int folder) noexcept
    {
        if (!fFolder.valid())
            return;
        try
        {
            if (!fPending.empty())
                removeEntry(fFolder.get(), fPending, fName + "/" + fPending, false);
        }
        catch (...)
        {
            // What cannot be removed stays, in a folder nobody else may enter.
        }
        remove(folder);
    }

private:
    static std::string randomSuffix()
    {
        uint64_t value = 0;
        if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
            value = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    static_cast<uint64_t>(::getpid());
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
        return text;
    }

    Descriptor fFolder;
    std::string fName;
    struct stat fItem = {};
    StagingRecord fRecord;
    std::string fPending;
};

/// A folder that the copy makes items in.
struct Target
{
    Descriptor folder;
    /// Made by this copy: nobody but this process's user may enter it until it is left, when it gets its
    /// source's owner, group and mode. Otherwise a folder that was there, which others may change.
    bool ours = false;
    /// Ours, and made in its parent's staging folder, from which it moves into place when it is left.
    bool staged = false;
    /// The source folder's status (ours only).
    struct stat source = {};
    /// Where the items that go into a folder that is not ours are made first.
    Staging staging;
};

/// The copy of one source item (a folder walked with walkTree) into a target folder that others may
/// change. Items made in a staging folder or in a folder of ours are acted on by descriptor, or by a name
/// that nobody else can reach; names in other folders are only ever renamed to.
class Copy final : public TreeSteps
{
public:
    Copy(Descriptor targetFolder, const std::string& sourcePath, const std::string& targetName,
         const std::string& targetPath)
        : fSourcePath(sourcePath), fTargetName(targetName), fTargetPath(targetPath), fBuffer(kCopyBuffer)
    {
        fTargets.emplace_back();
        fTargets.back().folder = std::move(targetFolder);
    }

    /// Copies the entry `name` of the open folder `folder`, whose status is `st`, to the target.
    void run(int folder, const std::string& name, const struct stat& st)
    {
        try
        {
            if (S_ISDIR(st.st_mode))
                walkTree(folder, name, fSourcePath, *this);
            else
                copyItem({folder, name, fSourcePath, 0}, st, fTargets.front());
            fTargets.front().staging.remove(fTargets.front().folder.get());
        }
        catch (...)
        {
            discard();
            throw;
        }
    }

    bool visit(const TreeItem& item, bool) override
    {
        struct stat st;
        if (::fstatat(item.folder, item.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            raiseFileError(errno, item.path);
        if (S_ISDIR(st.st_mode))
            return true;
        copyItem(item, st, fTargets.back());
        return false;
    }

    void notEntered(const TreeItem& item, int error) override
    {
        raiseFileError(error == ELOOP ? ENOTDIR : error, item.path);
    }

    void entered(const TreeItem& item, int folder) override
    {
        struct stat source;
        if (::fstat(folder, &source) != 0)
            raiseFileError(errno, item.path);
        if (item.depth > 0 && sameItem(source, fTopTarget))
            throw Poco::FileException("cannot copy a folder into itself", item.path);
        Target made = makeFolder(fTargets.back(), targetName(item), targetPath(item));
        made.source = source;
        if (item.depth == 0 && ::fstat(made.folder.get(), &fTopTarget) != 0)
            raiseFileError(errno, targetPath(item));
        fTargets.push_back(std::move(made));
    }

    bool left(const TreeItem& item, int folder) override
    {
        Target& done = fTargets.back();
        Target& parent = fTargets[fTargets.size() - 2];
        if (done.ours)
            giveOwnerAndMode(done.folder.get(), folder, done.source, true, item.path, targetPath(item));
        else
            done.staging.remove(done.folder.get());
        if (done.staged)
            place(parent, targetName(item), targetPath(item), true);
        fTargets.pop_back();
        return false;
    }

private:
    const std::string& targetName(const TreeItem& item) const { return item.depth == 0 ? fTargetName : item.name; }
    std::string targetPath(const TreeItem& item) const
    {
        return fTargetPath + item.path.substr(fSourcePath.size());
    }

    /// Where an item that goes into the target folder is made: the folder itself when it is ours, else its
    /// staging folder.
    int makeIn(Target& into, const std::string& path)
    {
        return into.ours ? into.folder.get() : into.staging.in(into.folder.get(), path);
    }

    /// Notes an item made where makeIn said.
    static void madeIn(Target& into, const std::string& name)
    {
        if (!into.ours)
            into.staging.made(name);
    }

    /// Moves the item `name` made in the staging folder of `into` to its place there. A regular file in the
    /// way of a file or a link is replaced (never written through); anything else in the way raises.
    static void place(Target& into, const std::string& name, const std::string& path, bool folder)
    {
        const int from = into.staging.in(into.folder.get(), path);
        const int target = into.folder.get();
        int error = moveWithoutReplacing(from, target, name, folder);
        if (error == EEXIST && !folder)
        {
            struct stat there;
            if (::fstatat(target, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            {
                if (S_ISDIR(there.st_mode))
                    raiseFileError(EISDIR, path);
                if (!S_ISREG(there.st_mode))
                    throw Poco::CreateFileException("something other than a file is in the way", path);
            }
            else if (errno != ENOENT)
            {
                raiseFileError(errno, path);
            }
            error = ::renameat(from, name.c_str(), target, name.c_str()) == 0 ? 0 : errno;
        }
        if (error != 0)
            raiseCreateError(error, path);
        into.staging.placed();
    }

    /// The target of a source folder in `parent`: made (by this copy, nobody else may enter it until it is
    /// left) when it is missing, else the folder that is there.
    Target makeFolder(Target& parent, const std::string& name, const std::string& path)
    {
        Target target;
        if (!parent.ours)
        {
            struct stat there;
            if (::fstatat(parent.folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            {
                if (!S_ISDIR(there.st_mode))
                    throw Poco::FileExistsException("not a directory", path);
                target.folder = Descriptor(::openat(parent.folder.get(), name.c_str(), kFolderReadFlags));
                if (!target.folder.valid())
                {
                    if (errno == ENOTDIR || errno == ELOOP)
                        throw Poco::FileExistsException("not a directory", path);
                    raiseFileError(errno, path);
                }
                return target;
            }
            if (errno != ENOENT)
                raiseFileError(errno, path);
            target.staged = true;
        }
        const int in = makeIn(parent, path);
        if (::mkdirat(in, name.c_str(), S_IRWXU) != 0)
            raiseCreateError(errno, path);
        madeIn(parent, name);
        target.folder = Descriptor(::openat(in, name.c_str(), kFolderReadFlags));
        if (!target.folder.valid())
            raiseFileError(errno, path);
        target.ours = true;
        return target;
    }

    void copyItem(const TreeItem& item, const struct stat& st, Target& into)
    {
        if (S_ISLNK(st.st_mode))
            copyLink(item, st, into);
        else if (S_ISREG(st.st_mode))
            copyFile(item, st, into);
        else // a FIFO, a device or a socket is never opened
            throw Poco::OpenFileException("not a regular file", item.path);
    }

    void copyFile(const TreeItem& item, const struct stat& st, Target& into)
    {
        // O_NONBLOCK keeps whatever was swapped in for the file since it was looked at from blocking the open.
        Descriptor in(
            ::openat(item.folder, item.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!in.valid())
        {
            if (errno == ELOOP)
                throw Poco::OpenFileException("not a regular file", item.path, errno);
            raiseFileError(errno, item.path);
        }
        struct stat opened;
        if (::fstat(in.get(), &opened) != 0)
            raiseFileError(errno, item.path);
        if (!S_ISREG(opened.st_mode) || !sameItem(opened, st))
            throw Poco::OpenFileException("replaced while it was copied", item.path);

        const std::string& name = targetName(item);
        const std::string path = targetPath(item);
        const int folder = makeIn(into, path);
        Descriptor out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                S_IRUSR | S_IWUSR));
        if (!out.valid())
            raiseCreateError(errno, path);
        madeIn(into, name);
        copyData(in.get(), out.get(), fBuffer, item.path, path);
        giveOwnerAndMode(out.get(), in.get(), opened, false, item.path, path);
        if (::fsync(out.get()) != 0)
            throw Poco::WriteFileException(Poco::Error::getMessage(errno), path, errno);
        if (const int error = out.closeNow())
            throw Poco::WriteFileException(Poco::Error::getMessage(error), path, error);
        if (!into.ours)
            place(into, name, path, false);
    }

    void copyLink(const TreeItem& item, const struct stat& st, Target& into)
    {
        std::vector<char> text(256);
        for (;;)
        {
            const ssize_t n = ::readlinkat(item.folder, item.name.c_str(), text.data(), text.size());
            if (n < 0)
                raiseFileError(errno, item.path);
            if (static_cast<std::size_t>(n) < text.size())
            {
                text.resize(static_cast<std::size_t>(n));
                break;
            }
            text.resize(text.size() * 2);
        }
        const std::string linkText(text.begin(), text.end());
        const std::string& name = targetName(item);
        const std::string path = targetPath(item);
        const int folder = makeIn(into, path);
        if (::symlinkat(linkText.c_str(), folder, name.c_str()) != 0)
            raiseCreateError(errno, path);
        madeIn(into, name);
        keepOwner(::fchownat(folder, name.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW), path);
        if (!into.ours)
            place(into, name, path, false);
    }

    /// After a failure: what was made in staging folders goes, with the staging folders; what was moved into
    /// place before stays.
    void discard() noexcept
    {
        for (Target& target : fTargets)
            if (target.ours)
                target.folder.closeNow();
        for (auto target = fTargets.rbegin(); target != fTargets.rend(); ++target)
            if (!target->ours)
                target->staging.discard(target->folder.get());
    }

    const std::string& fSourcePath;
    const std::string& fTargetName;
    const std::string& fTargetPath;
    /// The folders that the copy makes items in, from the top target's folder to the folder being filled.
    std::vector<Target> fTargets;
    /// The top target folder, which the source may never hold.
    struct stat fTopTarget = {};
    std::vector<char> fBuffer;
};

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && path.back() == '/';
}

} // namespace

void copyTree(const std::string& source, const std::string& destination)
{
    const PathParts from = splitPath(source);
    if (from.name.empty() || from.name == "." || from.name == "..")
        throw Poco::FileException("no item to copy", source);
    const Descriptor sourceFolder = openFolder(from.folder);
    struct stat sourceStat;
    if (::fstatat(sourceFolder.get(), from.name.c_str(), &sourceStat, AT_SYMLINK_NOFOLLOW) != 0)
        raiseFileError(errno, source);
    if (S_ISDIR(sourceStat.st_mode))
        checkTreeDepth(sourceFolder.get(), from.name, source);

    // The target's folder and name: into an existing folder (or one named with a trailing "/") under the
    // source's name, else the destination itself.
    PathParts to = splitPath(destination);
    bool into = endsWithSeparator(destination) || to.name.empty() || to.name == "." || to.name == "..";
    if (!into)
    {
        try
        {
            const Descriptor folder = openFolder(to.folder);
            struct stat st;
            into = ::fstatat(folder.get(), to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        catch (const Poco::FileNotFoundException&)
        {
        }
    }
    if (into)
    {
        std::string folder = destination;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        to = {folder, from.name};
    }

    // A folder is made with its missing parents; a file or a link needs its folder to be there.
    Descriptor targetFolder = S_ISDIR(sourceStat.st_mode) ? openOrMakeFolder(to.folder)
                                                          : openFolder(to.folder, MissingFolder::kPathNotFound);
    const std::string targetPath = (to.folder == "/" ? "/" : to.folder + "/") + to.name;
    Copy copy(std::move(targetFolder), source, to.name, targetPath);
    copy.run(sourceFolder.get(), from.name, sourceStat);
}

} // namespace fileops
