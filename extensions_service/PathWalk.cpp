#include "PathWalk.h"

#include "FileSystemError.h"
#include "TreeWalk.h"

#include <Poco/Exception.h>

#include <atomic>
#include <string>
#include <vector>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fileops {

Descriptor::~Descriptor()
{
    if (fFd >= 0)
        ::close(fFd);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other)
    {
        if (fFd >= 0)
            ::close(fFd);
        fFd = other.fFd;
        other.fFd = -1;
    }
    return *this;
}

int Descriptor::closeNow()
{
    if (fFd < 0)
        return 0;
    const int rc = ::close(fFd);
    fFd = -1;
    return rc == 0 ? 0 : errno;
}

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<bool> gKernelResolutionAllowed{true};
/// Cleared once the kernel answered that it has no openat2.
std::atomic<bool> gKernelHasOpenat2{true};

[[noreturn]] void raiseLinkOnTheWay(const std::string& path)
{
    throw Poco::FileAccessDeniedException("symbolic link on the way", path, ELOOP);
}

[[noreturn]] void raiseMissing(MissingFolder missing, int error, const std::string& path)
{
    if (missing == MissingFolder::kPathNotFound)
        throw Poco::PathNotFoundException(path, error);
    throw Poco::FileNotFoundException(path, error);
}

bool isLinkAt(int folder, const std::string& name)
{
    struct stat st;
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

/// The whole path opened by the kernel without following links; -1 with errno set when it failed or the
/// kernel cannot (errno ENOSYS then).
int openWhole(const std::string& path)
{
    if (!gKernelResolutionAllowed.load(std::memory_order_relaxed) || !gKernelHasOpenat2.load(std::memory_order_relaxed))
    {
        errno = ENOSYS;
        return -1;
    }
    struct open_how how = {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd < 0 && errno == ENOSYS)
        gKernelHasOpenat2.store(false, std::memory_order_relaxed);
    return static_cast<int>(fd);
}

/// Raises before a folder is made when the names of the path from `from` on, with `madeBelow` more below
/// them, would make more folders than the depth limit.
void checkFoldersToMake(const std::string& path, std::size_t from, int madeBelow)
{
    const int limit = maxTreeDepth();
    int folders = madeBelow;
    for (std::size_t at = from; at < path.size() && folders <= limit;)
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at && !(end == at + 1 && path[at] == '.'))
            ++folders;
        at = end + 1;
    }
    if (folders > limit)
        throw Poco::FileException("more than " + std::to_string(limit) + " levels of folders to make", path);
}

/// Opens the path one component at a time from "/" or the working folder, making missing folders
/// when `make` (the first of them only when no more than the depth limit are to be made, with
/// `madeBelow`).
Descriptor walk(const std::string& path, MissingFolder missing, bool make, mode_t mode, int madeBelow)
{
    Descriptor current(::open(!path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid())
        raiseFileError(errno, path);
    bool madeAny = false;
    for (std::size_t at = 0; at < path.size();)
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(at, end - at);
        const std::size_t nameAt = at;
        at = end + 1;
        if (name.empty() || name == ".")
            continue;
        int fd = ::openat(current.get(), name.c_str(), kFolderFlags);
        if (fd < 0 && errno == ENOENT && make)
        {
            if (!madeAny)
                checkFoldersToMake(path, nameAt, madeBelow);
            madeAny = true;
            if (::mkdirat(current.get(), name.c_str(), mode) != 0 && errno != EEXIST)
                raiseCreateError(errno, path);
            fd = ::openat(current.get(), name.c_str(), kFolderFlags);
        }
        if (fd < 0)
        {
            const int error = errno;
            if ((error == ENOTDIR || error == ELOOP) && isLinkAt(current.get(), name))
                raiseLinkOnTheWay(path);
            if (error == ENOTDIR && make)
                throw Poco::FileExistsException("not a directory", path, error);
            if (error == ENOENT || error == ENOTDIR)
                raiseMissing(missing, error, path);
            raiseFileError(error, path);
        }
        current = Descriptor(fd);
    }
    return current;
}

std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

/// Opens a folder in one call; any failure but a link on the way is walked again, component by component,
/// for its precise cause (and, when asked, to make what is missing).
Descriptor openWholeOrWalk(const std::string& path, MissingFolder missing, bool make, mode_t mode, int madeBelow)
{
    const int fd = openWhole(path);
    if (fd >= 0)
        return Descriptor(fd);
    if (errno == ELOOP)
        raiseLinkOnTheWay(path);
    return walk(path, missing, make, mode, madeBelow);
}

} // namespace

PathParts splitPath(const std::string& path)
{
    const std::string item = withoutTrailingSeparators(path);
    if (item == "/")
        return {"/", ""};
    const std::size_t slash = item.rfind('/');
    if (slash == std::string::npos)
        return {".", item};
    if (slash == 0)
        return {"/", item.substr(1)};
    return {item.substr(0, slash), item.substr(slash + 1)};
}

Descriptor openFolder(const std::string& path, MissingFolder missing)
{
    return openWholeOrWalk(path, missing, false, 0, 0);
}

Descriptor openOrMakeFolder(const std::string& path, mode_t mode, int madeBelow)
{
    return openWholeOrWalk(path, MissingFolder::kPathNotFound, true, mode, madeBelow);
}

std::vector<ListedName> listNames(Descriptor listing, const std::string& path)
{
    if (!listing.valid())
        raiseFileError(errno, path);
    DIR* dir = ::fdopendir(listing.get());
    if (!dir)
        raiseFileError(errno, path); // the descriptor closes with `listing`
    listing.release(); // closed with the stream
    std::vector<ListedName> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back({name, entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN});
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        raiseFileError(error, path);
    return names;
}

void allowKernelResolution(bool allow)
{
    gKernelResolutionAllowed.store(allow, std::memory_order_relaxed);
}

} // namespace fileops
