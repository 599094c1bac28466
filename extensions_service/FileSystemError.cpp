/*
 * Turns a system error number into the matching POCO file exception and always throws.
 * raiseCreateError handles the missing-parent cases itself and passes every other number on to
 * raiseFileError.
 */
#include "FileSystemError.h"

#include <Poco/Error.h>
#include <Poco/Exception.h>

#include <cerrno>

namespace fileops {

void raiseFileError(int error, const std::string& path)
{
    switch (error)
    {
    // EPERM and EACCES both map to access denied, but only EPERM adds the "insufficient
    // permissions" text.
    case EPERM:
        throw Poco::FileAccessDeniedException("insufficient permissions", path, error);
    case EACCES:
        throw Poco::FileAccessDeniedException(path, error);
    case ENOENT:
        throw Poco::FileNotFoundException(path, error);
    case ENOTDIR:
        throw Poco::OpenFileException("not a directory", path, error);
    case EISDIR:
        throw Poco::OpenFileException("not a file", path, error);
    case EROFS:
        throw Poco::FileReadOnlyException(path, error);
    case EEXIST:
        throw Poco::FileExistsException(path, error);
    case ENOTEMPTY:
        throw Poco::DirectoryNotEmptyException(path, error);
    case ENAMETOOLONG:
        throw Poco::PathSyntaxException(path, error);
    default:
        // Any other number keeps the system's message for it, so the exception still names the
        // cause.
        throw Poco::FileException(Poco::Error::getMessage(error), path, error);
    }
}

void raiseCreateError(int error, const std::string& path)
{
    // When creating a path, ENOENT or ENOTDIR means a parent is missing or is not a folder, so the
    // whole path is reported as not found.
    if (error == ENOENT || error == ENOTDIR)
        throw Poco::PathNotFoundException(path, error);
    raiseFileError(error, path);
}

} // namespace fileops
