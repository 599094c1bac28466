#include "TreeCopy.h"

#include "FileOperationHelpers.h"
#include "ServiceFiles.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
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
    constexpr off_t kSize = 16 << 20;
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

} // namespace
