/*
 * Exercises ulmo::LogTargetDefault through ulmo::Logger and the target's own calls. The areas
 * covered are record layout and encodings, threshold markers, token filtering and tag masking,
 * message cuts, size-based rotation with stored headers, purging of dated copies, the lock
 * timeout, path checks, and concurrent writers. Each test builds its target with MakeTarget, which
 * makes it the default target, points it at PGCL.log in the fixture's folder and registers it.
 * Records are then read back from the file and split with Records and Fields. Tests that depend on
 * the time in a record or in a copy's name fix the clock first with UseFixedClock.
 */
#include "LogTestSupport.h"

#include "NamedMutex.h"
#include "ulmo/LogLevel.h"
#include "ulmo/LogTargetRegistry.h"
#include "ulmo/Logger.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace logtest;

class LogTargetDefaultTest : public LogFolderTest
{
};

// Returns the kernel's id for the calling thread, which the target writes as field 8 of each
// record; the records checked against it come from the test's own thread.
std::string ThreadId()
{
    return std::to_string(static_cast<long>(::syscall(SYS_gettid)));
}

TEST_F(LogTargetDefaultTest, NewFileStartsWithBomAndRecordsHaveTenFields)
{
    // With TZ set to UTC by the fixture, the fixed time yields the constant timestamps expected
    // below.
    UseFixedClock(kFixedTimeMs);
    auto target = MakeTarget("Fmt", ulmo::kLevelWarn);
    // A new file holds only its UTF-8 mark until the first record arrives.
    EXPECT_EQ(ReadFile(LogPath()), "\xEF\xBB\xBF");

    ulmo::Logger logger("Fmt");
    logger.SetContext2("PlugroveCmd");
    // The first string lands in field 6, and the format is applied to the argument.
    logger.Warn("d1", "status = %d!", -5);
    // Null strings give empty fields, and an empty message still leaves all ten fields.
    logger.Log(ulmo::kLevelError, nullptr, nullptr, "%s", "");
    // A level with no name of its own is written as [ALL]; the second string lands in field 7.
    logger.Log(77, "a", "b", "odd level");

    const std::string content = ReadFile(LogPath());
    ASSERT_EQ(content.compare(0, 3, "\xEF\xBB\xBF"), 0);
    // The last record is terminated with CR LF as well.
    ASSERT_EQ(content.substr(content.size() - 2), "\r\n");
    const auto records = Records(content);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0],
              "03/05/26 09:07:03:007 | [WARN] |  | PlugroveCmd |  |  | d1 |  | " + ThreadId() + " | status = -5!");
    EXPECT_EQ(records[1], "03/05/26 09:07:03:007 | [ERROR] |  | PlugroveCmd |  |  |  |  | " + ThreadId() + " | ");
    EXPECT_EQ(Fields(records[1]).size(), 10u);
    EXPECT_EQ(Fields(records[2])[1], "[ALL]");
    EXPECT_EQ(Fields(records[2])[7], "b");

    struct stat st{};
    ASSERT_EQ(::stat(LogPath().c_str(), &st), 0);
    // The log is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogTargetDefaultTest, Utf16FileHasLittleEndianBomAndRecords)
{
    UseFixedClock(kFixedTimeMs);
    // Encoding 1 writes UTF-16 little-endian, starting with the FF FE mark.
    auto target = MakeTarget("Wide", ulmo::kLevelWarn, 1);
    ulmo::Logger logger("Wide");
    logger.Error(u"", u"\u00e9");

    const std::string content = ReadFile(LogPath());
    ASSERT_GE(content.size(), 4u);
    EXPECT_EQ(content.substr(0, 2), "\xFF\xFE");
    // The timestamp's first two digits appear as two 16-bit units, low byte first.
    EXPECT_EQ(content.substr(2, 4), std::string("0\0" "3\0", 4));
    // é is the single unit 0x00E9, followed by CR and LF as 16-bit units.
    EXPECT_EQ(content.substr(content.size() - 6), std::string("\xE9\0\r\0\n\0", 6));
}

