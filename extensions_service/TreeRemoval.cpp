#include "TreeRemoval.h"

#include "FileSystemError.h"
#include "PathWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

constexpr int kFolderReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

/// One folder being emptied: its descriptor, where its listing goes on, where its name starts in the
/// walk's path, and whether it gave up an entry since its listing last began.
struct Level
{
    Descriptor folder;
    off_t position = 0;
    std::size_t nameAt = 0;
    bool removedSinceStart = false;
};

/// Opens the folder `name` of `parent` for the walk; an invalid descriptor (errno set) when it is not
/// a folder (any longer) or cannot be opened.
Descriptor openLevel(int parent, const std::string& name)
{
    return Descriptor(::openat(parent, name.c_str(), kFolderReadFlags));
}

/// Removes the folder `name` of `parent` and everything below it, walking down with a stack of levels
/// (no recursion): each level holds a descriptor and its position, the names live in one path.
void removeFolder(int parent, const std::string& name, const std::string& path, bool addOwnerWrite)
{
    Descriptor top = openLevel(parent, name);
    if (!top.valid())
    {
        if (errno == ENOENT)
            return;
        if (errno != ENOTDIR && errno != ELOOP)
            raiseFileError(errno, path);
        // No longer a folder (a link now, say): the entry itself goes.
        if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT)
            raiseFileError(errno, path);
        return;
    }
    if (addOwnerWrite)
    {
        struct stat st;
        if (::fstat(top.get(), &st) != 0)
            raiseFileError(errno, path);
        if ((st.st_mode & S_IWUSR) == 0 && ::fchmod(top.get(), (st.st_mode | S_IWUSR) & 07777) != 0)
            raiseFileError(errno, path);
    }
    const int limit = maxTreeDepth();
    std::string walked = path; // the path of the entry at hand, for messages and for the levels' names
    std::vector<Level> levels;
    levels.push_back({std::move(top), 0, std::string::npos, false});
    FolderReader reader;
    ListedName entry;
    while (!levels.empty())
    {
        Level& level = levels.back();
        const int depth = static_cast<int>(levels.size()) - 1;
        const std::size_t folderPathLength = walked.size();
        if (reader.next(depth, level.folder.get(), level.position, entry, walked))
        {
            walked += '/';
            walked += entry.name;
            bool folder = entry.maybeFolder;
            if (!folder)
            {
                if (::unlinkat(level.folder.get(), entry.name.c_str(), 0) == 0 || errno == ENOENT)
                {
                    level.removedSinceStart = true;
                    walked.resize(folderPathLength);
                    continue;
                }
                if (errno != EISDIR)
                    raiseFileError(errno, walked);
                folder = true; // became a folder since it was listed
            }
            Descriptor child = openLevel(level.folder.get(), entry.name);
            if (!child.valid())
            {
                if (errno == ENOTDIR || errno == ELOOP)
                {
                    if (::unlinkat(level.folder.get(), entry.name.c_str(), 0) != 0 && errno != ENOENT)
                        raiseFileError(errno, walked);
                }
                else if (errno != ENOENT)
                {
                    raiseFileError(errno, walked);
                }
                level.removedSinceStart = true;
                walked.resize(folderPathLength);
                continue;
            }
            if (depth + 1 > limit)
                raiseTooDeep(walked);
            levels.push_back({std::move(child), 0, folderPathLength + 1, false});
            reader.forget();
            continue;
        }
        // Listed to the end: the folder goes, from the folder that holds it.
        const int holder = levels.size() > 1 ? levels[levels.size() - 2].folder.get() : parent;
        const char* const ownName = level.nameAt == std::string::npos ? name.c_str() : walked.c_str() + level.nameAt;
        if (::unlinkat(holder, ownName, AT_REMOVEDIR) != 0 && errno != ENOENT)
        {
            if (errno == ENOTEMPTY && level.removedSinceStart)
            {
                // Positions may have moved as entries went: list it again from the start.
                level.position = 0;
                level.removedSinceStart = false;
                reader.forget();
                continue;
            }
            raiseFileError(errno, walked);
        }
        const std::size_t nameAt = level.nameAt;
        levels.pop_back();
        if (!levels.empty())
        {
            levels.back().removedSinceStart = true;
            walked.resize(nameAt - 1);
        }
    }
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
    if (S_ISDIR(st.st_mode))
    {
        checkTreeDepth(folder, name, path);
        removeFolder(folder, name, path, addOwnerWrite);
        return;
    }
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
        return;
    if (errno != EISDIR)
        raiseFileError(errno, path);
    checkTreeDepth(folder, name, path);
    removeFolder(folder, name, path, addOwnerWrite);
}

} // namespace fileops
