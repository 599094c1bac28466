#include "TreeRemoval.h"

#include "FileSystemError.h"
#include "TreeWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fileops {

namespace {

/// Empties each folder it walks and removes it once it is left: what is no folder goes at once, from the
/// descriptor of the folder that holds it. A folder that lost entries while it was listed and still holds
/// some when it is left (positions move as entries go) is listed again from its start.
class Removal final : public TreeSteps
{
public:
    explicit Removal(bool addOwnerWrite) : fAddOwnerWrite(addOwnerWrite) {}

    bool visit(const TreeItem& item, bool maybeFolder) override
    {
        if (!maybeFolder)
        {
            if (::unlinkat(item.folder, item.name.c_str(), 0) == 0 || errno == ENOENT)
            {
                fRemovedSinceStart.back() = true;
                return false;
            }
            if (errno != EISDIR)
                raiseFileError(errno, item.path);
        }
        return true; // a folder, or one since it was listed
    }
    void notEntered(const TreeItem& item, int error) override
    {
        // No folder (any longer; a link now, say): the entry itself goes.
        if (error == ENOTDIR || error == ELOOP)
        {
            if (::unlinkat(item.folder, item.name.c_str(), 0) != 0 && errno != ENOENT)
                raiseFileError(errno, item.path);
        }
        else if (error != ENOENT)
        {
            raiseFileError(error, item.path);
        }
        if (!fRemovedSinceStart.empty())
            fRemovedSinceStart.back() = true;
    }
    void entered(const TreeItem& item, int folder) override
    {
        if (item.depth == 0 && fAddOwnerWrite)
        {
            struct stat st;
            if (::fstat(folder, &st) != 0)
                raiseFileError(errno, item.path);
            if ((st.st_mode & S_IWUSR) == 0 && ::fchmod(folder, (st.st_mode | S_IWUSR) & 07777) != 0)
                raiseFileError(errno, item.path);
        }
        fRemovedSinceStart.push_back(false);
    }
    bool left(const TreeItem& item, int) override
    {
        if (::unlinkat(item.folder, item.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        {
            if (errno == ENOTEMPTY && fRemovedSinceStart.back())
            {
                fRemovedSinceStart.back() = false;
                return true;
            }
            raiseFileError(errno, item.path);
        }
        fRemovedSinceStart.pop_back();
        if (!fRemovedSinceStart.empty())
            fRemovedSinceStart.back() = true;
        return false;
    }

private:
    bool fAddOwnerWrite;
    /// Per level walked into: whether it gave up an entry since its listing last began.
    std::vector<bool> fRemovedSinceStart;
};

/// Removes the folder `name` of `parent` with everything below it, after checking its depth.
void removeFolder(int parent, const std::string& name, const std::string& path, bool addOwnerWrite)
{
    checkTreeDepth(parent, name, path);
    Removal steps(addOwnerWrite);
    walkTree(parent, name, path, steps);
}

} // namespace

void removeEntry(int folder, const std::string& name, const std::string& path, bool addOwnerWrite)
{
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    {
        if (errno == ENOENT)
            return;
        raiseFileError(errno, path);
    }
    if (!S_ISDIR(st.st_mode))
    {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
            return;
        if (errno != EISDIR)
            raiseFileError(errno, path);
    }
    removeFolder(folder, name, path, addOwnerWrite);
}

} // namespace fileops
