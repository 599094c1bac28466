/*
 * Tests the service logger end to end. Marker files in a folder pick the log level, and each
 * written line has a fixed shape of level, timestamp, source file, line and message. Starting
 * removes earlier log files, archives and links but leaves folders and other files. The log
 * rotates at 1 MiB and keeps ten archives, ending it while threads write is tolerated, and client
 * text is escaped and cut. Fixture tests each get a fresh TempFolder and end the logger in
 * TearDown.
 */
#include "ServiceLogger.h"

#include "ServiceFiles.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <cctype>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

/// Whether a line reads "[Debug] Www Mmm dd hh:mm:ss.iii yyyy (<path>ServiceLoggerTest.cpp, <n>) -<message>".
bool isServiceLine(const std::string& line, const std::string& message)
{
    const std::string head = "[Debug] ";
    // A template for the fixed-width part: 'A' takes an upper-case letter, 'a' a lower-case one,
    // '9' a digit, and any other character must match itself, so weekday and month abbreviations,
    // time with milliseconds and year are checked without a fixed value.
    const std::string shape = "Aaa Aaa 99 99:99:99.999 9999 (";
    // The length check comes before the loop so that indexing line at head.size() + i stays in
    // range.
    if (line.compare(0, head.size(), head) != 0 || line.size() < head.size() + shape.size())
        return false;
    for (size_t i = 0; i < shape.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(line[head.size() + i]);
        const bool fits = shape[i] == 'A' ? std::isupper(c) : shape[i] == 'a' ? std::islower(c)
                        : shape[i] == '9' ? std::isdigit(c) : c == static_cast<unsigned char>(shape[i]);
        if (!fits)
            return false;
    }
    const std::string source = "ServiceLoggerTest.cpp, ";
    // The search starts after the fixed part, so any path may precede the file name; if `at` is
    // npos, searching from npos also yields npos and the line is rejected.
    const size_t at = line.find(source, head.size() + shape.size());
    const size_t close = line.find(") -", at);
    // Rejects a missing ") -" and also an empty line number, where the close follows the source
    // text directly.
    if (at == std::string::npos || close == std::string::npos || close == at + source.size())
        return false;
    for (size_t i = at + source.size(); i < close; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
    // Skips the three characters ") -"; the message must be all that follows, with nothing
    // trailing.
    return line.substr(close + 3) == message;
}

class ServiceLoggerTest : public ::testing::Test
{
protected:
    void TearDown() override { endServiceLogger(); }

    /// Names in the folder that contain the log file's name.
    std::vector<std::string> logFiles() const
    {
        // Any entry containing the name counts, folders and links included, which the start test
        // relies on to see the ".d" folder kept.
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(tmp.path().c_str()))
        {
            while (dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name).find(kServiceLogFileName) != std::string::npos)
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }

    TempFolder tmp;
};

TEST_F(ServiceLoggerTest, MarkerFilesSetTheLevelFirstInTableOrderWins)
{
    // Levels follow Poco's numbering (1 fatal, 4 warning, 6 information, 7 debug, 8 trace). With
    // two markers present the more severe wins here, a lower-case marker is not recognised, and an
    // unknown name gives 0.
    const struct
    {
        std::vector<std::string> markers;
        int level;
    } cases[] = {
        {{}, 0},
        {{"PlugroveLog_Debug", "PlugroveLog_Fatal"}, 1},
        {{"PlugroveLog_Trace", "PlugroveLog_Warning"}, 4},
        {{"PlugroveLog_Information"}, 6},
        {{"PlugroveLog_Debug"}, 7},
        {{"PlugroveLog_Trace"}, 8},
        {{"plugrovelog_trace", "PlugroveLog_Verbose"}, 0},
    };
    for (const auto& c : cases)
    {
        TempFolder folder;
        for (const auto& marker : c.markers)
            folder.writeFile(marker, "");
        EXPECT_EQ(serviceLogLevel(folder.path()), c.level) << ::testing::PrintToString(c.markers);
    }
    EXPECT_EQ(serviceLogLevel(""), 0);

    TempFolder second;
    second.writeFile("PlugroveLog_Debug", "");
    // A semicolon-separated list with blanks and empty entries: the first folder has no marker,
    // the second has Debug, so the result is 7.
    EXPECT_EQ(serviceLogLevel(" ;" + tmp.path() + "; ;  " + second.path() + " "), 7);

    initServiceLogger(second.path());
    Poco::Logger::Ptr logger = Poco::Logger::has(kServiceLoggerName);
    ASSERT_TRUE(logger);
    EXPECT_EQ(logger->getLevel(), 7);
}

