#include "TreeWalk.h"

#include "FileSystemError.h"
#include "PathWalk.h"

#include <Poco/Exception.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

std::atomic<int> gMaxTreeDepth{kDefaultMaxTreeDepth};
constexpr std::size_t kReadBuffer = 32 * 1024;
constexpr int kFolderReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

/// What getdents64 writes per entry.
struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

/// The entries of the open folders of one walk, read a batch at a time through one buffer that the levels
/// share: a level keeps only the position after its last entry. A level read again after another level
/// used the buffer goes on from its position.
class FolderReader
{
public:
    FolderReader() : fBuffer(kReadBuffer) {}

    /// The next entry (never "." or "..") of the folder open for reading as `folder` at `level`, from
    /// `position`, which moves past it; false when there is none. A failed read raises the POCO file
    /// exception of its error with path in the message.
    bool next(int level, int folder, off_t& position, ListedName& entry, const std::string& path)
    {
        if (fLevel != level)
        {
            if (::lseek(folder, position, SEEK_SET) < 0)
                raiseFileError(errno, path);
            fLevel = level;
            fAt = fSize = 0;
        }
        for (;;)
        {
            if (fAt >= fSize)
            {
                const long n = ::syscall(SYS_getdents64, folder, fBuffer.data(), fBuffer.size());
                if (n < 0)
                {
                    const int error = errno;
                    fLevel = -1;
                    raiseFileError(error, path);
                }
                if (n == 0)
                    return false;
                fAt = 0;
                fSize = static_cast<std::size_t>(n);
            }
            const auto* d = reinterpret_cast<const LinuxDirent64*>(fBuffer.data() + fAt);
            fAt += d->d_reclen;
            position = d->d_off;
            if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
                continue;
            entry.name.assign(d->d_name);
            entry.maybeFolder = d->d_type == DT_DIR || d->d_type == DT_UNKNOWN;
            return true;
        }
    }
    /// Makes the next call read its folder again from its position.
    void forget() { fLevel = -1; }

private:
    std::vector<char> fBuffer;
    int fLevel = -1;
    std::size_t fAt = 0;
    std::size_t fSize = 0;
};

/// A folder of the walk: its descriptor, where its listing goes on, and where its name starts in the
/// walk's path (npos for the top, whose name is the walk's).
struct Level
{
    Descriptor folder;
    off_t position = 0;
    std::size_t nameAt = std::string::npos;
};

/// Steps that only go down: the walk keeps the depth limit.
class DepthCheck final : public TreeSteps
{
public:
    bool visit(const TreeItem&, bool maybeFolder) override { return maybeFolder; }
    void notEntered(const TreeItem& item, int error) override
    {
        if (error != ENOTDIR && error != ELOOP && error != ENOENT)
            raiseFileError(error, item.path);
    }
    void entered(const TreeItem&, int) override {}
    bool left(const TreeItem&, int) override { return false; }
};

} // namespace

int maxTreeDepth()
{
    return gMaxTreeDepth.load(std::memory_order_relaxed);
}

void setMaxTreeDepth(int levels)
{
    gMaxTreeDepth.store(levels < 1 ? 1 : levels, std::memory_order_relaxed);
}

void walkTree(int parent, const std::string& name, const std::string& path, TreeSteps& steps)
{
    const int limit = maxTreeDepth();
    std::string walked = path; // the path of the item at hand; a level's name is the end of its path
    std::string leaving;       // the name of the folder being left
    Descriptor top(::openat(parent, name.c_str(), kFolderReadFlags));
    if (!top.valid())
    {
        const int error = errno;
        steps.notEntered({parent, name, walked, 0}, error);
        return;
    }
    const int topFd = top.get();
    std::vector<Level> levels;
    levels.push_back({std::move(top), 0, std::string::npos});
    steps.entered({parent, name, walked, 0}, topFd);

    FolderReader reader;
    ListedName entry;
    while (!levels.empty())
    {
        Level& level = levels.back();
        const int depth = static_cast<int>(levels.size()) - 1;
        const int folder = level.folder.get();
        if (reader.next(depth, folder, level.position, entry, walked))
        {
            const std::size_t folderPathLength = walked.size();
            walked += '/';
            walked += entry.name;
            const TreeItem item{folder, entry.name, walked, depth + 1};
            if (steps.visit(item, entry.maybeFolder))
            {
                Descriptor child(::openat(folder, entry.name.c_str(), kFolderReadFlags));
                if (child.valid())
                {
                    if (depth + 1 > limit)
                        throw Poco::FileException("the tree is deeper than " + std::to_string(limit) + " levels",
                                                  walked);
                    const int childFd = child.get();
                    levels.push_back({std::move(child), 0, folderPathLength + 1});
                    reader.forget();
                    steps.entered(item, childFd);
                    continue;
                }
                const int error = errno;
                steps.notEntered(item, error);
            }
            walked.resize(folderPathLength);
            continue;
        }
        // Listed to the end: the steps leave it, or have it listed again.
        const bool isTop = level.nameAt == std::string::npos;
        if (!isTop)
            leaving.assign(walked, level.nameAt, std::string::npos);
        const int holder = isTop ? parent : levels[levels.size() - 2].folder.get();
        if (steps.left({holder, isTop ? name : leaving, walked, depth}, folder))
        {
            level.position = 0;
            reader.forget();
            continue;
        }
        const std::size_t nameAt = level.nameAt;
        levels.pop_back();
        if (!isTop)
            walked.resize(nameAt - 1);
    }
}

void checkTreeDepth(int parent, const std::string& name, const std::string& path)
{
    DepthCheck steps;
    walkTree(parent, name, path, steps);
}

} // namespace fileops
