#pragma once
#include <string>
#ifdef KORVANE_COPY_FAULT_POINTS
#include <functional>
#endif

namespace fileops {

/// Copies a file, a symbolic link or a folder tree, resolving both paths by descriptors (openFolder): a
/// symbolic link on the way of either path is refused, and every item is read and made relative to the
/// descriptor of the folder that holds it, so that a folder swapped for a link while the copy runs
/// cannot lead it elsewhere. What is copied:
/// - when the destination is an existing folder (not a link to one), or ends with "/", the source goes
///   into it under its own name;
/// - the copy is made in a staging folder beside its target that only this process's user may enter
///   (made there, and reached only through its descriptor), and moves into place with one rename when it
///   is whole: no name that another user can change is acted on after the copy made it, and a copy that
///   fails leaves nothing at its target (anything swapped in for the staging folder before it was opened
///   is refused, and left as it was);
/// - a folder is copied by making the target (its missing parents too, as createDirectoryPath makes them)
///   and copying every entry; a made folder has the source's permission bits plus its owner's (less the
///   umask), so that no copy is readable by more users than its source; an existing folder at the target
///   is used as it is, and what goes into it is staged beside it the same way, item by item;
/// - a file keeps its permission bits (less the umask) but never its set-user-ID or set-group-ID bit; its
///   data is copied range by range of what it holds, so that holes stay holes;
/// - nothing made inherits an ACL from the folder it lands in; a source's access ACL goes with its copy
///   (its owning group gets no more than that ACL gave it, where the copy's file system keeps no ACLs);
/// - every file, link and made folder gets its source's owner and group (as a copy made by root with
///   owners kept; a process that may not give files away keeps them as its own), never the group of a
///   set-group-ID folder it lands in, and gets them, and its mode, before anyone else can reach it;
/// - the walk (walkTree) keeps two descriptors and a position per level and reads each folder a batch at a
///   time, without recursion; a source folder with more than maxTreeDepth() levels below it is refused
///   (Poco::FileException) before anything is made, and one found deeper while the copy goes stops it;
/// - a symbolic link, at the top or anywhere inside, is copied as a link with the same target text,
///   never followed;
/// - a copied file or link is always a new entry: a regular file already at the target is replaced by
///   a rename (never written through, so a hard link there keeps its content); anything else there (a
///   link, a folder) raises FileException. Where the file system refuses renameat2's RENAME_NOREPLACE,
///   a file or a link moves into place by a hard link, which fails on an existing name, and a folder by
///   a plain rename, which can replace nothing but an empty folder;
/// - anything else at the source (a FIFO, a device, a socket) raises OpenFileException without being
///   opened; a file is opened only as what its status said it was (O_NOFOLLOW | O_NONBLOCK, and the
///   opened descriptor must be the same item);
/// - copying a folder into itself raises FileException once the copy reaches its own target.
/// Failures raise POCO file exceptions (read and write errors as ReadFileException and
/// WriteFileException, a missing destination folder as PathNotFoundException, a missing source as
/// FileNotFoundException, a link on the way as FileAccessDeniedException, a target that appeared
/// meanwhile as FileExistsException). Items moved into an existing folder before a failure stay there.
void copyTree(const std::string& source, const std::string& destination);

#ifdef KORVANE_COPY_FAULT_POINTS
namespace faults {
/// Test builds only (korvane_service_core_faults): called between the making of a staging folder and its
/// opening, with the folder that holds it and its name.
extern std::function<void(int folder, const std::string& name)> afterStagingMade;
} // namespace faults
#endif

} // namespace fileops
