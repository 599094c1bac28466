/*
 * Tests where the logging service puts its file and how it moves an existing file aside when the
 * settings are read again. The fixture forces UTC so that stamped names are predictable, loads a
 * test environment and records the Tessaly folder under the local folder. Touch rereads the
 * settings and writes one line, which is the step that moves any existing file aside and begins a
 * new one. The tests change the product locale, the global command-line arguments and the main
 * thread domain, and TearDown puts all three back after the environment is gone.
 */
#include "CommandLineArgs.h"
#include "FileUtils.h"
#include "IDThreading.h"
#include "LocaleSetting.h"
#include "TessalyFixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

class LogFilePlacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // UTC is fixed before anything is loaded, so the date and time in a moved file's name are
        // its modification time in UTC.
        fUTC.emplace();
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        fFolder = fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly";
    }
    void TearDown() override
    {
        fEnv.reset();
        WLocaleSetting::SetLocale(PMLocaleId(kPagemontProductFS, 0x0409));
        // Cleared because FileNameByProduct points it at a local CommandLineArgs that ends with
        // that test.
        gCommandLineArgs = nullptr;
        IDThreading::ClearMainThreadDomain();
        fUTC.reset();
    }

    /// Reads the settings again and writes one line; returns the files of the Tessaly folder's tree.
    void Touch()
    {
        InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
        logging->ReadSettings();
        logging->Log("default", 2, "line");
    }

    /// An old log file last modified on 5 March 2024 at 14:07:09.
    void PlaceOldLog(const std::string& name = "QvLog_Pagemont.txt")
    {
        WriteFile(fFolder + "/" + name, "old line\n");
        // 1709647629 is 2024-03-05 14:07:09 UTC, which gives the month folder 202403 and the stamp
        // 20240305_140709 in the moved name.
        ASSERT_TRUE(FileUtils::SetModificationTime(IDFile(fFolder + "/" + name), 1709647629));
    }

    std::unique_ptr<TessalyEnvironment> fEnv;
    std::string fFolder;
    std::optional<ScopedUTC> fUTC;
};

