/*
 * Checks the C-style log entry points (InitCoreLibraryLog, the Log calls, IsLogLevelEnabled and
 * SetLogCallerName) against the file they write in the fixture's folder. Each test initializes the
 * log first, then reads PGCL.log back with Records and Fields. In each record, field 1 is the
 * level, field 3 the caller name and field 9 the message. The last test runs two separate writer
 * processes on one file to check that records stay whole across processes.
 */
#include "CoreLibraryLog.h"

#include "LogTestSupport.h"

#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

using namespace logtest;

class CoreLibraryLogTest : public LogFolderTest
{
};

TEST_F(CoreLibraryLogTest, LevelKindsAgainstTheWarnThresholdAndTheTraceMarker)
{
    // All three kinds, including ones outside the range, map to the same level 50.
    EXPECT_EQ(ToLogLevel(1), 50);
    EXPECT_EQ(ToLogLevel(9), 50);
    EXPECT_EQ(ToLogLevel(-1), 50);

    // Without a marker, only kinds 0 to 2 pass the threshold.
    InitCoreLibraryLog(LogFolder().c_str(), "PlugroveCmd");
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_EQ(IsLogLevelEnabled(kind), kind <= 2) << kind;

    Touch(TempDir() + "/PGCL.trace");
    // The log is initialized again so that it sees the marker touched just before; with the
    // marker, all six kinds pass.
    InitCoreLibraryLog(LogFolder().c_str(), "PlugroveCmd");
    for (int kind = 0; kind <= 5; ++kind)
        EXPECT_TRUE(IsLogLevelEnabled(kind)) << kind;
}

TEST_F(CoreLibraryLogTest, MessagesAreStoredAsGivenUnderTheCallerName)
{
    InitCoreLibraryLog(LogFolder().c_str(), "PlugroveCmd");
    // The percent sign is kept as written, and the Info and Debug calls below fall under the Warn
    // threshold, so exactly two records remain.
    LogWarn("done 100%");
    LogInfo("below the threshold");
    SetLogCallerName("Marketplace");
    // The conversion specifiers are written as text, not formatted, and the record carries the
    // caller name set on the line before.
    LogError("%s%d%n");
    LogDebug("below the threshold");

    const std::string content = ReadFile(LogPath());
    // A new UTF-8 log starts with its byte-order mark.
    EXPECT_EQ(content.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const auto records = Records(content);
    ASSERT_EQ(records.size(), 2u);
    const auto first = Fields(records[0]);
    const auto second = Fields(records[1]);
    EXPECT_EQ(first[1], "[WARN]");
    EXPECT_EQ(first[3], "PlugroveCmd");
    EXPECT_EQ(first[9], "done 100%");
    EXPECT_EQ(second[1], "[ERROR]");
    EXPECT_EQ(second[3], "Marketplace");
    EXPECT_EQ(second[9], "%s%d%n");
}

TEST_F(CoreLibraryLogTest, FolderThatCannotHoldTheLogIsSilentlyIgnored)
{
    const std::string blocked = Root() + "/blocked";
    // A regular file sits where the folder should be, so no log file can be made under it.
    Touch(blocked);
    InitCoreLibraryLog(blocked.c_str(), "PlugroveCmd");
    LogError("goes nowhere");
    // Kinds are still judged against the threshold, though nothing is written.
    EXPECT_TRUE(IsLogLevelEnabled(1));
    EXPECT_FALSE(FileExists(blocked + "/PGCL.log"));
}

TEST_F(CoreLibraryLogTest, TwoProcessesAppendWholeRecordsWithoutLosingAny)
{
    constexpr int kRecords = 3000;
    const std::string count = std::to_string(kRecords);
    std::vector<pid_t> children;
    for (const char* writer : {"alpha", "bravo"}) {
        const std::string folder = LogFolder();
        char* argv[] = {const_cast<char*>(PGCL_LOG_WRITER), const_cast<char*>(folder.c_str()),
                        const_cast<char*>(writer), const_cast<char*>(count.c_str()), nullptr};
        pid_t pid = 0;
        // The writer program gets the log folder, its own name (which becomes the caller name) and
        // the record count.
        ASSERT_EQ(::posix_spawn(&pid, PGCL_LOG_WRITER, nullptr, nullptr, argv, environ), 0);
        children.push_back(pid);
    }
    // A writer whose wait for the lock ran out (the other held it that long on a loaded machine) writes no
    // more: its records then end early, but none is torn, doubled or out of order.
    std::map<std::string, bool> gaveUp;
    // Same order as the spawn loop, so children[i] is the writer names[i].
    const char* names[] = {"alpha", "bravo"};
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
        // Exit code 3 marks a writer that gave up waiting for the lock; any other outcome fails
        // the test.
        ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3));
        gaveUp[names[i]] = WEXITSTATUS(status) == 3;
    }

    const std::string content = ReadFile(LogPath());
    ASSERT_EQ(content.compare(0, 3, "\xEF\xBB\xBF"), 0);
    // A second mark would show that both processes created the file.
    EXPECT_EQ(content.find("\xEF\xBB\xBF", 3), std::string::npos) << "the file was created twice";
    std::map<std::string, std::set<int>> seen;
    for (const std::string& record : Records(content)) {
        const auto f = Fields(record);
        ASSERT_EQ(f.size(), 10u) << record;
        ASSERT_EQ(f[1], "[WARN]") << record;
        // Room for 15 characters plus the terminator, so the %15s below cannot overrun it.
        char name[16] = {};
        int n = -1;
        ASSERT_EQ(std::sscanf(f[9].c_str(), "%15s record %d", name, &n), 2) << record;
        ASSERT_EQ(f[3], name) << record;
        // The whole message is rebuilt from its name, its number and 120 copies of the name's
        // first letter, so a torn or mixed record fails here.
        ASSERT_EQ(f[9], std::string(name) + " record " + std::to_string(n) + " " + std::string(120, name[0]));
        EXPECT_TRUE(seen[name].insert(n).second) << "duplicate " << record;
    }
    for (const char* name : names) {
        const std::set<int>& records = seen[name];
        if (!gaveUp[name]) {
            EXPECT_EQ(records.size(), std::size_t(kRecords)) << name;
            continue;
        }
        // Every record up to the one whose wait ran out, and none after it.
        EXPECT_LT(records.size(), std::size_t(kRecords)) << name;
        // The numbers are distinct, so for numbers counted from 0, a largest value of size - 1
        // means there is no gap: 1200 records topping out at 1199 are exactly 0 to 1199.
        EXPECT_TRUE(records.empty() || *records.rbegin() == static_cast<int>(records.size()) - 1) << name;
    }
}

} // namespace
