#pragma once
#include "TempFolder.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/types.h>

/// The test kit's temporary folder, with mode 0755 (so that an unprivileged identity may enter it), and
/// the service tests' ways of filling it.
class TempFolder : public testkit::TempFolder
{
public:
    TempFolder();

    const std::string& path() const { return Path(); }
    /// The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return File(name); }

    /// Writes a file (folders on the way must exist) and sets its mode.
    void writeFile(const std::string& name, const std::string& content, mode_t mode = 0644) const;
    void makeFolder(const std::string& name, mode_t mode = 0755) const;
    void makeLink(const std::string& name, const std::string& target) const;
};

std::string readFile(const std::string& path);
/// Whether something, also a dangling link, is at the path.
bool entryExists(const std::string& path);
bool isLinkEntry(const std::string& path);
/// Permission bits including set-user-ID, set-group-ID and sticky; -1 when the path is missing.
int modeOf(const std::string& path);
/// How many folders "d" are nested below the folder (-1 when it is missing), walked by descriptors, so that
/// no path grows with the depth.
int depthBelow(const std::string& top);

/// A POSIX ACL as the kernel keeps it in its extended attribute: a version, then entries of tag, permissions and
/// id in the order of their tags.
enum AclTag : uint16_t
{
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kNamedGroup = 0x08,
    kMask = 0x10,
    kOthers = 0x20,
};

struct AclEntry
{
    AclTag tag;
    uint16_t permissions;
    uint32_t id = ~0u;
};

/// The extended attribute's value of the ACL.
std::string aclValue(std::initializer_list<AclEntry> entries);
/// The ACL attribute of the item ("access" or "default"), empty when it has none.
std::string aclOf(const std::string& item, const char* kind);

/// The unprivileged identity used by permission tests.
constexpr uid_t kNobody = 65534;
bool runsAsRoot();
/// Runs fn on a thread whose file-system identity is kNobody when the process runs as root (so that
/// permission checks apply to it), else on the calling thread as the current user.
void runUnprivileged(const std::function<void()>& fn);
/// Gives a path to kNobody (root only; a no-op otherwise).
void giveToNobody(const std::string& path);
