#pragma once
#include <string>
#include <sys/types.h>

namespace fileops {

/// Removes the POSIX ACLs of the open item: its access ACL and, on a folder, its default ACL (which the
/// items made in it would inherit). Nothing to remove, also on a file system without ACLs, is fine; other
/// failures raise the POCO file exception of their error with path in the message.
void removeAccessLists(int item, bool folder, const std::string& path);

/// The access ACL of the item open for reading, as its extended attribute holds it; empty when it has
/// none (also on a file system without ACLs). A failed read raises with path in the message.
std::string accessListOf(int item, const std::string& path);

/// The permission bits (read, write, search, as 0-7) that every entry of the ACL but its owner's allows: the
/// least that a named user, the owning group, a named group (each as far as the mask lets it) or others
/// may do. Where a copy's file system keeps no ACLs, its group and others get no more than that, so that
/// an entry denying a user or a group is not lost. An ACL without such entries gives none.
mode_t leastAllowedBits(const std::string& acl);

/// Gives the open item the access ACL, its owner's entry widened to read, write and search when
/// `ownerAll` (so that the owner may fill a folder). On a file system that keeps no ACLs it changes
/// nothing; other failures raise with path in the message.
void setAccessList(int item, std::string acl, bool ownerAll, const std::string& path);

} // namespace fileops