TEST_F(ServiceLoggerTest, TraceMarkerWritesFormattedDebugLines)
{
    tmp.writeFile("PlugroveLog_Trace", "");
    initServiceLogger(tmp.path());
    ASSERT_TRUE(serviceLogEnabled());
    SERVICE_LOG_DEBUG("Server initialized");
    SERVICE_LOG_DEBUG(std::string("CopyFile Command:") + " Result: " + std::to_string(-160));

    const std::string text = readFile(tmp / kServiceLogFileName);
    EXPECT_TRUE(isServiceLine(text.substr(0, text.find('\n')), "Server initialized")) << text;
    EXPECT_NE(text.find(" -CopyFile Command: Result: -160\n"), std::string::npos) << text;
}

TEST_F(ServiceLoggerTest, LevelsBelowDebugWriteNothingAndCreateNoFile)
{
    tmp.writeFile("PlugroveLog_Information", "");
    initServiceLogger(tmp.path());
    EXPECT_FALSE(serviceLogEnabled());
    bool evaluated = false;
    // The comma expression records whether the argument was evaluated; the macro must skip it
    // entirely when logging is off.
    SERVICE_LOG_DEBUG((evaluated = true, std::string("never")));
    writeServiceLog("never either", __FILE__, __LINE__);
    EXPECT_FALSE(evaluated);
    // Listing after the end also covers a file made at shutdown; TearDown then ends the logger a
    // second time.
    endServiceLogger();
    EXPECT_TRUE(logFiles().empty());
}

TEST_F(ServiceLoggerTest, StartRemovesEarlierLogsAndArchivesOnly)
{
    tmp.writeFile(kServiceLogFileName, "old");
    tmp.writeFile(std::string(kServiceLogFileName) + ".20240101120000000", "archive");
    tmp.makeLink(std::string(kServiceLogFileName) + ".link", tmp / "elsewhere");
    tmp.makeFolder(std::string(kServiceLogFileName) + ".d");
    tmp.writeFile("notes.txt", "kept");

    initServiceLogger(tmp.path() + "/");
    // Only the folder survives: the plain log, the timestamped archive and the link are all
    // removed, while notes.txt, not matching the name, stays.
    EXPECT_EQ(logFiles(), std::vector<std::string>{std::string(kServiceLogFileName) + ".d"});
    EXPECT_EQ(readFile(tmp / "notes.txt"), "kept");
}

TEST_F(ServiceLoggerTest, FolderWithOrWithoutTrailingSeparatorGivesOneLogPath)
{
    EXPECT_EQ(serviceLogPath(tmp.path()), serviceLogPath(tmp.path() + "/"));
    EXPECT_EQ(serviceLogPath(tmp.path()), tmp / kServiceLogFileName);

    tmp.writeFile("PlugroveLog_Debug", "");
    initServiceLogger(tmp.path() + "/");
    SERVICE_LOG_DEBUG("one");
    EXPECT_NE(readFile(tmp / kServiceLogFileName).find("-one\n"), std::string::npos);
}

TEST_F(ServiceLoggerTest, MissingFolderFailsTheSetUp)
{
    // No logger stays registered after the throw.
    EXPECT_THROW(initServiceLogger(tmp / "missing"), Poco::FileException);
    EXPECT_FALSE(Poco::Logger::has(kServiceLoggerName));
}

