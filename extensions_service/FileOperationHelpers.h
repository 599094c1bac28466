#pragma once
#include "PlugroveStatus.h"

#include <string>

/// The file-system work of the service's commands. Paths are 8-bit UTF-8 strings. Every file-system
/// failure ends in a negative status; the helpers raise nothing for ordinary file conditions
/// (checkIsDirectory aside, see there). They keep no state and may run on several threads at once.
///
/// All helpers but checkDirectoryEmpty trim their paths first (trimPath) and then resolve their "." and
/// ".." segments in the text (resolveDotSegments), so that the last component is the item the path
/// names. An empty or blank path, or one holding a NUL byte, answers kPlugroveBadPath (-168).

/// The path without ASCII white space (space, \t, \n, \v, \f, \r) at either end;
/// bytes from 0x80 up are never white space.
std::string trimPath(const std::string& path);
/// The same, in the string itself.
void trimInPlace(std::string& path);

/// The path with its "." and ".." segments resolved in the text, without asking the file system:
/// "." segments and repeated "/" are dropped, ".." drops the segment before it ("/.." stays "/", a
/// relative path keeps the ".." it cannot resolve). A path that ended with "/", "." or ".." ends with
/// "/" (so "<link>/." names the link as "<link>/" does). Otherwise the path keeps its meaning: absolute
/// stays absolute, relative stays relative ("." for nothing left). Empty stays empty.
std::string resolveDotSegments(const std::string& path);
/// The same, in the string itself: nothing but the path is held, whatever its number of segments.
void resolveDotSegmentsInPlace(std::string& path);

/// 0 when something exists at the path (symbolic links followed), -160 when it does not,
/// -168 for a bad path, -173 when the test itself failed (for example access denied on a parent).
PlugroveStatus checkPathExists(const std::string& path);

/// 0 for a folder, -166 for something else, otherwise the status of checkPathExists.
/// The folder test itself may raise a Poco::FileException (a path that vanished in between).
PlugroveStatus checkIsDirectory(const std::string& path);

/// Makes the folder with all missing parents, each made in the folder opened before it (openOrMakeFolder):
/// 0 when it exists as a folder afterwards, -164 when something else (a link to a folder too) stands in
/// the way or when more folders than fileops::maxTreeDepth() are missing (nothing is made then), -170 when
/// a symbolic link stands in a folder position of the path, -169, -168.
PlugroveStatus createDirectoryPath(const std::string& path);

/// Removes a file or a whole folder tree; 0 also when nothing was there. The folder that holds the item
/// is opened without following links (openFolder) and the tree is walked by descriptors (removeEntry),
/// so nothing outside the tree named is reached. A symbolic link (also a dangling one, also one named
/// with a trailing "/") is removed itself, never its target. When the top item is a folder that lacks
/// its owner's write permission, that permission is added first. "/" is never removed (-157). Failures:
/// -170 (also for a link in a folder position of the path), -168, -155, -157 (what was removed before
/// stays removed).
PlugroveStatus deletePath(const std::string& path);

/// Copies a file, a symbolic link or a folder tree to the destination (copyTree: both paths opened without
/// following links, links inside copied as links), replacing what is there: an existing destination
/// (also a symbolic link) is deleted first, unless deleting it would delete the source (same path, or
/// the source lies inside it), which answers -156 and changes nothing. A source folder that is the
/// destination or holds it (the copy would write into what it reads), or that has more levels than
/// fileops::maxTreeDepth(), answers -156 and changes nothing; so does a folder copy whose destination
/// lacks more parent folders than that.
/// Copies never carry set-user-ID or set-group-ID bits, nor ACLs but their sources' own. Failures: -160,
/// -169, -170 (also for a link in a folder position of either path), -162, -168, -158, -152, -154, -155,
/// -171, -172, -156; the copy is moved into place whole, so a failed one leaves nothing at the destination
/// (a deleted destination stays deleted).
PlugroveStatus copyPath(const std::string& source, const std::string& destination);

/// 0 for an empty folder, -1 for a folder with entries (hidden ones count), -161 when the path
/// cannot be listed (missing, not a folder, access denied). The path is used untrimmed, but an
/// empty or blank path answers -168.
PlugroveStatus checkDirectoryEmpty(const std::string& path);