TEST_F(LogFilePlacementTest, FileNameByProduct)
{
    // Only the server product uses these arguments: its -instance value becomes a suffix of the
    // file name.
    CommandLineArgs server({"pagemont", "-instance", "3"});
    struct Case
    {
        uint16 product;
        CommandLineArgs* args;
        const char* file; // null: nothing is logged
    };
    // The high byte of the product ID chooses the name. 0x1FF has the high byte 0x01 like 0x100,
    // so both give the same file, while 0x800 gets no log file at all.
    const Case cases[] = {
        {0x100, nullptr, "QvLog_Pagemont.txt"},
        {0x1FF, nullptr, "QvLog_Pagemont.txt"}, // the feature-set byte does not count
        {0x200, nullptr, "QvLog_Scrivant.txt"},
        {0x400, &server, "QvLog_PagemontServer_3.txt"},
        {0x400, nullptr, "QvLog_PagemontServer.txt"},
        {0x800, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        WLocaleSetting::SetLocale(PMLocaleId(c.product, 0x0409));
        gCommandLineArgs = c.args;
        // Each case starts from no folder, so a file found afterwards was made by this case's
        // Touch, which reads the locale and arguments set just above.
        std::filesystem::remove_all(fFolder);
        Touch();
        if (c.file) {
            EXPECT_EQ(ReadFile(fFolder + "/" + c.file).find("\tline\n") != std::string::npos, true) << c.file;
        } else {
            // directory_iterator throws on a missing folder, so this case also expects the folder
            // itself to be made even though no file is written in it.
            int files = 0;
            for (const auto& e : std::filesystem::directory_iterator(fFolder))
                files += e.is_regular_file() ? 1 : 0;
            EXPECT_EQ(files, 0) << std::hex << c.product;
        }
    }
}

TEST_F(LogFilePlacementTest, OldFileMovesIntoItsMonthFolder)
{
    PlaceOldLog();
    Touch();
    // The month folder is named from the year and month of the modification time, and the file
    // gets its date and time appended: here 202403 and 20240305_140709.
    const std::string moved = fFolder + "/202403/QvLog_Pagemont_20240305_140709.txt";
    EXPECT_EQ(ReadFile(moved), "old line\n");
    const std::string current = ReadFile(fFolder + "/QvLog_Pagemont.txt");
    // The current file starts over: it holds the new line and none of the old content.
    EXPECT_EQ(current.find("old line"), std::string::npos);
    EXPECT_NE(current.find("\tline\n"), std::string::npos);
}

TEST_F(LogFilePlacementTest, ATakenStampedNameGivesTheNextFreeOneAndNothingIsReplaced)
{
    // A name taken in the month folder, or in the log folder (left by an earlier failed move).
    struct Case
    {
        const char* taken;
        const char* movedTo;
    };
    // Both cases expect the suffix _2. A stamped name already present in the log folder therefore
    // counts as taken in the month folder too, and neither existing file is overwritten.
    const Case cases[] = {
        {"202403/QvLog_Pagemont_20240305_140709.txt", "202403/QvLog_Pagemont_20240305_140709_2.txt"},
        {"QvLog_Pagemont_20240305_140709.txt", "202403/QvLog_Pagemont_20240305_140709_2.txt"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(fFolder);
        WriteFile(fFolder + "/" + c.taken, "earlier\n");
        PlaceOldLog();
        Touch();
        EXPECT_EQ(ReadFile(fFolder + "/" + c.taken), "earlier\n") << c.taken;
        EXPECT_EQ(ReadFile(fFolder + "/" + c.movedTo), "old line\n") << c.taken;
        EXPECT_EQ(ReadFile(fFolder + "/QvLog_Pagemont.txt").find("old line"), std::string::npos) << c.taken;
    }
}

TEST_F(LogFilePlacementTest, RotationsWithinOneSecondNeverCollide)
{
    // Each reading of the settings moves the file aside; files last changed in the same second get names of
    // their own, and none is left behind in the log folder.
    constexpr int kRotations = 12;
    // Every pass writes a fresh current file with the same modification time and rereads the
    // settings without writing a line, so the last pass leaves no current file behind.
    for (int i = 0; i < kRotations; ++i) {
        WriteFile(fFolder + "/QvLog_Pagemont.txt", "file " + std::to_string(i) + "\n");
        ASSERT_TRUE(FileUtils::SetModificationTime(IDFile(fFolder + "/QvLog_Pagemont.txt"), 1709647629));
        InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
        logging->ReadSettings();
    }
    std::vector<std::string> inLogFolder;
    for (const auto& e : std::filesystem::directory_iterator(fFolder))
        inLogFolder.push_back(e.path().filename().string());
    // Comparing the whole listing works because exactly one entry, the month folder, is expected.
    EXPECT_EQ(inLogFolder, std::vector<std::string>{"202403"});
    for (int i = 0; i < kRotations; ++i) {
        // Pass 0 takes the plain stamped name and pass i takes the suffix _(i+1). Pass 1 gives _2
        // and pass 11 gives _12, so the suffix _1 is never used.
        const std::string name = std::string("QvLog_Pagemont_20240305_140709") +
                                 (i == 0 ? "" : "_" + std::to_string(i + 1)) + ".txt";
        EXPECT_EQ(ReadFile(fFolder + "/202403/" + name), "file " + std::to_string(i) + "\n") << name;
    }
}

TEST_F(LogFilePlacementTest, OutsideTheMainThreadDomainNothingMoves)
{
    PlaceOldLog();
    // Outside the main thread domain the reread leaves the old file in place; TearDown clears this
    // setting again.
    IDThreading::SetMainThreadDomain(kFalse);
    Touch();
    EXPECT_FALSE(FileExists(fFolder + "/202403"));
    // rfind at position 0 checks that the file still begins with the old line, with the new line
    // appended after it.
    EXPECT_EQ(ReadFile(fFolder + "/QvLog_Pagemont.txt").rfind("old line\n", 0), 0u);
}

} // namespace
