#include "FileOperationHelpers.h"

#include "FileSystemError.h"
#include "PathWalk.h"
#include "TreeCopy.h"
#include "TreeRemoval.h"
#include "TreeWalk.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/String.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

/// Trimmed, non-empty and free of NUL bytes (which would cut the path short at the system call).
bool isUsable(const std::string& trimmed)
{
    return !trimmed.empty() && trimmed.find('\0') == std::string::npos;
}

/// What the helpers work on: the trimmed path with its dot segments resolved, made in one copy.
std::string preparedPath(const std::string& path)
{
    std::string prepared = path;
    trimInPlace(prepared);
    resolveDotSegmentsInPlace(prepared);
    return prepared;
}

/// The path without trailing "/" ("/" itself stays), so that the last component is the item itself
/// and a symbolic link is not resolved through a trailing separator.
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool beginsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

/// The canonical absolute path (links resolved), or empty when it cannot be resolved.
std::string canonicalPath(const char* path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

/// Whether deleting the destination would delete the source: the same item, or a folder holding it.
bool destinationHoldsSource(const std::string& source, const std::string& destination)
{
    const std::string s = canonicalPath(source.c_str());
    const std::string d = canonicalPath(destination.c_str());
    if (s.empty() || d.empty())
        return false;
    return s == d || d == "/" || beginsWith(s, (d + "/").c_str());
}

/// The canonical path of the folder path[0, end) ("." when end is 0), asked with the path cut there for
/// the call, so that no part of it is copied.
std::string canonicalFolder(std::string& path, std::size_t end)
{
    if (end == 0)
        return canonicalPath(".");
    if (end == path.size())
        return canonicalPath(path.c_str());
    const char kept = path[end];
    path[end] = '\0';
    std::string canonical;
    try
    {
        canonical = canonicalPath(path.c_str());
    }
    catch (...)
    {
        path[end] = kept;
        throw;
    }
    path[end] = kept;
    return canonical;
}

/// Where the deepest folder on the way of a prepared path ends that the system opens, links followed:
/// walked by descriptors one name at a time, up to the folder of the last name. The cut is a separator
/// (see canonicalPlace), or `first` when no name's folder opens.
std::size_t deepestOpeningCut(const std::string& path, std::size_t first, std::size_t size)
{
    const bool absolute = path[0] == '/';
    fileops::Descriptor folder(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::size_t cut = first;
    std::string name;
    for (std::size_t at = absolute ? 1 : 0; folder.valid();)
    {
        const std::size_t end = std::min(path.find('/', at), size);
        if (end >= size)
            return cut; // the last name's folder opened
        name.assign(path, at, end - at);
        folder = fileops::Descriptor(::openat(folder.get(), name.c_str(), O_PATH | O_CLOEXEC));
        if (folder.valid())
            cut = std::max(cut, end); // a leading ".." ends at or before `first`
        at = end + 1;
    }
    return cut;
}

/// The deepest folder on the way that realpath resolves, below the one cut at `bad`, which it does not:
/// its cut, with its canonical path in `folder`; `folder` is empty when not even the one cut at `first`
/// resolves. A folder resolves only when every folder before it does, so it is found by halving.
std::size_t deepestResolvingCut(std::string& path, std::size_t first, std::size_t bad, std::string& folder)
{
    std::size_t good = first;
    folder = canonicalFolder(path, good);
    if (folder.empty())
        return good;
    // Resolves at `good`, fails at `bad`.
    const auto probe = [&](std::size_t cut) {
        std::string resolved = canonicalFolder(path, cut);
        if (resolved.empty())
            bad = cut;
        else
        {
            good = cut;
            folder = std::move(resolved);
        }
    };
    // A path without links stops resolving where its text outgrows PATH_MAX: the folders on either side
    // of that point first.
    std::size_t near = path.rfind('/', PATH_MAX - 1);
    for (int side = 0; side < 2 && near != std::string::npos && near > good && near < bad; ++side)
    {
        probe(near);
        near = path.find('/', near + 1);
    }
    // Then a separator in between, near the middle.
    for (;;)
    {
        const std::size_t middle = good + (bad - good) / 2;
        std::size_t cut = path.rfind('/', middle);
        if (cut == std::string::npos || cut <= good)
        {
            cut = path.find('/', middle + 1);
            if (cut >= bad)
                return good;
        }
        probe(cut);
    }
}

/// The canonical absolute path of where an item is or would be: the canonical path (links resolved) of
/// the deepest folder on the way that resolves, and the names after it as they are. Empty when no folder
/// on the way resolves. `path` is a prepared one (no "." segments, ".." only at the start of a relative
/// path, no repeated "/"); it is cut in place while it is read and left as it was.
///
/// One walk by descriptors finds the deepest folder that opens, and one realpath gives its canonical
/// path; only where realpath stops short of it (a canonical path longer than PATH_MAX, more links than it
/// follows in all) is the deepest one that resolves looked for. That is a few resolutions and a few
/// passes over the text, whatever the number of folders on the way.
std::string canonicalPlace(std::string& path)
{
    std::size_t size = path.size();
    while (size > 1 && path[size - 1] == '/')
        --size;
    // The shortest folder a name may stand in: "/" for an absolute path (cut at 1, its names after the
    // separator at 0), the working folder for a relative one (cut at 0), or the run of ".." that starts it.
    const bool absolute = path[0] == '/';
    std::size_t first = absolute ? 1 : 0;
    while (first < size && path.compare(first, 2, "..") == 0 && (first + 2 == size || path[first + 2] == '/'))
        first = first + 2 == size ? size : first + 3;
    if (first > 0 && !absolute && first < size)
        --first; // the separator after the run of ".."
    if (first >= size || (size == 1 && path[0] == '.'))
    {
        // No name: "/", "." or a run of "..".
        const std::string whole = canonicalFolder(path, size);
        return whole == "/" ? std::string() : whole;
    }
    std::size_t cut = deepestOpeningCut(path, first, size);
    std::string folder = canonicalFolder(path, cut);
    if (folder.empty() && cut != first)
        cut = deepestResolvingCut(path, first, cut, folder);
    if (folder.empty())
        return std::string();
    // The names after the folder are the text from its cut on (from the separator at 0 for "/", after a
    // separator put in for the working folder).
    const std::size_t names = cut == 1 && absolute ? 0 : cut;
    std::string place = folder == "/" ? std::string() : folder;
    if (cut == 0)
        place += '/';
    place.append(path, names, size - names);
    return place;
}

/// Whether the copy would write inside its own source: the destination is the source folder or lies
/// inside it. Both paths are prepared ones, cut in place while they are read and left as they were.
bool destinationInsideSource(std::string& source, std::string& destination)
{
    const std::string s = canonicalPlace(source);
    if (s.empty())
        return false;
    struct stat st;
    if (::lstat(s.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false; // a file or a link is copied alone
    const std::string d = canonicalPlace(destination);
    if (d.empty())
        return false;
    return d == s || beginsWith(d, (s == "/" ? s : s + "/").c_str());
}

/// What stands at a path, asked through the descriptor of its folder (links not followed); kNothing also
/// when the folder cannot be opened.
enum EntryKind
{
    kNothing,
    kLink,
    kOther,
};

EntryKind destinationKind(const std::string& item)
{
    const fileops::PathParts parts = fileops::splitPath(item);
    if (parts.name.empty())
        return kOther;
    try
    {
        const fileops::Descriptor folder = fileops::openFolder(parts.folder);
        struct stat st;
        if (::fstatat(folder.get(), parts.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return kNothing;
        return S_ISLNK(st.st_mode) ? kLink : kOther;
    }
    catch (Poco::Exception&)
    {
        return kNothing;
    }
}

/// A file exception that an operation tells apart, and the status it reports for it.
struct ExceptionStatus
{
    bool (*matches)(const Poco::IOException& e);
    PlugroveStatus status;
};

template <class Exception>
bool isA(const Poco::IOException& e)
{
    return dynamic_cast<const Exception*>(&e) != nullptr;
}

bool isLockViolation(const Poco::IOException& e)
{
    return isA<Poco::FileException>(e) && beginsWith(e.message(), "lock violation");
}

bool isSharingViolation(const Poco::IOException& e)
{
    return isA<Poco::FileException>(e) && beginsWith(e.message(), "sharing violation");
}

// The statuses of the file exceptions, one row each; the violations, told apart by their messages, last.
const ExceptionStatus kFileNotFound{isA<Poco::FileNotFoundException>, kPlugrovePathNotFound};
const ExceptionStatus kFolderNotFound{isA<Poco::PathNotFoundException>, kPlugroveFolderNotFound};
const ExceptionStatus kAccessDenied{isA<Poco::FileAccessDeniedException>, kPlugroveAccessDenied};
const ExceptionStatus kExists{isA<Poco::FileExistsException>, kPlugroveTargetExists};
const ExceptionStatus kReadOnly{isA<Poco::FileReadOnlyException>, kPlugroveAccessDenied};
const ExceptionStatus kNotCreated{isA<Poco::CreateFileException>, kPlugroveCreateFileFailed};
const ExceptionStatus kNotOpened{isA<Poco::OpenFileException>, kPlugroveOpenFailed};
const ExceptionStatus kNotRead{isA<Poco::ReadFileException>, kPlugroveReadFailed};
const ExceptionStatus kNotWritten{isA<Poco::WriteFileException>, kPlugroveWriteFailed};
const ExceptionStatus kLockViolation{isLockViolation, kPlugroveLockViolation};
const ExceptionStatus kSharingViolation{isSharingViolation, kPlugroveSharingViolation};

/// Makes the folder at a prepared path in a folder that is made when missing; an existing folder is fine.
PlugroveStatus makeFolder(const std::string& path)
{
    const fileops::PathParts parts = fileops::splitPath(path);
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
    {
        (void)fileops::openFolder(path, fileops::MissingFolder::kPathNotFound);
        return kPlugroveOK;
    }
    const fileops::Descriptor folder = fileops::openOrMakeFolder(parts.folder, 0777, 1);
    if (::mkdirat(folder.get(), parts.name.c_str(), 0777) == 0)
        return kPlugroveOK;
    if (errno != EEXIST)
        fileops::raiseCreateError(errno, path);
    // Only a folder counts, never a link to one.
    struct stat st;
    const bool isFolder =
        ::fstatat(folder.get(), parts.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    return isFolder ? kPlugroveOK : kPlugroveCreateDirectoryFailed;
}

/// Removes the item (a folder with all it holds); nothing there is fine.
PlugroveStatus removeItem(const fileops::PathParts& parts, const std::string& item)
{
    fileops::Descriptor folder;
    try
    {
        folder = fileops::openFolder(parts.folder);
    }
    catch (Poco::FileNotFoundException&)
    {
        return kPlugroveOK; // a folder on the way is missing or is a file: nothing is there
    }
    fileops::removeEntry(folder.get(), parts.name, item, true);
    return kPlugroveOK;
}

/// Copies the source over the destination, which is deleted first unless it holds the source. A source
/// folder that holds the destination, or is deeper than the walk goes, is refused before anything changes.
PlugroveStatus copyOver(std::string& from, std::string& to)
{
    if (destinationInsideSource(from, to))
        return kPlugroveCopyFailed;
    const std::string item = withoutTrailingSeparators(to);
    const EntryKind existing = destinationKind(item);
    if (existing != kNothing && existing != kLink && destinationHoldsSource(from, item))
        return kPlugroveCopyFailed;
    const fileops::PathParts source = fileops::splitPath(from);
    if (!source.name.empty() && source.name != "." && source.name != "..")
    {
        try
        {
            fileops::checkTreeDepth(fileops::openFolder(source.folder).get(), source.name, from);
        }
        catch (const Poco::FileNotFoundException&)
        {
            // No source: the copy reports it once the destination is gone.
        }
    }
    if (existing != kNothing)
        deletePath(to); // a failed delete shows up in the copy
    fileops::copyTree(from, to);
    return kPlugroveOK;
}

/// Runs a file operation and reports what it raised: a path POCO cannot read as kPlugroveBadPath, a file or
/// I/O error as the first of the rows the operation tells apart that matches it, else as `failed`. Other
/// exceptions pass.
template <class Operation>
PlugroveStatus runFileOperation(std::initializer_list<ExceptionStatus> toldApart, PlugroveStatus failed,
                                Operation operation)
{
    try
    {
        return operation();
    }
    catch (Poco::PathSyntaxException&)
    {
        return kPlugroveBadPath;
    }
    catch (Poco::IOException& e) // every file exception, and POCO's plain I/O error
    {
        for (const ExceptionStatus& row : toldApart)
            if (row.matches(e))
                return row.status;
        return failed;
    }
}

} // namespace

std::string trimPath(const std::string& path)
{
    std::string trimmed = path;
    trimInPlace(trimmed);
    return trimmed;
}

void trimInPlace(std::string& path)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t end = path.size();
    while (end > 0 && blank(path[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && blank(path[begin]))
        ++begin;
    path.erase(end);
    path.erase(0, begin);
}

std::string resolveDotSegments(const std::string& path)
{
    std::string resolved = path;
    resolveDotSegmentsInPlace(resolved);
    return resolved;
}

void resolveDotSegmentsInPlace(std::string& path)
{
    if (path.empty())
        return;
    // The resolved text is written over the front of the path as its segments are read; ".." takes the
    // last segment written back off, so that nothing but the path itself is held.
    const bool absolute = path.front() == '/';
    const std::size_t size = path.size();
    std::size_t out = absolute ? 1 : 0; // the resolved text is path[0, out)
    std::size_t segments = 0;           // segments written that a ".." may take back
    bool lastWasFolderName = false;      // the last segment read was empty, "." or ".."
    for (std::size_t at = absolute ? 1 : 0; at <= size;)
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = size;
        const std::size_t length = end - at;
        const bool dot = length == 1 && path[at] == '.';
        const bool dotDot = length == 2 && path[at] == '.' && path[at + 1] == '.';
        lastWasFolderName = length == 0 || dot || dotDot;
        if (dotDot && segments > 0)
        {
            // Back over the last segment and its separator.
            std::size_t back = out;
            while (back > 0 && path[back - 1] != '/')
                --back;
            out = back > (absolute ? 1 : 0) ? back - 1 : back;
            --segments;
        }
        else if (dotDot && absolute)
        {
            // "/.." stays "/".
        }
        else if (length > 0 && !dot)
        {
            // A name, or a ".." a relative path cannot resolve (kept, and never taken back).
            if (out > (absolute ? 1 : 0))
                path[out++] = '/';
            std::memmove(&path[out], &path[at], length); // to the left or in place: out <= at
            out += length;
            if (!dotDot)
                ++segments;
        }
        at = end + 1;
    }
    path.resize(out);
    if (path.empty())
        path = ".";
    if (lastWasFolderName && path.back() != '/')
        path += '/';
}

PlugroveStatus checkPathExists(const std::string& path)
{
    const std::string trimmed = preparedPath(path);
    if (!isUsable(trimmed))
        return kPlugroveBadPath;
    struct stat st;
    if (::stat(trimmed.c_str(), &st) == 0)
        return kPlugroveOK;
    switch (errno)
    {
    case ENOENT:
    case ENOTDIR:
        return kPlugrovePathNotFound;
    case ENAMETOOLONG:
        return kPlugroveBadPath;
    default:
        return kPlugroveExistenceTestFailed;
    }
}

PlugroveStatus checkIsDirectory(const std::string& path)
{
    const std::string trimmed = preparedPath(path);
    if (!isUsable(trimmed))
        return kPlugroveBadPath;
    const PlugroveStatus status = checkPathExists(trimmed);
    if (status != kPlugroveOK)
        return status;
    return Poco::File(trimmed).isDirectory() ? kPlugroveOK : kPlugroveNotDirectory;
}

PlugroveStatus createDirectoryPath(const std::string& path)
{
    const std::string trimmed = preparedPath(path);
    if (!isUsable(trimmed))
        return kPlugroveBadPath;
    return runFileOperation({kFolderNotFound, kAccessDenied}, kPlugroveCreateDirectoryFailed,
                            [&trimmed] { return makeFolder(trimmed); });
}

PlugroveStatus deletePath(const std::string& path)
{
    const std::string trimmed = preparedPath(path);
    if (!isUsable(trimmed))
        return kPlugroveBadPath;
    const std::string item = withoutTrailingSeparators(trimmed);
    const fileops::PathParts parts = fileops::splitPath(item);
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
        return kPlugroveDeleteFailed; // "/", or a folder named by where it is reached from
    return runFileOperation({kAccessDenied, kNotWritten, kLockViolation, kSharingViolation}, kPlugroveDeleteFailed,
                            [&parts, &item] { return removeItem(parts, item); });
}

PlugroveStatus copyPath(const std::string& source, const std::string& destination)
{
    std::string from = preparedPath(source);
    std::string to = preparedPath(destination);
    if (!isUsable(from) || !isUsable(to))
        return kPlugroveBadPath;
    return runFileOperation({kFileNotFound, kFolderNotFound, kAccessDenied, kExists, kReadOnly, kNotCreated,
                             kNotOpened, kNotRead, kNotWritten, kLockViolation, kSharingViolation},
                            kPlugroveCopyFailed, [&from, &to] { return copyOver(from, to); });
}

PlugroveStatus checkDirectoryEmpty(const std::string& path)
{
    if (trimPath(path).empty())
        return kPlugroveBadPath;
    if (path.find('\0') != std::string::npos)
        return kPlugroveListFailed;
    try
    {
        return Poco::DirectoryIterator(path) == Poco::DirectoryIterator() ? kPlugroveOK : kPlugroveDirectoryNotEmpty;
    }
    catch (Poco::RuntimeException&)
    {
        return kPlugroveListFailed;
    }
}
