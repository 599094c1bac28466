#include "TreeCopy.h"

#include "FileOperationHelpers.h"
#include "StagingRecords.h"
#include "ServiceFiles.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

TEST(TreeCopy, NeverCreatesSetUserOrGroupIdFiles)
{
    TempFolder tmp;
    tmp.writeFile("tool", "binary", 06755);
    tmp.makeFolder("tree/bin");
    tmp.writeFile("tree/bin/tool", "binary", 02750);
    tmp.writeFile("existing", "old", 04755);
    ASSERT_EQ(modeOf(tmp / "tool"), 06755);

    fileops::copyTree(tmp / "tool", tmp / "copy");
    EXPECT_EQ(modeOf(tmp / "copy"), 0755);

    EXPECT_EQ(copyPath(tmp / "tree", tmp / "treeCopy"), kPlugroveOK);
    EXPECT_EQ(modeOf(tmp / "treeCopy/bin/tool"), 0750);

    fileops::copyTree(tmp / "tool", tmp / "existing"); // overwrite in place, without the prior delete
    EXPECT_EQ(readFile(tmp / "existing"), "binary");
    EXPECT_EQ(modeOf(tmp / "existing"), 0755);
}

// A special file is refused by its type, before anything opens it (opening a device or a FIFO can have
// effects): no open of either FIFO is ever reported.
TEST(TreeCopy, RefusesSpecialFilesWithoutOpeningThem)
{
    TempFolder tmp;
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0644), 0);
    tmp.makeFolder("tree");
    ASSERT_EQ(::mkfifo((tmp / "tree/fifo").c_str(), 0644), 0);
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    for (const char* name : {"fifo", "tree/fifo"})
        ASSERT_GE(::inotify_add_watch(opens, (tmp / name).c_str(), IN_OPEN), 0) << name;

    EXPECT_THROW(fileops::copyTree(tmp / "fifo", tmp / "copy"), Poco::OpenFileException);
    EXPECT_FALSE(entryExists(tmp / "copy"));
    EXPECT_EQ(copyPath(tmp / "tree", tmp / "treeCopy"), kPlugroveOpenFailed);
    char events[1024];
    EXPECT_EQ(::read(opens, events, sizeof events), -1) << "a FIFO was opened";
    ::close(opens);
}

/// Bytes that the file holds on disk.
long long diskBytes(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_blocks) * 512 : -1;
}

// Sparse files are copied with their holes: a copy holds on disk what its source holds, whether the file
// ends with data or with a hole, alone or inside a tree.
TEST(TreeCopy, KeepsTheHolesOfSparseFiles)
{
    constexpr off_t kSize = 4 << 20; // a copy without the holes takes four times the slack allowed below
    TempFolder tmp;
    tmp.makeFolder("tree");
    for (const char* name : {"sparse", "tree/endsInAHole"})
    {
        const int fd = ::open((tmp / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "middle", 6, kSize / 2), 6);
        ASSERT_EQ(::ftruncate(fd, kSize), 0);
        ::close(fd);
    }
    {
        const int fd = ::open((tmp / "sparse").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(::pwrite(fd, "tail", 4, kSize - 4), 4);
        ::close(fd);
    }
    if (diskBytes(tmp / "sparse") > kSize / 4)
        GTEST_SKIP() << "the file system of " << tmp.path() << " keeps no holes";

    fileops::copyTree(tmp / "sparse", tmp / "copy");
    EXPECT_EQ(copyPath(tmp / "tree", tmp / "treeCopy"), kPlugroveOK);
    for (const auto& [source, copy] : {std::pair<std::string, std::string>{"sparse", "copy"},
                                       {"tree/endsInAHole", "treeCopy/endsInAHole"}})
    {
        EXPECT_TRUE(readFile(tmp / copy) == readFile(tmp / source)) << copy;
        EXPECT_LE(diskBytes(tmp / copy), diskBytes(tmp / source) + (1 << 20)) << copy;
    }
}

TEST(TreeCopy, DoesNotWriteThroughALinkAtTheDestination)
{
    TempFolder tmp;
    tmp.writeFile("src", "new");
    tmp.writeFile("victim", "untouched");
    tmp.makeLink("planted", tmp / "victim");
    EXPECT_THROW(fileops::copyTree(tmp / "src", tmp / "planted"), Poco::FileException);
    EXPECT_EQ(readFile(tmp / "victim"), "untouched");
}

// A folder copied into its own subtree: copyPath refuses it before anything changes, and copyTree itself,
// which finds it only once the walk reaches its own target, fails and leaves nothing of the copy behind.
TEST(TreeCopy, StopsWhenCopyingAFolderIntoItself)
{
    TempFolder tmp;
    tmp.makeFolder("tree/a");
    tmp.writeFile("tree/a/f", "x");
    EXPECT_EQ(copyPath(tmp / "tree", tmp / "tree/a/copy"), kPlugroveCopyFailed);
    EXPECT_FALSE(entryExists(tmp / "tree/a/copy/a/copy"));
    EXPECT_EQ(readFile(tmp / "tree/a/f"), "x");

    for (const std::string destination : {"tree/a/copy", "tree/a/", "tree/a/b/c"})
    {
        EXPECT_THROW(fileops::copyTree(tmp / "tree", tmp / destination), Poco::FileException) << destination;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp / "tree"))
            names.push_back(std::filesystem::relative(entry.path(), tmp.path()).string());
        std::sort(names.begin(), names.end());
        const std::vector<std::string> before = destination == "tree/a/b/c"
                                                    ? std::vector<std::string>{"tree/a", "tree/a/b", "tree/a/f"}
                                                    : std::vector<std::string>{"tree/a", "tree/a/f"};
        EXPECT_EQ(names, before) << destination;
    }
}

