#pragma once
#include <string>

namespace fileops {

/// Copies a file or a folder tree the way Poco::File::copyTo does, with these safeguards:
/// - when the destination exists as a folder, or ends with "/", the source goes into it under its
///   own name; a folder is copied by creating the target (with parents) and copying every entry;
/// - a copied file keeps its permission bits but never its set-user-ID or set-group-ID bit, and an
///   existing destination file loses those bits before it receives the new content;
/// - only regular files are copied (a FIFO or a device raises OpenFileException instead of
///   blocking or reading without end); a symbolic link at a destination file is not followed;
/// - copying a folder into itself raises FileException once the copy reaches its own target.
/// Failures raise POCO file exceptions (read and write errors as ReadFileException and
/// WriteFileException, a missing destination folder as PathNotFoundException). Nothing is rolled back.
void copyTree(const std::string& source, const std::string& destination);

} // namespace fileops