TEST_F(LogTargetDefaultTest, AnEmptyUtf16LogBeginsWithItsMarkAndIsKeptByTheNextStart)
{
    // An empty file at the path, made by another program or left by a rotation, gets the mark before its
    // first record, as a new log does; without it the next start moves the log aside as not UTF-16.
    auto wide = [](const std::string& ascii) {
        std::string bytes;
        for (char c : ascii)
            bytes += std::string{c, '\0'};
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::function<void()> make;
        std::size_t copies; // dated copies the starts leave
    };
    const Case cases[] = {
        {"an empty file", [&] { Touch(LogPath()); }, 0},
        {"a full log, rotated at the start",
         [&] {
             WriteFile(LogPath(), "\xFF\xFE");
             // The file is sized at the Warn threshold's limit, so the first start moves it aside
             // and begins a new file.
             MakeFileOfSize(LogPath(), 10485760);
         },
         1},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder, so copies from an earlier case are not counted.
        std::filesystem::remove_all(LogFolder());
        ASSERT_EQ(::mkdir(LogFolder().c_str(), 0700), 0);
        c.make();
        UseFixedClock(kFixedTimeMs);
        {
            auto target = MakeTarget("Wide", ulmo::kLevelWarn, 1);
            ulmo::Logger("Wide").Error(u"", u"first");
        }
        EXPECT_EQ(ReadFile(LogPath()).substr(0, 2), "\xFF\xFE") << c.what;
        // A minute later, so a dated copy made by the second start cannot take the same name as
        // one made by the first.
        UseFixedClock(kFixedTimeMs + 60000);
        {
            auto target = MakeTarget("Wide", ulmo::kLevelWarn, 1);
            ulmo::Logger("Wide").Error(u"", u"second");
        }
        const std::string content = ReadFile(LogPath());
        // Looks for a second mark within the first four bytes; only one mark may begin the file.
        EXPECT_EQ(content.substr(0, 4).find("\xFF\xFE", 1), std::string::npos) << c.what << ": one mark";
        EXPECT_NE(content.find(wide(" | first\r\n")), std::string::npos) << c.what;
        EXPECT_NE(content.find(wide(" | second\r\n")), std::string::npos) << c.what;
        std::size_t copies = 0;
        for (const std::string& name : ListFolder(LogFolder()))
            copies += name.compare(0, 5, "PGCL ") == 0;
        EXPECT_EQ(copies, c.copies) << c.what;
    }
}

TEST_F(LogTargetDefaultTest, MarkerFilesLowerTheThreshold)
{
    struct Case
    {
        std::vector<std::string> markers;
        std::int32_t requested;
        std::int32_t expected;
    };
    // The resulting threshold is the lower of the requested level and the level of the first
    // marker found in $TMPDIR, with a PGCL marker looked at before a viv one. For example,
    // PGCL.debug turns 40 into 20 but leaves 10 at 10, and with PGCL.trace plus viv.debug the
    // trace marker gives 10.
    const Case cases[] = {
        {{}, 40, 40},
        {{"PGCL.trace"}, 40, 10},
        {{"PGCL.debug"}, 40, 20},
        {{"PGCL.debug", "viv.trace"}, 20, 20}, // the search stops at PGCL.debug
        {{"PGCL.debug"}, 10, 10},
        {{"viv.trace"}, 50, 10},
        {{"viv.debug"}, 40, 20},
        {{"viv.debug"}, 10, 10},
        {{"PGCL.trace", "viv.debug"}, 40, 10},
    };
    for (const Case& c : cases) {
        // Markers persist between cases, so all four are removed before each one.
        for (const char* name : {"PGCL.trace", "PGCL.debug", "viv.trace", "viv.debug"})
            ::unlink((TempDir() + "/" + name).c_str());
        for (const std::string& m : c.markers)
            Touch(TempDir() + "/" + m);
        auto target = MakeTarget("Lvl", c.requested);
        // GetLevel reports the threshold after the markers are applied.
        EXPECT_EQ(target->GetLevel(), c.expected) << ::testing::PrintToString(c.markers) << " " << c.requested;
    }
}

