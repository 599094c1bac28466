#pragma once
#include <string>

namespace fileops {

/// Removes the entry `name` of the open folder `folder`: a symbolic link or a file itself (never what a
/// link points to), a folder with everything below it. The walk goes by descriptors: each folder is
/// opened with O_NOFOLLOW | O_DIRECTORY from the descriptor of the folder that holds it, listed through
/// its own descriptor and emptied with unlinkat, so that a folder swapped for a link while the walk runs
/// is removed as the link it has become, and nothing outside the named tree can be reached.
/// When `addOwnerWrite` and the entry is a folder that lacks its owner's write permission, that
/// permission is added first, through the folder's descriptor (the top item of a delete).
/// The walk (walkTree) keeps a descriptor and a position per level and reads each folder a batch at a time, without
/// recursion; a folder with more than maxTreeDepth() levels below it is refused (Poco::FileException)
/// before anything is removed, and one found deeper while the walk goes stops it there. Descriptors
/// running out raise like any other failure.
/// An entry that is not there removes nothing. Failures raise the POCO file exception of their error
/// (raiseFileError), with `path`, the entry's path, in the message; what was removed stays removed.
void removeEntry(int folder, const std::string& name, const std::string& path, bool addOwnerWrite);

} // namespace fileops
