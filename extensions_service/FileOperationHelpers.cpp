#include "FileOperationHelpers.h"

#include "FileSystemError.h"
#include "TreeCopy.h"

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

/// Adds the owner's write permission without following a symbolic link; an item that turned into a
/// link in the meantime is left alone (the removal then takes the link).
void makeWritable(const std::string& path, mode_t mode)
{
    if (::fchmodat(AT_FDCWD, path.c_str(), (mode | S_IWUSR) & 07777, AT_SYMLINK_NOFOLLOW) != 0
        && errno != EOPNOTSUPP)
        fileops::raiseFileError(errno, path);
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
        if (checkPathExists(trimmed) == kPlugroveOK)
            return checkIsDirectory(trimmed) == kPlugroveOK ? kPlugroveOK : kPlugroveCreateDirectoryFailed;
        Poco::File(trimmed).createDirectories();
        // POCO takes an existing entry (a dangling link, for one) as success; only a folder is.
        return checkIsDirectory(trimmed) == kPlugroveOK ? kPlugroveOK : kPlugroveCreateDirectoryFailed;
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
    try
    {
        struct stat st;
        if (::lstat(item.c_str(), &st) != 0)
        {
            if (errno == ENOENT || errno == ENOTDIR)
                return kPlugroveOK;
            fileops::raiseFileError(errno, item);
        }
        if (S_ISLNK(st.st_mode))
        {
            Poco::File(item).remove(false);
            return kPlugroveOK;
        }
        if ((st.st_mode & S_IWUSR) == 0)
            makeWritable(item, st.st_mode);
        Poco::File(item).remove(S_ISDIR(st.st_mode));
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
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0)
        {
            if (!S_ISLNK(st.st_mode) && destinationHoldsSource(from, withoutTrailingSeparators(to)))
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
