#pragma once
#include <string>

namespace fileops {

/// Copies a file, a symbolic link or a folder tree, resolving both paths by descriptors (openFolder): a
/// symbolic link on the way of either path is refused, and every item is read and made relative to the
/// descriptor of the folder that holds it, so that a folder swapped for a link while the copy runs
/// cannot lead it elsewhere. What is copied:
/// - when the destination is an existing folder (not a link to one), or ends with "/", the source goes
///   into it under its own name;
/// - a folder is copied by making the target (its missing parents too) and copying every entry; a made
///   folder has the source's permission bits plus its owner's (less the umask), so that no copy is
///   readable by more users than its source; an existing folder at the target is used as it is;
/// - a file keeps its permission bits (less the umask) but never its set-user-ID or set-group-ID bit;
/// - every file, link and made folder gets its source's owner and group (as a copy made by root with
///   owners kept; a process that may not give files away keeps them as its own), never the group of a
///   set-group-ID folder it lands in, and it is its owner's alone until it has them;
/// - the walk keeps two descriptors and a position per level and reads each folder a batch at a time,
///   without recursion; a source folder with more than maxTreeDepth() levels below it is refused
///   (Poco::FileException) before anything is made, and one found deeper while the copy goes stops it;
/// - a symbolic link, at the top or anywhere inside, is copied as a link with the same target text,
///   never followed;
/// - a copied file or link is always a new entry: a regular file already at the target is unlinked
///   first (never written through, so a hard link there keeps its content); anything else there (a
///   link, a folder) raises FileException;
/// - anything else at the source (a FIFO, a device, a socket) raises OpenFileException instead of
///   blocking or reading without end;
/// - copying a folder into itself raises FileException once the copy reaches its own target.
/// Failures raise POCO file exceptions (read and write errors as ReadFileException and
/// WriteFileException, a missing destination folder as PathNotFoundException, a missing source as
/// FileNotFoundException, a link on the way as FileAccessDeniedException). Nothing is rolled back.
void copyTree(const std::string& source, const std::string& destination);

} // namespace fileops