TEST_F(LogTargetDefaultTest, MarkerOwnedByAnotherUserDoesNotCount)
{
    // Only root can hand a file to another user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const std::string marker = TempDir() + "/PGCL.trace";
    Touch(marker);
    // Gives the marker to a different user and group id.
    ASSERT_EQ(::chown(marker.c_str(), 65534, 65534), 0);
    auto target = MakeTarget("Own", ulmo::kLevelWarn);
    // A marker the effective user does not own leaves the requested level unchanged.
    EXPECT_EQ(target->GetLevel(), ulmo::kLevelWarn);
}

TEST_F(LogTargetDefaultTest, LevelFilterComesBeforeTheTokenCheck)
{
    // A string that the target's token check recognizes.
    const char* token = "Bearer eyJhbGciOi.eyJzdWIiOiIx.sig";
    {
        auto target = MakeTarget("Tok", ulmo::kLevelInfo);
        ulmo::Logger logger("Tok");
        // At the Info threshold the record passes the filter, is found to hold a token, and is
        // replaced by the warning checked below.
        logger.Info("%s", token);
        // Debug is below the Info threshold and leaves nothing.
        logger.Debug("below threshold");
        const auto records = Records(ReadFile(LogPath()));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(Fields(records[0])[1], "[WARN]");
        EXPECT_EQ(Fields(records[0])[9], "Found access/device token. Log skipped.");
    }
    ::unlink(LogPath().c_str());
    auto target = MakeTarget("Tok", ulmo::kLevelWarn);
    ulmo::Logger logger("Tok");
    // Below the Warn threshold, the record is dropped before any token check, so no warning
    // replaces it.
    logger.Info("%s", token);
    logger.Info("eyJ without a second part");
    EXPECT_TRUE(Records(ReadFile(LogPath())).empty());
    // At Warn the same text passes the filter and is not taken for a token, while the password
    // value between the tags is masked.
    logger.Warn("", "eyJ without a second part <Password>pw</Password>");
    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[9], "eyJ without a second part <Password>****</Password>");
}

TEST_F(LogTargetDefaultTest, FormattedMessagesAreCutButPlainOnesStayAsGiven)
{
    auto target = MakeTarget("Cut", ulmo::kLevelWarn);
    ulmo::Logger logger("Cut");
    const std::string longText(5000, 'x');
    // A formatted message over the limit is cut: 5000 characters arrive as 4094.
    logger.Warn("", "%s", longText.c_str());
    // Without an argument list, the format is written as it stands.
    logger.LogV(ulmo::kLevelWarn, nullptr, nullptr, "100% %s %n done", nullptr);
    // A null format writes no record, so only two remain.
    logger.LogV(ulmo::kLevelWarn, nullptr, nullptr, static_cast<const char*>(nullptr), nullptr);

    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Fields(records[0])[9], std::string(4094, 'x'));
    EXPECT_EQ(Fields(records[1])[9], "100% %s %n done");
}

