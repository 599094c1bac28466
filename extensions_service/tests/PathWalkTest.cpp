// Paths resolved by descriptors, both with the kernel's openat2 and one component at a time, and the
// file helpers on top of them against links on the way and folders swapped for links meanwhile.
#include "FileOperationHelpers.h"
#include "PathWalk.h"
#include "ScopedEnv.h"
#include "RaceRounds.h"
#include "ServiceFiles.h"
#include "TreeCopy.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// Runs each test once with openat2 allowed and once walking one component at a time.
class PathWalkTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { fileops::allowKernelResolution(GetParam()); }
    void TearDown() override { fileops::allowKernelResolution(true); }
};

INSTANTIATE_TEST_SUITE_P(Resolution, PathWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openat2" : "OneComponentAtATime";
                         });

/// The inode of what the descriptor names, and of the path (links not followed).
ino_t inodeOf(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}
ino_t inodeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(SplitPath, GivesTheFolderAndTheLastName)
{
    const struct
    {
        std::string path, folder, name;
    } cases[] = {
        {"/a/b/c", "/a/b", "c"}, {"/a/b/", "/a", "b"}, {"/a", "/", "a"}, {"a", ".", "a"},
        {"a/b", "a", "b"},       {"/", "/", ""},       {"///", "/", ""}, {"", ".", ""},
    };
    for (const auto& c : cases)
    {
        const fileops::PathParts parts = fileops::splitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
    }
}

TEST_P(PathWalkTest, OpensRealFoldersOnly)
{
    TempFolder tmp;
    tmp.makeFolder("a/b");
    tmp.writeFile("a/file", "x");
    tmp.makeLink("linkFirst", tmp / "a");
    tmp.makeLink("a/linkLast", tmp / "a/b");
    tmp.makeLink("a/dangling", tmp / "nowhere");

    EXPECT_EQ(inodeOf(fileops::openFolder(tmp / "a/b").get()), inodeOf(tmp / "a/b"));
    EXPECT_EQ(inodeOf(fileops::openFolder(tmp / "a/b/").get()), inodeOf(tmp / "a/b"));
    {
        const testkit::ScopedWorkingFolder working(tmp.path());
        EXPECT_EQ(inodeOf(fileops::openFolder("a/b").get()), inodeOf(tmp / "a/b"));
        EXPECT_EQ(inodeOf(fileops::openFolder("a/b/../b").get()), inodeOf(tmp / "a/b"));
    }

    for (const std::string name : {"linkFirst/b", "a/linkLast", "a/dangling", "linkFirst"})
    {
        EXPECT_THROW(fileops::openFolder(tmp / name), Poco::FileAccessDeniedException) << name;
        EXPECT_THROW(fileops::openOrMakeFolder(tmp / (name + "/new")), Poco::FileAccessDeniedException) << name;
    }
    EXPECT_FALSE(entryExists(tmp / "nowhere"));
    EXPECT_FALSE(entryExists(tmp / "a/b/new"));

    EXPECT_THROW(fileops::openFolder(tmp / "missing/x"), Poco::FileNotFoundException);
    EXPECT_THROW(fileops::openFolder(tmp / "a/file/x"), Poco::FileNotFoundException);
    EXPECT_THROW(fileops::openFolder(tmp / "missing", fileops::MissingFolder::kPathNotFound),
                 Poco::PathNotFoundException);
    EXPECT_THROW(fileops::openOrMakeFolder(tmp / "a/file/x"), Poco::FileExistsException);
}

TEST_P(PathWalkTest, MakesMissingFoldersOneAtATime)
{
    TempFolder tmp;
    const fileops::Descriptor made = fileops::openOrMakeFolder(tmp / "x/y/z", 0750);
    EXPECT_EQ(inodeOf(made.get()), inodeOf(tmp / "x/y/z"));
    EXPECT_EQ(modeOf(tmp / "x/y") & ~0750, 0); // the mode, less the umask
    EXPECT_EQ(inodeOf(fileops::openOrMakeFolder(tmp / "x/y").get()), inodeOf(tmp / "x/y"));
}

