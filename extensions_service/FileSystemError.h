#pragma once
#include <string>

namespace fileops {

/// Raises the POCO file exception for a system error number, as POCO's own file class does:
/// EACCES/EPERM -> FileAccessDeniedException, ENOENT -> FileNotFoundException,
/// ENOTDIR/EISDIR -> OpenFileException, EROFS -> FileReadOnlyException,
/// EEXIST -> FileExistsException, ENOTEMPTY -> DirectoryNotEmptyException,
/// ENAMETOOLONG -> PathSyntaxException, anything else -> FileException with the system's text.
[[noreturn]] void raiseFileError(int error, const std::string& path);

/// The same for a path that is about to be created: a missing or non-folder parent
/// (ENOENT, ENOTDIR) raises PathNotFoundException.
[[noreturn]] void raiseCreateError(int error, const std::string& path);

} // namespace fileops
