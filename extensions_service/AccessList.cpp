/*
 * Reads, removes and writes the POSIX access ACL of an open descriptor through its extended
 * attributes, and works out from an ACL's raw bytes the least permission its non-owner entries
 * allow. A missing attribute or a file system without ACL support counts as nothing there; other
 * errors go to raiseFileError with the path.
 */
#include "AccessList.h"

#include "FileSystemError.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fileops {

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";
constexpr const char* kDefaultList = "system.posix_acl_default";

// The attribute's form: a 4-byte version, then 8-byte entries of a 2-byte tag, 2-byte permissions and a
// 4-byte id, all little-endian.
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
constexpr uint16_t kOwnerTag = 0x01;
constexpr uint16_t kNamedUserTag = 0x02;
constexpr uint16_t kOwningGroupTag = 0x04;
constexpr uint16_t kNamedGroupTag = 0x08;
constexpr uint16_t kMaskTag = 0x10;
constexpr uint16_t kOthersTag = 0x20;

// Little-endian: the byte at `at` is low and the next is high, so bytes 0x10, 0x00 give 0x10; the
// callers' loops keep at + 3 inside the string.
uint16_t read16(const std::string& bytes, std::size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

/// Whether the error says that there is no such attribute, or no attributes of that kind at all.
bool nothingThere(int error)
{
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

void removeAccessLists(int item, bool folder, const std::string& path)
{
    // A missing attribute or a file system without ACL support is passed over, so an item lacking
    // either list still succeeds.
    if (::fremovexattr(item, kAccessList) != 0 && !nothingThere(errno))
        raiseFileError(errno, path);
    if (folder && ::fremovexattr(item, kDefaultList) != 0 && !nothingThere(errno))
        raiseFileError(errno, path);
}

std::string accessListOf(int item, const std::string& path)
{
    // Asks for the size, then reads; if the attribute grows between the two calls the read fails
    // with ERANGE and the loop starts over with the new size.
    for (;;)
    {
        const ssize_t size = ::fgetxattr(item, kAccessList, nullptr, 0);
        if (size < 0)
        {
            if (nothingThere(errno))
                return std::string();
            raiseFileError(errno, path);
        }
        std::string acl(static_cast<std::size_t>(size), '\0');
        const ssize_t n = ::fgetxattr(item, kAccessList, acl.data(), acl.size());
        if (n >= 0)
        {
            acl.resize(static_cast<std::size_t>(n));
            return acl;
        }
        if (errno != ERANGE) // else it grew meanwhile
        {
            if (nothingThere(errno))
                return std::string();
            raiseFileError(errno, path);
        }
    }
}

mode_t leastAllowedBits(const std::string& acl)
{
    // The mask defaults to 7, so without a mask entry named users and groups are limited only by
    // their own bits.
    uint16_t mask = 7;
    for (std::size_t at = kHeaderSize; at + kEntrySize <= acl.size(); at += kEntrySize)
        if (read16(acl, at) == kMaskTag)
            mask = read16(acl, at + 2) & 7;
    uint16_t least = 7;
    bool any = false;
    // Owner and mask entries are skipped. For example, a named user with 6, a mask of 4 and others
    // with 5 give least = 7 & (6 & 4) & 5 = 4.
    for (std::size_t at = kHeaderSize; at + kEntrySize <= acl.size(); at += kEntrySize)
    {
        const uint16_t tag = read16(acl, at);
        const uint16_t allowed = read16(acl, at + 2) & 7;
        if (tag == kNamedUserTag || tag == kOwningGroupTag || tag == kNamedGroupTag)
            least &= allowed & mask;
        else if (tag == kOthersTag)
            least &= allowed;
        else
            continue;
        any = true;
    }
    // With no user, group or others entry, any stays false and no bits are allowed.
    return any ? static_cast<mode_t>(least) : 0;
}

void setAccessList(int item, std::string acl, bool ownerAll, const std::string& path)
{
    // ORing 7 into the low byte of the owner entry's permissions grants read, write and search;
    // the high byte is left as it is.
    if (ownerAll)
        for (std::size_t at = kHeaderSize; at + kEntrySize <= acl.size(); at += kEntrySize)
            if (read16(acl, at) == kOwnerTag)
                acl[at + 2] = static_cast<char>(acl[at + 2] | 7);
    // Only missing ACL support is ignored here, unlike removal, which also accepts a missing
    // attribute.
    if (::fsetxattr(item, kAccessList, acl.data(), acl.size(), 0) != 0 && errno != ENOTSUP && errno != EOPNOTSUPP)
        raiseFileError(errno, path);
}

} // namespace fileops