/// Runs the function on every staging folder that copies make, between its making and its opening, until it
/// goes out of scope.
class AfterStagingMade
{
public:
    explicit AfterStagingMade(std::function<void(int folder, const std::string& name)> hook)
    {
        fileops::faults::afterStagingMade = std::move(hook);
    }
    ~AfterStagingMade() { fileops::faults::afterStagingMade = nullptr; }
    AfterStagingMade(const AfterStagingMade&) = delete;
    AfterStagingMade& operator=(const AfterStagingMade&) = delete;
};

/// An item's status and content, to tell whether anything changed it.
std::string describe(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    std::string text = std::to_string(st.st_ino) + " " + std::to_string(st.st_uid) + " " +
                       std::to_string(st.st_mode & 07777);
    text += " acl " + aclOf(path, "default");
    if (S_ISDIR(st.st_mode))
        for (const auto& entry : std::filesystem::directory_iterator(path))
            text += " " + entry.path().filename().string() + ":" + readFile(entry.path());
    return text;
}

// Whatever stands under a new staging folder's name when the copy opens it, but the folder it made, is refused,
// and neither changed nor removed: a folder of root's (empty, or holding a file and a default ACL), an empty
// folder of another user's that looks as made, one of root's that looks as made but holds a file, a link.
TEST(TreeCopy, RefusesWhatIsSwappedInForItsStagingFolderAndLeavesItAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<void(const TempFolder&, const std::string& bait)> make;
    };
    const std::vector<Case> cases = {
        {"root's empty folder", [](const TempFolder&, const std::string& bait) { ::mkdir(bait.c_str(), 0755); }},
        {"root's folder with a file and a default ACL",
         [](const TempFolder&, const std::string& bait) {
             ::mkdir(bait.c_str(), 0755);
             ::chmod(bait.c_str(), 0755);
             const std::string acl = aclValue({{kOwner, 7}, {kOwningGroup, 5}, {kOthers, 5}});
             ::setxattr(bait.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0);
             std::ofstream(bait + "/secret") << "root's";
         }},
        {"another user's empty folder as made",
         [](const TempFolder&, const std::string& bait) {
             ::mkdir(bait.c_str(), 0700);
             ::chmod(bait.c_str(), 01700);
             ::lchown(bait.c_str(), kNobody, kNobody);
         }},
        {"root's folder as made, with a file",
         [](const TempFolder&, const std::string& bait) {
             ::mkdir(bait.c_str(), 0700);
             ::chmod(bait.c_str(), 01700);
             std::ofstream(bait + "/secret") << "root's";
         }},
        {"a link to root's folder",
         [](const TempFolder& tmp, const std::string& bait) { ::symlink((tmp / "vault").c_str(), bait.c_str()); }},
    };
    for (const Case& c : cases)
    {
        if (!runsAsRoot() && std::string(c.what).find("another user") != std::string::npos)
            continue;
        TempFolder tmp;
        tmp.writeFile("src", "data");
        tmp.makeFolder("dst");
        tmp.makeFolder("vault", 0700);
        const std::string bait = tmp / "dst/bait";
        c.make(tmp, bait);
        const std::string before = describe(bait);
        const std::string vaultBefore = describe(tmp / "vault");
        std::string stagingName;
        AfterStagingMade swap([&](int folder, const std::string& name) {
            if (stagingName.empty() && ::renameat2(AT_FDCWD, bait.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0)
                stagingName = name;
        });

        EXPECT_EQ(copyPath(tmp / "src", tmp / "dst/copy"), kPlugroveCreateFileFailed) << c.what;
        ASSERT_FALSE(stagingName.empty()) << c.what;
        EXPECT_EQ(describe(tmp / ("dst/" + stagingName)), before) << c.what;
        EXPECT_FALSE(entryExists(tmp / "dst/copy")) << c.what;
        EXPECT_EQ(describe(tmp / "vault"), vaultBefore) << c.what;
    }
}

