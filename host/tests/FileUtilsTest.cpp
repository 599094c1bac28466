/*
 * Tests FileUtils on paths: splitting a path into base name, extension and parent, creating and
 * testing folders and files, renaming without replacing, and setting and reading a modification
 * time. Tests that touch the disk use the FileUtilsTest fixture, which gives each one a temp
 * folder and binary write and read helpers.
 */
#include "FileUtils.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test
{
protected:

    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    const testkit::TempFolder fTemp{"fileutils"};
    // Declared after fTemp, so the folder exists when its path is read.
    const std::string fRoot = fTemp.Path();
};

TEST(FileUtilsNames, BaseNameExtensionAndParent)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* extension;
        const char* parent; // null: none
    };
    // The extension is whatever follows the last dot, so archive.tar.gz keeps archive.tar as its
    // base, while a name whose only dot comes first has no extension; a bare name has no parent.
    const Case cases[] = {
        {"/a/b/QvLog_Pagemont.txt", "QvLog_Pagemont", "txt", "/a/b"},
        {"/a/b/archive.tar.gz", "archive.tar", "gz", "/a/b"},
        {"/a/.profile", ".profile", "", "/a"},
        {"/a/noext", "noext", "", "/a"},
        {"/top.txt", "top", "txt", "/"},
        {"bare.txt", "bare", "txt", nullptr},
    };
    for (const Case& c : cases) {
        const IDFile f(c.path);
        EXPECT_EQ(FileUtils::GetBaseFileName(f).GetUTF8String(), c.base) << c.path;
        EXPECT_EQ(FileUtils::GetExtension(f).GetUTF8String(), c.extension) << c.path;
        IDFile parent;
        EXPECT_EQ(FileUtils::GetParentDirectory(f, parent) != 0, c.parent != nullptr) << c.path;
        if (c.parent) {
            EXPECT_EQ(parent.GetPath(), c.parent) << c.path;
        }
    }
}

TEST_F(FileUtilsTest, FoldersAndExistence)
{
    const IDFile nested(fRoot + "/one/two/three");
    EXPECT_FALSE(FileUtils::DoesFolderExist(nested));
    // Creates every missing level, and answers true again when the folder is already there.
    EXPECT_TRUE(FileUtils::CreateFolderIfNeeded(nested));
    EXPECT_TRUE(FileUtils::CreateFolderIfNeeded(nested));
    EXPECT_TRUE(FileUtils::DoesFolderExist(nested));
    EXPECT_FALSE(FileUtils::DoesFileExist(nested)); // a folder is not a file

    const std::string file = fRoot + "/one/f.txt";
    Write(file, "x");
    EXPECT_TRUE(FileUtils::DoesFileExist(IDFile(file)));
    // Fails when one level of the path is a file.
    EXPECT_FALSE(FileUtils::CreateFolderIfNeeded(IDFile(file + "/sub"))); // under a file
    EXPECT_FALSE(FileUtils::DoesFileExist(IDFile()));
    EXPECT_EQ(FileUtils::AppendPath(IDFile(fRoot), PMString("n.txt")).GetPath(), fRoot + "/n.txt");
}

TEST_F(FileUtilsTest, RenameNeverReplaces)
{
    const std::string a = fRoot + "/a.txt", b = fRoot + "/b.txt", c = fRoot + "/c.txt";
    Write(a, "A");
    Write(b, "B");
    // The target exists, so nothing moves and both files keep their bytes.
    EXPECT_FALSE(FileUtils::RenameNoReplace(IDFile(a), IDFile(b)));
    EXPECT_EQ(Read(a), "A");
    EXPECT_EQ(Read(b), "B");
    EXPECT_TRUE(FileUtils::RenameNoReplace(IDFile(a), IDFile(c)));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(Read(c), "A");
    EXPECT_FALSE(FileUtils::RenameNoReplace(IDFile(a), IDFile(fRoot + "/d.txt"))); // gone
}

TEST_F(FileUtilsTest, ModificationTime)
{
    const std::string f = fRoot + "/t.txt";
    Write(f, "t");
    ASSERT_TRUE(FileUtils::SetModificationTime(IDFile(f), 1709647629));
    uint64 ticks = 0;
    ASSERT_TRUE(FileUtils::GetFileTimeTicks(IDFile(f), FileUtils::kModificationTime, ticks));
    // Seconds given to SetModificationTime come back as ticks: the seconds plus a fixed offset,
    // times ten million.
    EXPECT_EQ(ticks, (1709647629ULL + 11644473600ULL) * 10000000ULL);
    // A missing file answers false.
    EXPECT_FALSE(FileUtils::GetFileTimeTicks(IDFile(fRoot + "/missing"), FileUtils::kModificationTime, ticks));
}

} // namespace