TEST_F(LogTargetDefaultTest, RotatesAtTheSizeLimitOfTheThreshold)
{
    struct Case
    {
        std::int32_t threshold;
        std::int64_t size;
        bool rotated;
    };
    // Each threshold has its own size limit, and a file at or above it is rotated when the target
    // starts. The limits are 10485760 bytes for 40 and 50, 20971520 for 20, and 52428800 for 10.
    // One byte below the limit keeps the file, and 20971520 is below the limit for 10.
    const Case cases[] = {
        {40, 10485760, true}, {40, 10485759, false}, {50, 10485760, true},  {20, 20971520, true},
        {20, 20971519, false}, {10, 52428800, true}, {10, 20971520, false},
    };
    // The copy's name comes from the fixed clock, down to the second.
    const std::string dated = LogFolder() + "/PGCL 2026-3-5 09-07-03.log";
    UseFixedClock(kFixedTimeMs);
    for (const Case& c : cases) {
        ::unlink(dated.c_str());
        ::unlink(LogPath().c_str());
        // A sparse file of the case's size, made before the target opens it.
        MakeFileOfSize(LogPath(), c.size);
        Touch(TempDir() + "/PGCL.trace"); // lets SetLevel reach 10 and 20
        Touch(TempDir() + "/PGCL.debug");
        // Only the marker the threshold needs is kept, so the other marker cannot change the
        // level.
        if (c.threshold != 10)
            ::unlink((TempDir() + "/PGCL.trace").c_str());
        if (c.threshold != 20)
            ::unlink((TempDir() + "/PGCL.debug").c_str());
        auto target = MakeTarget("Rot", c.threshold);
        // Confirms that the markers produced the threshold under test before the size is judged.
        ASSERT_EQ(target->GetLevel(), c.threshold);

        EXPECT_EQ(FileExists(dated), c.rotated) << c.threshold << " " << c.size;
        if (c.rotated) {
            // The old content is moved whole, and the log starts empty.
            EXPECT_EQ(FileSize(dated), c.size);
            EXPECT_EQ(FileSize(LogPath()), 0);
            // The record shows that writing continues into the new file.
            ulmo::Logger("Rot").Fatal("", "after");
            const std::string content = ReadFile(LogPath());
            EXPECT_EQ(content.substr(0, 2), "03") << "no byte-order mark after a rotation";
        } else {
            EXPECT_EQ(FileSize(LogPath()), c.size);
        }
    }
}

TEST_F(LogTargetDefaultTest, SizeIsCheckedAgainOnlyAfter900SecondsOfRecordTime)
{
    UseFixedClock(kFixedTimeMs);
    auto target = MakeTarget("Late", ulmo::kLevelWarn);
    ulmo::Logger logger("Late");
    // The first record is written at the fixed start time.
    logger.Warn("", "first");
    // The file reaches the Warn limit after that record.
    MakeFileOfSize(LogPath(), 10485760);

    UseFixedClock(kFixedTimeMs + 899000);
    // After 899 s no check is due, and the record joins the oversized file.
    logger.Warn("", "at 899 s");
    UseFixedClock(kFixedTimeMs + 900000);
    logger.Warn("", "at 900 s");
    // The record at the 900 s mark still lands in the old file.
    EXPECT_GT(FileSize(LogPath()), 10485760);

    // The next record, at the same clock time, finds the file moved to a copy named from that time
    // and goes into a new file.
    logger.Warn("", "checked");
    // The name carries the time 900 s after the fixed start.
    const std::string dated = LogFolder() + "/PGCL 2026-3-5 09-22-03.log";
    ASSERT_TRUE(FileExists(dated));
    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[9], "checked");
}

TEST_F(LogTargetDefaultTest, StoredHeaderIsWrittenAgainAfterARotation)
{
    UseFixedClock(kFixedTimeMs);
    auto target = MakeTarget("Hdr", ulmo::kLevelInfo);
    // A header with a title and two entries, which the target keeps because store is 1.
    ulmo::LogHeader header;
    header.title = u"== title ==";
    header.entries[u"b="] = u"2";
    header.entries[u"a="] = u"1";
    header.store = 1;
    const std::u16string empty;
    target->WriteHeader(ulmo::kLevelInfo, {empty, empty, empty, empty}, &header, true);
    // The title plus two entries make three records.
    EXPECT_EQ(Records(ReadFile(LogPath())).size(), 3u);

    MakeFileOfSize(LogPath(), 10485760);
    // More than 900 s later, so the next record checks the size.
    UseFixedClock(kFixedTimeMs + 1000000);
    ulmo::Logger logger("Hdr");
    // Still written to the full file; the rotation comes with the next record.
    logger.Info("one");
    logger.Info("two"); // checks the size, rotates, writes the header first
    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(Fields(records[0])[9], "== title ==");
    // Each entry is written as its key followed by its value, in key order: b= was added first,
    // but a=1 comes before b=2.
    EXPECT_EQ(Fields(records[1])[9], "a=1");
    EXPECT_EQ(Fields(records[2])[9], "b=2");
    EXPECT_EQ(Fields(records[3])[9], "two");
}