// At start, the staging folders that the records name go with all they hold, but only where the record still
// names them: what stands there now under another inode or owner, or past a link, stays; a folder recorded
// before it was made goes only while it is as made.
TEST(StagingRecords, RemoveOnlyTheFoldersRecorded)
{
    TempFolder tmp;
    tmp.makeFolder("records", 0700);
    tmp.makeFolder("dst");
    tmp.makeFolder("elsewhere");
    const auto makeStaging = [&tmp](const std::string& name) {
        tmp.makeFolder(name + "/copy/sub", 0700);
        tmp.writeFile(name + "/copy/sub/f", "half a copy");
        ::chmod((tmp / name).c_str(), 0700);
        struct stat st;
        ::lstat((tmp / name).c_str(), &st);
        return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n";
    };
    const auto writeRecord = [&tmp](const std::string& name, const std::string& text) {
        tmp.writeFile("records/" + name, text, 0600);
    };
    // Left by a copy cut short: removed.
    writeRecord(".korvane-copy-1", makeStaging("dst/.korvane-copy-1") + tmp / "dst");
    // Replaced since by another folder under the same name: kept.
    const std::string replaced = makeStaging("dst/.korvane-copy-2");
    std::filesystem::rename(tmp / "dst/.korvane-copy-2", tmp / "elsewhere/moved");
    makeStaging("dst/.korvane-copy-2");
    writeRecord(".korvane-copy-2", replaced + tmp / "dst");
    // Given to another user: kept.
    const std::string given = makeStaging("dst/.korvane-copy-3");
    giveToNobody(tmp / "dst/.korvane-copy-3");
    writeRecord(".korvane-copy-3", given + tmp / "dst");
    // Its folder is now a link: never followed.
    const std::string linked = makeStaging("elsewhere/.korvane-copy-4");
    tmp.makeLink("linkedDst", tmp / "elsewhere");
    writeRecord(".korvane-copy-4", linked + tmp / "linkedDst");
    // Not a record.
    writeRecord(".korvane-copy-5", "nonsense");
    // Cut short before it was recorded as made: removed while it is still as made, else kept.
    tmp.makeFolder("dst/.korvane-copy-6", 01700);
    writeRecord(".korvane-copy-6", "0 0\n" + tmp / "dst");
    makeStaging("dst/.korvane-copy-7");
    writeRecord(".korvane-copy-7", "0 0\n" + tmp / "dst");

    EXPECT_EQ(fileops::keepStagingRecords(tmp / "records"), "");
    fileops::keepStagingRecords("");
    EXPECT_FALSE(entryExists(tmp / "dst/.korvane-copy-1"));
    EXPECT_FALSE(entryExists(tmp / "dst/.korvane-copy-6"));
    EXPECT_EQ(readFile(tmp / "dst/.korvane-copy-7/copy/sub/f"), "half a copy");
    EXPECT_EQ(readFile(tmp / "dst/.korvane-copy-2/copy/sub/f"), "half a copy");
    EXPECT_EQ(readFile(tmp / "elsewhere/moved/copy/sub/f"), "half a copy");
    EXPECT_EQ(readFile(tmp / "elsewhere/.korvane-copy-4/copy/sub/f"), "half a copy");
    if (runsAsRoot())
    {
        EXPECT_EQ(readFile(tmp / "dst/.korvane-copy-3/copy/sub/f"), "half a copy");
        EXPECT_TRUE(std::filesystem::is_empty(tmp / "records"));
    }
}

// While records are kept, a copy records its staging folder and drops the record once the folder is gone.
TEST(StagingRecords, CopiesDropTheirRecordsWhenDone)
{
    TempFolder tmp;
    tmp.makeFolder("tree/sub");
    tmp.writeFile("tree/sub/f", "x");
    ASSERT_EQ(fileops::keepStagingRecords(tmp / "records"), "");
    std::vector<std::string> recorded;
    {
        AfterStagingMade watch([&](int, const std::string& name) { recorded.push_back(name); });
        EXPECT_EQ(copyPath(tmp / "tree", tmp / "copy"), kPlugroveOK);
        EXPECT_EQ(copyPath(tmp / "tree", tmp / "missing/"), kPlugroveOK);
    }
    const bool empty = std::filesystem::is_empty(tmp / "records");
    fileops::keepStagingRecords("");
    EXPECT_EQ(recorded.size(), 2u);
    EXPECT_TRUE(empty);
    EXPECT_EQ(modeOf(tmp / "records"), 0700);
}

} // namespace
