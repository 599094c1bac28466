#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace fileops {

/// An open file descriptor, closed with its owner.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fFd(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fFd(other.fFd) { other.fFd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fFd; }
    bool valid() const { return fFd >= 0; }
    /// Closes now and answers the error number of close, 0 on success.
    int closeNow();
    /// Gives the descriptor up without closing it.
    int release()
    {
        const int fd = fFd;
        fFd = -1;
        return fd;
    }

private:
    int fFd = -1;
};

/// A path as the folder that holds its last component and that component's name. Trailing "/" are
/// dropped first; "/a/b" gives "/a" and "b", "/a" gives "/" and "a", "a" gives "." and "a"; "/" gives
/// "/" and an empty name.
struct PathParts
{
    std::string folder;
    std::string name;
};
PathParts splitPath(const std::string& path);

/// What a missing folder on the way raises: Poco::FileNotFoundException for something that is read,
/// Poco::PathNotFoundException for the folder of something that is about to be made.
enum class MissingFolder
{
    kFileNotFound,
    kPathNotFound,
};

/// Opens the folder at the path (an O_PATH descriptor) without following a symbolic link anywhere on
/// the way, the last component included: with openat2 and RESOLVE_NO_SYMLINKS where the kernel has it,
/// otherwise one component at a time with openat, O_NOFOLLOW and O_DIRECTORY. A relative path starts at
/// the working folder. A symbolic link on the way raises Poco::FileAccessDeniedException; a missing
/// component, or one that is not a folder, raises as `missing` says; other failures raise the POCO
/// file exception of their error (raiseFileError).
Descriptor openFolder(const std::string& path, MissingFolder missing = MissingFolder::kFileNotFound);

/// The same, making each missing folder on the way (mkdirat with `mode`, less the umask) in the folder
/// opened before it. Something other than a folder on the way raises Poco::FileExistsException. When the
/// folders to make, with the `madeBelow` that the caller makes in the last of them, are more than
/// maxTreeDepth() (more than a delete could remove at once), Poco::FileException is raised before any is
/// made.
Descriptor openOrMakeFolder(const std::string& path, mode_t mode = 0777, int madeBelow = 0);

/// A name listed in a folder, with whether it was listed as a folder or of unknown kind.
struct ListedName
{
    std::string name;
    bool maybeFolder;
};

/// The names in the folder that `listing` reads (a descriptor opened for reading, which the listing
/// closes), without "." and "..", in the order the system lists them. An invalid descriptor raises the
/// POCO file exception of errno (pass it straight from the call that opened it), and so does a failed
/// read (raiseFileError, with path in the message).
std::vector<ListedName> listNames(Descriptor listing, const std::string& path);

/// Whether openFolder may ask the kernel to resolve a whole path at once (openat2); when it may not,
/// or the kernel lacks openat2, every path is walked one component at a time. On by default; tests
/// switch it to run both ways.
void allowKernelResolution(bool allow);

} // namespace fileops