// Headers stored from threads of their own while other threads write records. Each round starts with a
// rotation, so that the first record copies the stored header while the header threads merge into it. No
// merged entry is lost, no line is torn, and the stored header ends with each thread's last entry.
TEST_F(LogTargetDefaultTest, HeadersStoredWhileOtherThreadsWriteAreKeptWhole)
{
    constexpr int kRounds = 4, kHeaders = 30, kRecords = 30;
    const std::u16string empty;
    const ulmo::LogContext context{empty, empty, empty, empty};
    auto text16 = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
    for (int round = 0; round < kRounds; ++round) {
        // Every round begins with only the full log, so opening the target rotates it.
        for (const std::string& name : ListFolder(LogFolder()))
            ::unlink((LogFolder() + "/" + name).c_str());
        MakeFileOfSize(LogPath(), 10485760);
        auto target = MakeTarget("Headers", ulmo::kLevelInfo); // rotates on opening
        ulmo::Logger logger("Headers");
        std::vector<std::thread> threads;
        for (int h = 0; h < 2; ++h)
            threads.emplace_back([&, h] {
                for (int i = 0; i < kHeaders; ++i) {
                    ulmo::LogHeader header;
                    header.title = u"== title ==";
                    header.entries[text16("h" + std::to_string(h) + "=")] = text16(std::to_string(i));
                    header.store = 1;
                    target->WriteHeader(ulmo::kLevelInfo, context, &header, true);
                }
            });
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&, w] {
                for (int i = 0; i < kRecords; ++i)
                    logger.Warn("", "writer %d record %d", w, i);
            });
        for (auto& thread : threads)
            thread.join();
        // A null header writes the stored one, so the last three records are its title and each
        // thread's final entry.
        target->WriteHeader(ulmo::kLevelInfo, context, nullptr, true);

        const auto records = Records(ReadFile(LogPath()));
        int written = 0;
        for (const std::string& record : records) {
            const auto fields = Fields(record);
            ASSERT_EQ(fields.size(), 10u) << record;
            const std::string& message = fields[9];
            // A prefix test: rfind starting at position 0 can only match at the start.
            if (message.rfind("writer ", 0) == 0)
                ++written;
            else
                EXPECT_TRUE(message == "== title ==" || message.rfind("h0=", 0) == 0 || message.rfind("h1=", 0) == 0)
                    << message;
        }
        // No writer record was lost.
        EXPECT_EQ(written, 2 * kRecords) << "round " << round;
        ASSERT_GE(records.size(), 3u);
        const std::size_t n = records.size();
        EXPECT_EQ(Fields(records[n - 3])[9], "== title ==") << "round " << round;
        EXPECT_EQ(Fields(records[n - 2])[9], "h0=" + std::to_string(kHeaders - 1)) << "round " << round;
        EXPECT_EQ(Fields(records[n - 1])[9], "h1=" + std::to_string(kHeaders - 1)) << "round " << round;
    }
}

