#include "TreeCopy.h"

#include "FileOperationHelpers.h"
#include "ServiceFiles.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(TreeCopy, RefusesSpecialFilesInsteadOfBlocking)
{
    TempFolder tmp;
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0644), 0);
    tmp.makeFolder("tree");
    ASSERT_EQ(::mkfifo((tmp / "tree/fifo").c_str(), 0644), 0);

    EXPECT_THROW(fileops::copyTree(tmp / "fifo", tmp / "copy"), Poco::OpenFileException);
    EXPECT_FALSE(entryExists(tmp / "copy"));
    EXPECT_EQ(copyPath(tmp / "tree", tmp / "treeCopy"), kPlugroveOpenFailed);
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

TEST(TreeCopy, StopsWhenCopyingAFolderIntoItself)
{
    TempFolder tmp;
    tmp.makeFolder("tree/a");
    tmp.writeFile("tree/a/f", "x");
    EXPECT_EQ(copyPath(tmp / "tree", tmp / "tree/a/copy"), kPlugroveCopyFailed);
    EXPECT_FALSE(entryExists(tmp / "tree/a/copy/a/copy"));
    EXPECT_EQ(readFile(tmp / "tree/a/f"), "x");
}

} // namespace