TEST_P(PathWalkTest, HelpersRefuseALinkOnTheWay)
{
    TempFolder tmp;
    tmp.makeFolder("real/sub");
    tmp.writeFile("real/sub/f", "kept");
    tmp.writeFile("src", "new");
    tmp.makeLink("alias", tmp / "real");
    tmp.makeLink("fileAlias", tmp / "src");

    EXPECT_EQ(deletePath(tmp / "alias/sub"), kPlugroveAccessDenied);
    EXPECT_EQ(deletePath(tmp / "alias/sub/f"), kPlugroveAccessDenied);
    EXPECT_EQ(createDirectoryPath(tmp / "alias/sub/new"), kPlugroveAccessDenied);
    EXPECT_EQ(copyPath(tmp / "src", tmp / "alias/sub/f"), kPlugroveAccessDenied);
    EXPECT_EQ(copyPath(tmp / "src", tmp / "alias/made/deeper"), kPlugroveAccessDenied);
    EXPECT_EQ(copyPath(tmp / "alias/sub/f", tmp / "out"), kPlugroveAccessDenied);
    EXPECT_EQ(readFile(tmp / "real/sub/f"), "kept");
    EXPECT_FALSE(entryExists(tmp / "real/sub/new"));
    EXPECT_FALSE(entryExists(tmp / "real/made"));
    EXPECT_FALSE(entryExists(tmp / "out"));

    // The last component is the item itself: a link there is what is made, removed or copied.
    EXPECT_EQ(createDirectoryPath(tmp / "alias"), kPlugroveCreateDirectoryFailed);
    EXPECT_EQ(copyPath(tmp / "fileAlias", tmp / "linkCopy"), kPlugroveOK);
    EXPECT_TRUE(isLinkEntry(tmp / "linkCopy"));
    EXPECT_EQ(deletePath(tmp / "alias"), kPlugroveOK);
    EXPECT_FALSE(entryExists(tmp / "alias"));
    EXPECT_EQ(readFile(tmp / "real/sub/f"), "kept");
}

TEST_P(PathWalkTest, CopyReplacesAFileAtTheTargetWithoutWritingThroughIt)
{
    TempFolder tmp;
    tmp.makeFolder("src");
    tmp.writeFile("src/f", "new");
    tmp.makeFolder("dest/src");
    tmp.writeFile("victim", "untouched");
    ASSERT_EQ(::link((tmp / "victim").c_str(), (tmp / "dest/src/f").c_str()), 0);

    // Copied into the existing folder: the hard link at the target is replaced, not written through.
    EXPECT_NO_THROW(fileops::copyTree(tmp / "src", tmp / "dest/"));
    EXPECT_EQ(readFile(tmp / "dest/src/f"), "new");
    EXPECT_EQ(readFile(tmp / "victim"), "untouched");
}

// Root deletes, copies and makes folders in a tree whose folder another user keeps swapping for a link
// to a folder only root may enter; nothing in that folder ever changes.
TEST_P(PathWalkTest, FolderSwappedForALinkMeanwhileNeverLeadsOutOfTheTree)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs root to act as another user";
    TempFolder tmp;
    tmp.makeFolder("vault/out", 0700);
    tmp.writeFile("vault/out/inside", "root's");
    ::chmod((tmp / "vault").c_str(), 0700);
    tmp.makeFolder("src/a");
    tmp.writeFile("src/a/f", "copied");
    tmp.makeFolder("user/d/out/deep");
    tmp.makeLink("user/lnk", tmp / "vault");
    for (const std::string name : {"user", "user/d", "user/d/out", "user/d/out/deep", "user/lnk"})
        giveToNobody(tmp / name);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        const std::string d = tmp / "user/d";
        const std::string lnk = tmp / "user/lnk";
        while (!stop.load())
            ::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, lnk.c_str(), RENAME_EXCHANGE);
    });
    auto vaultIntact = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(tmp / "vault"))
            names.push_back(fs::relative(entry.path(), tmp / "vault").string());
        return names == std::vector<std::string>{"out", "out/inside"} && readFile(tmp / "vault/out/inside") == "root's";
    };
    // Some seconds of attempts, and more while none has got through: on a busy machine the swapper can sit
    // preempted with the link in place for long.
    const RaceRounds rounds(40, 3.0);
    const RaceRounds untilOneGotThrough(40, 30.0);
    int attempt = 0;
    int done = 0;
    for (; (rounds.More(attempt) || (done == 0 && untilOneGotThrough.More(attempt))) && vaultIntact(); ++attempt)
    {
        done += copyPath(tmp / "src", tmp / "user/d/out") == kPlugroveOK;
        done += createDirectoryPath(tmp / "user/d/out/made/deeper") == kPlugroveOK;
        deletePath(tmp / "user/d/out");
    }
    stop = true;
    swapper.join();
    EXPECT_TRUE(vaultIntact()) << "the vault changed by attempt " << attempt;
    EXPECT_GT(done, 0) << "every request was refused: the swaps were never raced";
}

} // namespace