TEST_F(LogTargetDefaultTest, PurgeKeepsTheNewestCopiesOfTodayAndYesterday)
{
    struct Case
    {
        const char* keepMarker; // nullptr: none
        bool purged;
    };
    // Purging depends on a viv.trace file in the log folder. Only content that is exactly
    // "keeplogs" keeps the old copies; a trailing newline or a shorter word does not.
    const Case cases[] = {{nullptr, true}, {"keeplogs\n", true}, {"keeplogs", false}, {"keeplog", true}};
    // Five dated copies, listed newest first.
    const std::vector<std::string> copies = {
        "PGCL 2026-3-5 08-00-00.log", "PGCL 2026-3-5 07-00-00.log", "PGCL 2026-3-4 23-00-00.log",
        "PGCL 2026-3-3 10-00-00.log", "PGCL 2025-12-31 10-00-00.log"};
    // These names differ from the copy pattern by prefix, case or extension, and they stay in
    // every case.
    const std::vector<std::string> others = {"Other.log", "PGCL notes.txt", "PGCL.log.txt", "pgcl 2020-1-1 01-01-01.log"};
    UseFixedClock(kFixedTimeMs);
    for (const Case& c : cases) {
        for (const std::string& name : ListFolder(LogFolder()))
            ::unlink((LogFolder() + "/" + name).c_str());
        for (const std::string& name : copies)
            Touch(LogFolder() + "/" + name);
        for (const std::string& name : others)
            Touch(LogFolder() + "/" + name);
        if (c.keepMarker)
            WriteFile(LogFolder() + "/viv.trace", c.keepMarker);
        // The log is full at the Warn limit, so the start rotates it and then purges.
        MakeFileOfSize(LogPath(), 10485760);

        auto target = MakeTarget("Purge", ulmo::kLevelWarn);
        const auto names = ListFolder(LogFolder());
        std::vector<std::string> expected = others;
        // The lock file the target keeps next to the log.
        expected.push_back(".PGCL.log.lock");
        // The copy made by this start, named from the fixed clock.
        expected.push_back("PGCL 2026-3-5 09-07-03.log");
        expected.push_back("PGCL.log");
        if (c.keepMarker)
            expected.push_back("viv.trace");
        if (c.purged) {
            // Of the old copies, only the newest remains.
            expected.push_back("PGCL 2026-3-5 08-00-00.log");
        } else {
            expected.insert(expected.end(), copies.begin(), copies.end());
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << (c.keepMarker ? c.keepMarker : "(no marker)");
    }
}

TEST_F(LogTargetDefaultTest, LockThatCannotBeTakenIn2SecondsSwitchesWritingOff)
{
    auto target = MakeTarget("Busy", ulmo::kLevelWarn);
    ulmo::Logger logger("Busy");
    logger.Warn("", "before");
    // A second holder of the same named lock the target uses.
    platform::NamedMutex other(target->LockFilePath());
    ASSERT_TRUE(other.Lock(0));

    const auto start = std::chrono::steady_clock::now();
    // The write waits close to 2 s for the lock before giving up.
    logger.Warn("", "while held");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    // A failed wait switches the lock off for this target.
    EXPECT_FALSE(target->IsMutexUsable());

    other.Unlock();
    // Nothing more is written, even with the lock free again, so the file keeps only the first
    // record.
    logger.Warn("", "after release");
    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[9], "before");
}

TEST_F(LogTargetDefaultTest, FileNameWithAFolderPartDisablesTheTarget)
{
    // Built without MakeTarget so each setter can be checked on its own.
    auto target = std::make_unique<ulmo::LogTargetDefault>("Bad");
    ulmo::SetDefaultTarget(target.get());
    // A name with a folder part is refused and disables the default target.
    EXPECT_FALSE(ulmo::LogTargetDefault::SetLogFile(u"../PGCL.log", u"/nonexistent"));
    EXPECT_FALSE(target->IsEnabled());
    // A disabled target cannot be registered.
    EXPECT_FALSE(ulmo::LogTargetRegistry::Instance().Register());
    ulmo::SetDefaultTarget(nullptr);
    // With no default target, the call fails even for a plain name.
    EXPECT_FALSE(ulmo::LogTargetDefault::SetLogFile(u"PGCL.log", u"/nonexistent"));
}

