#include "FileOperationHelpers.h"

#include "FileSystemError.h"
#include "PathWalk.h"
#include "TreeCopy.h"
#include "TreeRemoval.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/String.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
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

/// What the helpers work on: the trimmed path with its dot segments resolved.
std::string preparedPath(const std::string& path)
{
    return resolveDotSegments(trimPath(path));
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
std::string canonicalPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

/// Whether deleting the destination would delete the source: the same item, or a folder holding it.
bool destinationHoldsSource(const std::string& source, const std::string& destination)
{
    const std::string s = canonicalPath(source);
    const std::string d = canonicalPath(destination);
    if (s.empty() || d.empty())
        return false;
    return s == d || d == "/" || beginsWith(s, (d + "/").c_str());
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

} // namespace

std::string trimPath(const std::string& path)
{
    return Poco::trim(path);
}

std::string resolveDotSegments(const std::string& path)
{
    if (path.empty())
        return path;
    const bool absolute = path.front() == '/';
    std::vector<std::string> segments;
    std::string last;
    for (std::size_t at = 0; at <= path.size();)
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        last = path.substr(at, end - at);
        if (last == "..")
        {
            if (!segments.empty() && segments.back() != "..")
                segments.pop_back();
            else if (!absolute)
                segments.push_back(last);
        }
        else if (!last.empty() && last != ".")
        {
            segments.push_back(last);
        }
        at = end + 1;
    }
    std::string resolved = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i)
        resolved += (i ? "/" : "") + segments[i];
    if (resolved.empty())
        resolved = ".";
    const bool endsAsFolder = last.empty() || last == "." || last == "..";
    if (endsAsFolder && resolved.back() != '/')
        resolved += '/';
    return resolved;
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
    try
    {
        const fileops::PathParts parts = fileops::splitPath(trimmed);
        if (parts.name.empty() || parts.name == "." || parts.name == "..")
        {
            (void)fileops::openFolder(trimmed, fileops::MissingFolder::kPathNotFound);
            return kPlugroveOK;
        }
        const fileops::Descriptor folder = fileops::openOrMakeFolder(parts.folder);
        if (::mkdirat(folder.get(), parts.name.c_str(), 0777) == 0)
            return kPlugroveOK;
        if (errno != EEXIST)
            fileops::raiseCreateError(errno, trimmed);
        // Only a folder counts, never a link to one.
        struct stat st;
        const bool isFolder =
            ::fstatat(folder.get(), parts.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        return isFolder ? kPlugroveOK : kPlugroveCreateDirectoryFailed;
    }
    catch (Poco::PathNotFoundException&)
    {
        return kPlugroveFolderNotFound;
    }
    catch (Poco::FileAccessDeniedException&)
    {
        return kPlugroveAccessDenied;
    }
    catch (Poco::PathSyntaxException&)
    {
        return kPlugroveBadPath;
    }
    catch (Poco::IOException&) // every file exception, and POCO's plain I/O error
    {
        return kPlugroveCreateDirectoryFailed;
    }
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
    try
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
    catch (Poco::FileAccessDeniedException&)
    {
        return kPlugroveAccessDenied;
    }
    catch (Poco::PathSyntaxException&)
    {
        return kPlugroveBadPath;
    }
    catch (Poco::WriteFileException&)
    {
        return kPlugroveWriteFailed;
    }
    catch (Poco::FileException& e)
    {
        if (beginsWith(e.message(), "lock violation"))
            return kPlugroveLockViolation;
        if (beginsWith(e.message(), "sharing violation"))
            return kPlugroveSharingViolation;
        return kPlugroveDeleteFailed;
    }
    catch (Poco::IOException&)
    {
        return kPlugroveDeleteFailed;
    }
}

PlugroveStatus copyPath(const std::string& source, const std::string& destination)
{
    const std::string from = preparedPath(source);
    const std::string to = preparedPath(destination);
    if (!isUsable(from) || !isUsable(to))
        return kPlugroveBadPath;
    try
    {
        const std::string item = withoutTrailingSeparators(to);
        const EntryKind existing = destinationKind(item);
        if (existing != kNothing)
        {
            if (existing != kLink && destinationHoldsSource(from, item))
                return kPlugroveCopyFailed;
            deletePath(to); // a failed delete shows up in the copy
        }
        fileops::copyTree(from, to);
        return kPlugroveOK;
    }
    catch (Poco::FileNotFoundException&)
    {
        return kPlugrovePathNotFound;
    }
    catch (Poco::PathNotFoundException&)
    {
        return kPlugroveFolderNotFound;
    }
    catch (Poco::FileAccessDeniedException&)
    {
        return kPlugroveAccessDenied;
    }
    catch (Poco::FileExistsException&)
    {
        return kPlugroveTargetExists;
    }
    catch (Poco::PathSyntaxException&)
    {
        return kPlugroveBadPath;
    }
    catch (Poco::FileReadOnlyException&)
    {
        return kPlugroveAccessDenied;
    }
    catch (Poco::CreateFileException&)
    {
        return kPlugroveCreateFileFailed;
    }
    catch (Poco::OpenFileException&)
    {
        return kPlugroveOpenFailed;
    }
    catch (Poco::ReadFileException&)
    {
        return kPlugroveReadFailed;
    }
    catch (Poco::WriteFileException&)
    {
        return kPlugroveWriteFailed;
    }
    catch (Poco::FileException& e)
    {
        if (beginsWith(e.message(), "lock violation"))
            return kPlugroveLockViolation;
        if (beginsWith(e.message(), "sharing violation"))
            return kPlugroveSharingViolation;
        return kPlugroveCopyFailed;
    }
    catch (Poco::IOException&)
    {
        return kPlugroveCopyFailed;
    }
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