TEST_F(ServiceLoggerTest, EmptyFolderKeepsTheLogOff)
{
    initServiceLogger("");
    EXPECT_FALSE(serviceLogEnabled());
}

TEST_F(ServiceLoggerTest, RotatesAtOneMebibyteAndKeepsTenArchives)
{
    tmp.writeFile("PlugroveLog_Debug", "");
    initServiceLogger(tmp.path());
    const std::string payload(1000, 'x');
    auto writeLine = [&] { writeServiceLog(payload, __FILE__, __LINE__); }; // every line is as long
    writeLine();
    struct stat st;
    ASSERT_EQ(::stat((tmp / kServiceLogFileName).c_str(), &st), 0);
    // The size of the first file is the length of one whole line, header included.
    const auto line = static_cast<long long>(st.st_size);
    // A file is archived before the first line that finds it at 1 MiB or more.
    const long long linesPerFile = (1024 * 1024 + line - 1) / line;
    // Starts at 1 because one line is already written; enough lines for more archives than are
    // kept, leaving five in the current file.
    for (long long i = 1; i < 13 * linesPerFile + 5; ++i) // twelve archived files and the current one
        writeLine();

    std::vector<std::string> files = logFiles();
    // Sorting puts the bare name first, since each archive's name extends it.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 11u); // the current file and exactly ten archives
    EXPECT_EQ(files.front(), kServiceLogFileName);
    for (std::size_t i = 1; i < files.size(); ++i)
    {
        ASSERT_EQ(::stat((tmp / files[i]).c_str(), &st), 0);
        // Each archive holds exactly linesPerFile whole lines, so rotation falls only between
        // lines.
        EXPECT_EQ(st.st_size, linesPerFile * line) << files[i];
    }
    ASSERT_EQ(::stat((tmp / kServiceLogFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 5 * line);
}

TEST_F(ServiceLoggerTest, EndingWhileWorkersWriteIsSafe)
{
    tmp.writeFile("PlugroveLog_Debug", "");
    initServiceLogger(tmp.path());
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            while (!stop)
            {
                SERVICE_LOG_DEBUG("line from a worker");
                ++written;
            }
        });
    // Waiting for 200 lines ensures the end comes while writers are busy.
    while (written < 200)
        std::this_thread::yield();
    endServiceLogger();
    EXPECT_FALSE(serviceLogEnabled());
    // A further 200 writes after the end must neither crash nor block.
    const int afterEnd = written + 200;
    while (written < afterEnd)
        std::this_thread::yield();
    stop = true;
    for (auto& w : writers)
        w.join();
    // Lines written before the end must have reached the file.
    EXPECT_NE(readFile(tmp / kServiceLogFileName).find("-line from a worker\n"), std::string::npos);
}

TEST(ServiceLogValueTest, ClientTextIsEscapedAndCutAtOneKibibyte)
{
    const struct
    {
        std::string text;
        std::string logged;
    } cases[] = {
        {"/plain/path", "/plain/path"},
        {"a\r\nb\tc\\d", "a\\r\\nb\\tc\\\\d"},
        {std::string("nul\0bell\a\x7f", 10), "nul\\u0000bell\\u0007\\u007F"},
        {"c1\xc2\x85 ls\xe2\x80\xa8 caf\xc3\xa9", "c1\\u0085 ls\\u2028 caf\xc3\xa9"},
        {"overlong\xc0\x8a stray\xff", "overlong\\n stray\xff"},
        {std::string(1024, 'a'), std::string(1024, 'a')},
        {std::string(1025, 'a'), std::string(1024, 'a') + "...[cut]"},
        {std::string(1023, 'a') + "\xc3\xa9", std::string(1023, 'a') + "...[cut]"}, // never half a character
        {std::string(1023, 'a') + "\n", std::string(1023, 'a') + "...[cut]"},        // never half an escape
    };
    for (const auto& c : cases)
        EXPECT_EQ(logValue(c.text), c.logged) << c.text.substr(0, 40);
}

} // namespace