TEST_F(LogTargetDefaultTest, EmptyFolderMeansAPrivateFolderUnderTemp)
{
    auto target = std::make_unique<ulmo::LogTargetDefault>("Tmp");
    ulmo::SetDefaultTarget(target.get());
    ulmo::LogTargetDefault::SetEncoding(0);
    // An empty folder selects a private folder under $TMPDIR, which the fixture points at TempDir.
    ASSERT_TRUE(ulmo::LogTargetDefault::SetLogFile(u"PGCL.log", u""));
    EXPECT_EQ(target->LogFilePath(), TempDir() + "/Nimbrel/Zarn/PGCL.log");
    for (const std::string& folder : {TempDir() + "/Nimbrel", TempDir() + "/Nimbrel/Zarn"}) {
        struct stat st{};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // Both folders made for the log are open to their owner only.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(LogTargetDefaultTest, ThreadsOfOneProcessNeverTearARecord)
{
    auto target = MakeTarget("Threads", ulmo::kLevelWarn);
    ulmo::Logger logger("Threads");
    constexpr int kThreads = 4, kRecords = 500;
    std::vector<std::thread> threads;
    // Each thread ends its message with 100 copies of its own letter, so a record mixed with
    // another's fails the tail check.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kRecords; ++i)
                logger.Warn("", "thread %d record %d %s", t, i, std::string(100, char('a' + t)).c_str());
        });
    for (auto& th : threads)
        th.join();
    const auto records = Records(ReadFile(LogPath()));
    // No record was lost or split in two.
    ASSERT_EQ(records.size(), std::size_t(kThreads * kRecords));
    for (const std::string& r : records) {
        const auto f = Fields(r);
        ASSERT_EQ(f.size(), 10u) << r;
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(f[9].c_str(), "thread %d record %d", &t, &i), 2) << r;
        EXPECT_EQ(f[9].substr(f[9].size() - 100), std::string(100, char('a' + t))) << r;
    }
}

} // namespace

namespace {

using namespace logtest;

class LogFileKindTest : public LogFolderTest
{
};

// A link planted at PGCL.log made the log append to, copy and truncate the file it named.
TEST_F(LogFileKindTest, ALogThatIsNotTheUsersOwnRegularFileIsNeitherWrittenNorRotated)
{
    // The file a planted link points at; it must come through each case unchanged.
    const std::string victim = Root() + "/victim.txt";
    struct Case
    {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"link to a small file", [&] { ::symlink(victim.c_str(), LogPath().c_str()); }},
        {"link to a file past the size limit",
         [&] {
             // Past the Warn limit, so a start that followed the link would rotate it.
             MakeFileOfSize(victim, 10485760 + 100);
             ::symlink(victim.c_str(), LogPath().c_str());
         }},
        {"link to a missing file", [&] {
             ::unlink(victim.c_str());
             ::symlink(victim.c_str(), LogPath().c_str());
         }},
        {"fifo", [&] { ::mkfifo(LogPath().c_str(), 0600); }},
        {"file of another user", [&] {
             WriteFile(LogPath(), "theirs");
             // Skips the test when the file cannot be given away.
             if (::chown(LogPath().c_str(), 65534, 65534) != 0)
                 GTEST_SKIP() << "cannot give a file away";
         }},
    };
    for (const Case& c : cases) {
        // Rewritten for each case, since the missing-file case removes it.
        WriteFile(victim, "victim content");
        ::unlink(LogPath().c_str());
        c.plant();
        // Read after planting, so the missing-file case compares against empty content.
        const std::string before = ReadFile(victim);
        struct stat planted{};
        // lstat looks at the planted entry itself, not at what a link points to.
        ASSERT_EQ(::lstat(LogPath().c_str(), &planted), 0) << c.what;

        auto target = MakeTarget("Kind", ulmo::kLevelWarn);
        ulmo::Logger("Kind").Fatal("", "record");
        // Destroying the target finishes its writes before the files are checked.
        target.reset();

        EXPECT_EQ(ReadFile(victim), before) << c.what;
        struct stat after{};
        ASSERT_EQ(::lstat(LogPath().c_str(), &after), 0) << c.what;
        // The planted entry is neither replaced nor resized, and no dated copy appears beside it.
        EXPECT_EQ(after.st_ino, planted.st_ino) << c.what;
        EXPECT_EQ(after.st_size, planted.st_size) << c.what;
        for (const std::string& name : ListFolder(LogFolder()))
            EXPECT_TRUE(name == "PGCL.log" || name == ".PGCL.log.lock") << c.what << ": " << name;
    }

    // Once the planted entry is gone, the log is the user's own file again.
    ::unlink(LogPath().c_str());
    // With the entry gone, the target creates and writes its own file again.
    auto target = MakeTarget("Kind", ulmo::kLevelWarn);
    ulmo::Logger("Kind").Fatal("", "record");
    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Fields(records[0])[9], "record");
}

} // namespace
