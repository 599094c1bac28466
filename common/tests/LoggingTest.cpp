/*
 * Tests the logging service itself: which areas and levels are enabled, the layout of a line, and
 * how the open file follows rotation, a moved path and removal. It also covers paths that are not
 * regular files, writes that fail, indentation, handing everything to another plug-in's logger,
 * and concurrent writers. The fixture fixes local time to UTC, the host clock to a known
 * millisecond and the execution context to 7 before loading the environment, so each line's header
 * is predictable. ClockAt moves the clock on in whole seconds for tests that need the pause after
 * a failed write to end, and Messages keeps only what follows each line's first tab.
 */
#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "Host.h"
#include "IDThreading.h"
#include "IDTime.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "LogLine.h"
#include "ObjectModel.h"
#include "TessalyFixture.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

/// Local time is UTC and the host clock stands at 5 March 2024, 14:07:09.123 while a test runs.
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fUTC.emplace();
        IDTime t = IDTime::FromUnixSeconds(1709647629); // 2024-03-05 14:07:09 UTC
        // Adding 123 ms of ticks gives the .123 seen in every expected header.
        HostClock::Fix(IDTime(t.GetTicks() + 123 * kIDTimeTicksPerMs));
        // Context 7 fills the four-character context column after the time in every line written
        // during a test.
        IDThreading::SetCurrentExecutionContextId(7);
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
    }
    void TearDown() override
    {
        // Torn down in reverse order: the environment first, then the context, the clock and the
        // time zone it was used with.
        fEnv.reset();
        IDThreading::SetCurrentExecutionContextId(0);
        HostClock::Release();
        fUTC.reset();
    }

    InterfacePtr<IQvLogging> Logging() { return InterfacePtr<IQvLogging>(TessalyEnvironment::QueryLogging()); }

    /// Moves the host clock on by whole seconds from where the test began.
    static void ClockAt(int seconds)
    {
        IDTime t = IDTime::FromUnixSeconds(1709647629 + seconds);
        // The .123 ms part is kept so that only the seconds differ from SetUp. Moving from 0 to 2
        // seconds passes the one-second pause that follows a failed write.
        HostClock::Fix(IDTime(t.GetTicks() + 123 * kIDTimeTicksPerMs));
    }

    /// The messages of the log's lines, each after the level name and its tab.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const std::string& line : fEnv->ReadLogLines())
            out.push_back(line.substr(line.find('\t') + 1));
        return out;
    }

    std::unique_ptr<TessalyEnvironment> fEnv;
    std::optional<ScopedUTC> fUTC;
};

TEST_F(LoggingTest, WithoutSettingsNothingIsEnabledButThePathIsPlaced)
{
    InterfacePtr<IQvLogging> logging = Logging();
    ASSERT_TRUE(logging);
    // Levels 0 to 9 are all off in the area checked when no settings section exists, for both the
    // narrow and the wide overload.
    for (int32 level = 0; level <= 9; ++level) {
        EXPECT_FALSE(logging->IsEnabled("default", level)) << level;
        EXPECT_FALSE(logging->IsEnabled(u"default", level)) << level;
    }
    EXPECT_TRUE(FileExists(fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly"));
    // The path is there: a line written anyway lands in the file.
    logging->Log("default", 2, "written=[%d]", 1);
    ASSERT_EQ(fEnv->ReadLogLines().size(), 1u);
}

TEST_F(LoggingTest, EnablingRules)
{
    struct Case
    {
        const char* attributes;
        const char* children;
        const char* area;
        int32 level;
        bool enabled;
    };
    // The level attribute is a minimum: with level 2, level 2 passes and level 1 does not.
    // allareas enables every area except ExArea children, unless an Area child lists the same name
    // again. Without a usable level even 9 is off; with level 0, negative levels stay off and 12
    // is on.
    const Case cases[] = {
        {"level=\"2\"", "<Area name=\"default\"/>", "default", 2, true},
        {"level=\"2\"", "<Area name=\"default\"/>", "default", 1, false},
        {"level=\"2\"", "<Area name=\"default\"/>", "error", 8, false},
        {"level=\"2\"", "<Area name=\"default\"/>", "Default", 9, false}, // membership is exact
        {"level=\"2\" allareas=\"1\"", "<ExArea name=\"Calcenzo\"/>", "Calcenzo", 8, false},
        {"level=\"2\" allareas=\"1\"", "<ExArea name=\"Calcenzo\"/>", "default", 2, true},
        {"level=\"2\" allareas=\"1\"", "<ExArea name=\"Calcenzo\"/><Area name=\"Calcenzo\"/>", "Calcenzo", 2, true},
        {"level=\"2\" allareas=\"1x\"", "", "anything", 2, true}, // 1 followed by more still counts
        {"level=\"2\" allareas=\"2\"", "", "anything", 2, false},
        {"level=\"2\"", "<AREA name=\"upper\"/>", "upper", 2, true}, // the child's name ignores case
        {"level=\"2\"", "<Area/><Area value=\"x\"/>", "", 2, false},  // without a name attribute: ignored
        {"level=\"two\"", "<Area name=\"default\"/>", "default", 9, false}, // not a number: stays 99
        {"", "<Area name=\"default\"/>", "default", 9, false},
        {"level=\"0\"", "<Area name=\"default\"/>", "default", -4, false},
        {"level=\"0\"", "<Area name=\"default\"/>", "default", 12, true},
    };
    for (const Case& c : cases) {
        fEnv->WriteLoggingSettings(c.attributes, c.children);
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        ASSERT_TRUE(settings);
        settings->Refresh(); // which makes the logging service read its section again
        InterfacePtr<IQvLogging> logging = Logging();
        // Each byte becomes one UTF-16 unit, which matches the narrow area only because every area
        // in the cases is ASCII.
        std::u16string wideArea(c.area, c.area + std::strlen(c.area));
        EXPECT_EQ(logging->IsEnabled(c.area, c.level), c.enabled) << c.attributes << " " << c.children << " " << c.area;
        EXPECT_EQ(logging->IsEnabled(wideArea.c_str(), c.level), c.enabled) << c.area;
    }
}

TEST_F(LoggingTest, NarrowAreasAreReadInTheSystemScript)
{
    // The settings file is UTF-8; narrow areas are Windows-1252 bytes.
    fEnv->WriteLoggingSettings("level=\"2\"", "<Area name=\"\xE2\x82\xAC" "uro\"/><Area name=\"\xC3\x84rger\"/>");
    InterfacePtr<IQvLogging> logging = Logging();
    logging->ReadSettings();
    // A narrow lookup compares the area in the system script. The UTF-8 form of the same name, a
    // shorter or longer name, an empty string and a null pointer are all disabled.
    EXPECT_TRUE(logging->IsEnabled("\x80uro", 2));
    EXPECT_TRUE(logging->IsEnabled("\xC4rger", 2));
    EXPECT_TRUE(logging->IsEnabled(u"\u20ACuro", 2));
    EXPECT_FALSE(logging->IsEnabled("\xE2\x82\xAC" "uro", 2)); // UTF-8 bytes are other characters
    EXPECT_FALSE(logging->IsEnabled("\xC4rge", 2));
    EXPECT_FALSE(logging->IsEnabled("\xC4rgers", 2));
    EXPECT_FALSE(logging->IsEnabled("", 2));
    EXPECT_FALSE(logging->IsEnabled(static_cast<const char*>(nullptr), 2));
}

TEST_F(LoggingTest, TheFileOpenBetweenLinesFollowsRotationAndAMovedPath)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    // Both lines go to the same open file.
    logging->Log("default", 2, "first");
    logging->Log("default", 2, "second");
    ASSERT_EQ(fEnv->ReadLogLines().size(), 2u);

    // Re-reading in the main thread moves the file aside: the next line begins a new file.
    logging->ReadSettings();
    logging->Log("default", 2, "third");
    const std::vector<std::string> lines = fEnv->ReadLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\tthird"), std::string::npos);
    size_t moved = 0;
    // The moved file is searched for by its prefix anywhere under the local folder, since it lands
    // in a month folder; exactly one file must hold the second line.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fEnv->FolderPath(TessalyEnvironment::kLocal)))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("QvLog_Pagemont_", 0) == 0)
            moved += ReadFile(entry.path().string()).find("\tsecond\n") != std::string::npos;
    EXPECT_EQ(moved, 1u);

    // Settings that place the log elsewhere: lines follow the path.
    const std::string elsewhere = fEnv->TempRoot() + "/elsewhere";
    std::filesystem::create_directories(elsewhere + "/Tessaly");
    // The settings are copied so that the reread under the new folder enables the same areas.
    std::filesystem::copy_file(fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly/QvSettings.xml",
                               elsewhere + "/Tessaly/QvSettings.xml");
    {
        // The variable is set only inside this block; the reread inside it places the log in the
        // new folder, and the line follows it there.
        const testkit::ScopedEnv placed("PLATFORM_LOCAL_APPDATA", elsewhere);
        logging->ReadSettings();
        logging->Log("default", 2, "fourth");
    }
    EXPECT_NE(ReadFile(elsewhere + "/Tessaly/QvLog_Pagemont.txt").find("\tfourth\n"), std::string::npos);
    // The old path still holds only the third line, so the fourth went to the new path alone.
    EXPECT_EQ(fEnv->ReadLogLines().size(), 1u);
}

TEST_F(LoggingTest, LineFormat)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    logging->Log("default", 2, "narrow %s %d", "text", 42);
    // In the wide overload %s and %ls both take UTF-16 strings; the file holds them as UTF-8.
    logging->Log(u"default", 8, u"wide %s [%ls] %d", u"t\u00e9xt", u"\u2603", 42);
    logging->Log("a-very-long-area-name", 5, "cut");
    logging->Log("ab", 12, "level outside the table");
    logging->Log(u"ab", -1, u"%s", u"");
    logging->IncreaseIndent();
    logging->IncreaseIndent();
    logging->Log("default", 1, "indented");
    logging->Log(u"default", 7, u"indented");

    // Header: the date, the time with milliseconds, the context in four characters, then the area
    // cut or padded to 15 characters ("a-very-long-are"). A 7-character level name follows: 1
    // debug, 2 info, 5 warning, 7 timer, 8 ERROR, and ------- for 12 and -1. Two IncreaseIndent
    // calls put four spaces before the message.
    const std::vector<std::string> expected = {
        "20240305 14:07:09.123    7 default         info   \tnarrow text 42",
        "20240305 14:07:09.123    7 default         ERROR  \twide t\xC3\xA9xt [\xE2\x98\x83] 42",
        "20240305 14:07:09.123    7 a-very-long-are warning\tcut",
        "20240305 14:07:09.123    7 ab              -------\tlevel outside the table",
        "20240305 14:07:09.123    7 ab              -------\t",
        "20240305 14:07:09.123    7 default         debug  \t    indented",
        "20240305 14:07:09.123    7 default         timer  \t    indented",
    };
    EXPECT_EQ(fEnv->ReadLogLines(), expected);
}

TEST_F(LoggingTest, AWideArgumentIsReadNoFurtherThanItsPrecision)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    // Four units and nothing after them.
    std::unique_ptr<UTF16TextChar[]> units(new UTF16TextChar[4]{u'w', u'i', u'd', u'e'});
    // The last precision lies beyond the int range; it is still accepted, and reading stops at the
    // string's terminator, giving "all".
    logging->Log(u"default", 2, u"[%.4ls] [%.2s] [%.*s] [%.3000000000ls]", units.get(), units.get(), 3, units.get(),
                 u"all");
    EXPECT_EQ(Messages(), std::vector<std::string>{"[wide] [wi] [wid] [all]"});
}

TEST_F(LoggingTest, AreaWidthFromSettings)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\" logareachars=\"4\"");
    InterfacePtr<IQvLogging> logging = Logging();
    logging->Log("default", 2, "x");
    logging->Log(u"ab", 2, u"y");
    const std::vector<std::string> expected = {
        "20240305 14:07:09.123    7 defa info   \tx",
        "20240305 14:07:09.123    7 ab   info   \ty",
    };
    EXPECT_EQ(fEnv->ReadLogLines(), expected);
}

TEST_F(LoggingTest, AnAreaWidthOutsideItsRangeFallsBackWithAWarning)
{
    struct Case
    {
        const char* value;
        size_t width;
        bool warned;
    };
    // Widths 0 to 1024 are taken as given. Any other value, including negative, too large and
    // non-numeric text, keeps the default of 15 and writes one warning line in the default area
    // before the first logged line.
    const Case cases[] = {
        {"0", 0, false},           {"1", 1, false},          {"1024", 1024, false},       {"-1", 15, true},
        {"-1000000", 15, true},    {"-2147483648", 15, true}, {"1025", 15, true},          {"2147483647", 15, true},
        {"99999999999", 15, true}, {"wide", 15, true},
    };
    InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
    InterfacePtr<IQvLogging> logging = Logging();
    const std::string head = "20240305 14:07:09.123    7 ";
    for (const Case& c : cases) {
        // Removing the file first means each case reads only its own lines.
        std::filesystem::remove(fEnv->LogPath());
        fEnv->WriteLoggingSettings(std::string("level=\"0\" allareas=\"1\" logareachars=\"") + c.value + "\"");
        settings->Refresh();
        logging->Log(u"ab", 2, u"wide");
        logging->Log("ab", 2, "narrow");
        // Worked column: width 0 gives an empty column and a header ending in "    7  info", width
        // 1 gives "a", and width 15 gives "ab" followed by 13 spaces.
        std::string column = std::string("ab").substr(0, c.width);
        column.append(c.width - column.size(), ' ');
        std::vector<std::string> expected;
        if (c.warned)
            expected.push_back(head + "default         warning\t<ReadSettings warning=[logareachars=[" + c.value +
                               "] is not a width from 0 to 1024: the area column keeps 15 characters]/>");
        expected.push_back(head + column + " info   \twide");
        expected.push_back(head + column + " info   \tnarrow");
        EXPECT_EQ(fEnv->ReadLogLines(), expected) << c.value;
    }
}

TEST_F(LoggingTest, ALogPathThatIsNoRegularFileIsNeitherWaitedForNorFollowed)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    ASSERT_TRUE(logging->IsEnabled("default", 2)); // the settings are read and the path placed
    const std::string path = fEnv->LogPath();

    // A FIFO at the path: without a reader, opening it to write would wait for one; with a reader that goes,
    // the next line would raise SIGPIPE.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Each FIFO case runs in a child process, so a wait for a reader or a SIGPIPE ends only the
    // child. RunInChild reports how the child ended, and "exit 0" means both lines returned
    // normally.
    EXPECT_EQ(RunInChild([&] {
                  InterfacePtr<IQvLogging> mine = Logging();
                  mine->Log("default", 2, "into a FIFO");
                  mine->Log(u"default", 2, u"into a FIFO");
                  return 0;
              }),
              "exit 0");
    EXPECT_EQ(RunInChild([&] {
                  // The reader is opened without blocking. The service must neither write into the
                  // FIFO, which the empty read checks, nor raise SIGPIPE on the line after the
                  // reader closed.
                  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
                  if (reader < 0)
                      return 2;
                  InterfacePtr<IQvLogging> mine = Logging();
                  mine->Log("default", 2, "while it is read");
                  char read[4096];
                  const bool nothing = ::read(reader, read, sizeof read) <= 0;
                  ::close(reader);
                  mine->Log("default", 2, "after the reader went");
                  return nothing ? 0 : 3;
              }),
              "exit 0");
    // The FIFO is removed so the next case can place a link at the same path.
    ASSERT_EQ(::unlink(path.c_str()), 0);

    // A link at the path: the file it names is left alone.
    const std::string target = fEnv->TempRoot() + "/target.txt";
    WriteFile(target, "kept\n");
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    logging->Log("default", 2, "through a link");
    // The link's target keeps its content: nothing is written through the link.
    EXPECT_EQ(ReadFile(target), "kept\n");
    ASSERT_EQ(::unlink(path.c_str()), 0);

    // A folder at the path: lines are lost, and IsEnabled says so until one can be written again, a second
    // later.
    ClockAt(2);
    ASSERT_TRUE(logging->IsEnabled("default", 2));
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    logging->Log("default", 2, "into a folder");
    // One failed line turns every area off, for both overloads, and removing the folder alone does
    // not turn it back on.
    EXPECT_FALSE(logging->IsEnabled("default", 2));
    EXPECT_FALSE(logging->IsEnabled(u"default", 2));
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    EXPECT_FALSE(logging->IsEnabled("default", 2));
    // Two seconds later the path is tried again, and the next line makes a new regular file that
    // holds only "back".
    ClockAt(4);
    EXPECT_TRUE(logging->IsEnabled("default", 2));
    EXPECT_TRUE(logging->IsEnabled(u"default", 2));
    logging->Log("default", 2, "back");
    EXPECT_EQ(Messages(), std::vector<std::string>{"back"});
}

TEST_F(LoggingTest, ALineCutShortByAFullDiskIsTakenBackWhole)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    logging->Log("default", 2, "first");
    // The size after one line sets the limit: 40 more bytes cannot hold a 200-character message,
    // so the write stops part way.
    const uintmax_t size = std::filesystem::file_size(fEnv->LogPath());

    // The file-size limit stands for a disk that fills up part way through a line.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(size + 40);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the
    // process.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    logging->Log("default", 2, "%s", std::string(200, 'x').c_str());
    // The wide overload with %hs takes a narrow string; this line must fail too.
    logging->Log(u"default", 2, u"%hs", std::string(200, 'y').c_str());
    const bool enabledWhileFull = logging->IsEnabled("default", 2);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(enabledWhileFull);
    ClockAt(2);
    ASSERT_TRUE(logging->IsEnabled("default", 2));
    logging->Log("default", 2, "after");
    // Neither cut line is left in the file, and the first line is kept intact.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"first", "after"}));
}

TEST_F(LoggingTest, IndentationNeverGoesBelowZeroAndResetsOnReread)
{
    InterfacePtr<IQvLogging> logging = Logging();
    // Decreasing at zero stays at zero, each increase adds two, and a reread sets the indentation
    // back to zero.
    logging->DecreaseIndent();
    EXPECT_EQ(logging->GetIndent(), 0);
    logging->IncreaseIndent();
    logging->IncreaseIndent();
    EXPECT_EQ(logging->GetIndent(), 4);
    logging->ReadSettings();
    EXPECT_EQ(logging->GetIndent(), 0);
}

TEST_F(LoggingTest, TracePatternRestoresTheIndentationOnEveryPath)
{
    fEnv->WriteLoggingSettings("level=\"2\"", "<Area name=\"default\"/>");
    InterfacePtr<IQvLogging> logging = Logging();
    ASSERT_TRUE(logging->IsEnabled("default", 2));

    // An exception after the entry line.
    try {
        LogLineUnchecked(logging, "default", 2, "<Op>");
        // The increaser raises the indentation by two, and its destructor restores it as the
        // exception unwinds the scope.
        IndentIncreaser indent;
        EXPECT_EQ(logging->GetIndent(), 2);
        throw std::runtime_error("fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(logging->GetIndent(), 0);

    // Logging switched off in between: no exit line, indentation restored all the same.
    {
        LogLineUnchecked(logging, "default", 2, "<Op2>");
        // The increaser is destroyed at the end of this block.
        std::unique_ptr<IndentIncreaser> indent(new IndentIncreaser);
        fEnv->WriteLoggingSettings("level=\"5\"", "<Area name=\"default\"/>");
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        settings->Refresh();
        logging->IncreaseIndent(); // stands for the operation's own raised lines after the re-read
        // Level 5 now turns level 2 off, so Disarm is not reached and no exit line is written. The
        // destructor still brings the indentation back to zero, even though the reread reset it
        // and it was raised again since.
        if (logging->IsEnabled("default", 2)) {
            indent->Disarm();
            LogLineUnchecked(logging, "default", 2, "</Op2>");
        }
    }
    EXPECT_EQ(logging->GetIndent(), 0);
    // The re-read moved the log aside; no file of the tree holds an exit line.
    std::string all;
    // The search covers every .txt file under the temporary root, including the moved file in its
    // month folder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(fEnv->TempRoot()))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            all += ReadFile(e.path().string());
    EXPECT_NE(all.find("\t<Op2>\n"), std::string::npos);
    EXPECT_EQ(all.find("</Op2>"), std::string::npos);
}

/// Stands in for another plug-in's logging interface: records what reaches it.
class OtherLogging : public CPMUnknown<IQvLogging>
{
public:
    explicit OtherLogging(IPMUnknown* boss) : CPMUnknown<IQvLogging>(boss) {}
    // Fixed results (true, false, 42) let the test tell that a value came from this logger.
    bool IsEnabled(const char* area, int32 level) override { return Record(std::string("IsEnabled ") + area + " " + std::to_string(level)), true; }
    bool IsEnabled(const UTF16TextChar*, int32 level) override { return Record("IsEnabledW " + std::to_string(level)), false; }
    void LogV(const char* area, int32 level, const char* format, va_list args) override
    {
        char text[256];
        // The narrow LogV formats with the arguments it is given, so the recorded text shows
        // whether they were forwarded intact.
        std::vsnprintf(text, sizeof text, format, args);
        Record(std::string("LogV ") + area + " " + std::to_string(level) + " " + text);
    }
    // The variadic overloads record only their names. The expected calls show LogV and LogVW
    // instead, so the service forwards Log through the va_list versions.
    void Log(const char*, int32, const char*, ...) override { Record("Log"); }
    void LogV(const UTF16TextChar*, int32 level, const UTF16TextChar*, va_list args) override
    {
        // Reads one int argument, which is all that the wide call in the test passes.
        Record("LogVW " + std::to_string(level) + " " + std::to_string(va_arg(args, int)));
    }
    void Log(const UTF16TextChar*, int32, const UTF16TextChar*, ...) override { Record("LogW"); }
    void ReadSettings() override { Record("ReadSettings"); }
    void IncreaseIndent() override { Record("IncreaseIndent"); }
    void DecreaseIndent() override { Record("DecreaseIndent"); }
    int32 GetIndent() override { return Record("GetIndent"), 42; }

    // A function-local static shared by every instance, which the test clears before its calls.
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }

private:
    static void Record(const std::string& s) { Calls().push_back(s); }
};

TEST_F(LoggingTest, EverythingIsHandedToAnotherPluginsLogger)
{
    // Plug-in and implementation IDs registered only by this test, for the factory that creates
    // OtherLogging.
    constexpr uint32 kOtherImpl = 0x7F001;
    FactoryInfo info;
    info.plugin = PluginID(0x7F000);
    info.impl = ImplementationID(kOtherImpl);
    info.create = &CreateImplementation<OtherLogging>;
    info.destroy = &DestroyImplementation<OtherLogging>;
    info.size = &SizeOfImplementation<OtherLogging>;
    ObjectModel::Instance().RegisterFactory(info);
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");

    InterfacePtr<IQvLogging> logging = Logging();
    // Raised to 2 before the other logger is added, so the test can check at the end that
    // forwarding left this value alone.
    logging->IncreaseIndent(); // before the other logger arrives
    Host::UtilsBossObject()->AddInterface(PMIID(kOtherLoggingIID), ImplementationID(kOtherImpl));
    // Cleared after the interface is added, so only the calls made below are compared.
    OtherLogging::Calls().clear();

    EXPECT_TRUE(logging->IsEnabled("default", 3));
    EXPECT_FALSE(logging->IsEnabled(u"default", 3));
    logging->Log("area", 8, "n=%d", 5);
    logging->Log(u"area", 2, u"n=%d", 6);
    logging->IncreaseIndent();
    EXPECT_EQ(logging->GetIndent(), 42);
    logging->DecreaseIndent();
    logging->ReadSettings();

    // One recorded call per call made, in order, while the results seen above come from the other
    // logger.
    const std::vector<std::string> expected = {"IsEnabled default 3", "IsEnabledW 3", "LogV area 8 n=5",
                                               "LogVW 2 6", "IncreaseIndent", "GetIndent", "DecreaseIndent",
                                               "ReadSettings"};
    EXPECT_EQ(OtherLogging::Calls(), expected);
    // Nothing reached the service's own file while calls were forwarded.
    EXPECT_TRUE(fEnv->ReadLogLines().empty());

    Host::UtilsBossObject()->RemoveInterface(PMIID(kOtherLoggingIID));
    EXPECT_EQ(logging->GetIndent(), 2); // its own indentation was left alone
}

TEST_F(LoggingTest, ConcurrentWritersLoseAndInterleaveNothing)
{
    // The clock is released, so header times come from the host clock; the parsing below accepts
    // any time.
    HostClock::Release();
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    ASSERT_TRUE(logging->IsEnabled("default", 2));

    // Odd lines use the narrow overload and even lines the wide one with %hs, so both paths write
    // into the same file.
    constexpr int kThreads = 8, kLines = 400;
    const std::string padding(300, 'x'); // long lines make torn writes visible
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            InterfacePtr<IQvLogging> mine = Logging();
            for (int i = 0; i < kLines; ++i) {
                if (i % 2)
                    mine->Log("default", 2, "thread=%d line=%d %s end", t, i, padding.c_str());
                else
                    mine->Log(u"default", 2, u"thread=%d line=%d %hs end", t, i, padding.c_str());
            }
        });
    for (std::thread& t : threads)
        t.join();

    // date time context area level, tab, "thread=T line=N" and the padding whole.
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : fEnv->ReadLogLines()) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0, context = 0, t = -1, i = -1, used = 0;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // Parses the header's numeric fields: the date, the time with milliseconds and the
        // context.
        ASSERT_EQ(std::sscanf(line.c_str(), "%4d%2d%2d %2d:%2d:%2d.%3d %d", &y, &mo, &d, &h, &mi, &sec, &ms, &context), 8)
            << line;
        // The 23 characters before the tab are the 15-character area column, a space and the
        // 7-character level name.
        EXPECT_EQ(line.substr(tab - 23, 23), "default         info   ") << line;
        ASSERT_EQ(std::sscanf(line.c_str() + tab + 1, "thread=%d line=%d %n", &t, &i, &used), 2) << line;
        // The padding must follow whole, which shows that no other line was written into the
        // middle of this one.
        EXPECT_EQ(line.substr(tab + 1 + used), padding + " end") << line;
        seen.insert({t, i});
    }
    // A set of distinct (thread, line) pairs of size 8 × 400 = 3200 means no line was lost.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(LoggingTest, RereadingTheSettingsBesideWritersIsSafe)
{
    HostClock::Release();
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        IDThreading::SetMainThreadDomain(kFalse); // no moving aside from this thread
        InterfacePtr<IQvLogging> mine = Logging();
        // Rereads as fast as it can until the writers finish; the writers ask IsEnabled before
        // each line, as callers do.
        while (!stop)
            mine->ReadSettings();
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&] {
            InterfacePtr<IQvLogging> mine = Logging();
            for (int i = 0; i < 300; ++i)
                if (mine->IsEnabled("default", 2))
                    mine->Log("default", 2, "i=%d", i);
        });
    for (std::thread& t : writers)
        t.join();
    stop = true;
    reader.join();
    // Every line written must be whole, with its area and level columns intact.
    for (const std::string& line : fEnv->ReadLogLines())
        EXPECT_NE(line.find("default         info   \ti="), std::string::npos) << line;
}

TEST_F(LoggingTest, EveryLineWrittenWhileTheUnchangedFileIsReadAgainIsKept)
{
    HostClock::Release();
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    ASSERT_TRUE(logging->IsEnabled("default", 2));

    // Writers go on until the file was read again many times, each line asking IsEnabled first as callers do;
    // every line they meant to write counts.
    constexpr int kThreads = 4, kLines = 400, kRereads = 300;
    std::atomic<int> rereads{0}, started{0};
    std::thread rereader([&] {
        IDThreading::SetMainThreadDomain(kFalse); // no moving aside from this thread
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        // Waits until every writer holds its interface, so that the rereads overlap the writing.
        while (started < kThreads)
            std::this_thread::yield();
        for (int i = 0; i < kRereads; ++i) {
            settings->Refresh();
            ++rereads;
        }
    });
    std::vector<int> written(kThreads, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            InterfacePtr<IQvLogging> mine = Logging();
            ++started;
            int i = 0;
            // Each writer goes on past kLines until all rereads are done. i counts every line the
            // writer meant to write, whether or not IsEnabled let it through.
            for (; i < kLines || rereads < kRereads; ++i)
                if (mine->IsEnabled("default", 2))
                    mine->Log("default", 2, "thread=%d line=%d", t, i);
            // Each thread writes only its own slot, and the slots are read after the join.
            written[t] = i;
        });
    for (std::thread& t : writers)
        t.join();
    rereader.join();

    std::set<std::pair<int, int>> seen;
    for (const std::string& message : Messages()) {
        int t = -1, i = -1;
        // The leading space in the format skips any whitespace before the message.
        if (std::sscanf(message.c_str(), " thread=%d line=%d", &t, &i) == 2)
            seen.insert({t, i});
    }
    size_t total = 0;
    for (int t = 0; t < kThreads; ++t)
        total += static_cast<size_t>(written[t]);
    // Equality holds only if IsEnabled stayed true through every reread of the unchanged settings.
    EXPECT_EQ(seen.size(), total) << "lines kept of those meant to be written";
}

TEST_F(LoggingTest, ALogFileOrFolderRemovedWhileLoggingIsOpenedAgain)
{
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    const std::string path = fEnv->LogPath();
    const std::string folder = fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly";
    const std::string aside = fEnv->TempRoot() + "/aside.txt";
    struct Case
    {
        const char* what;
        std::function<void()> remove;
    };
    // Each case takes away what the open file refers to in a different way: the file, its folder,
    // a rename, and a rename followed by a new empty file at the same path.
    const Case cases[] = {
        {"the file removed", [&] { std::filesystem::remove(path); }},
        {"its folder removed", [&] { std::filesystem::remove_all(folder); }},
        {"the file moved away", [&] { std::filesystem::rename(path, aside); }},
        {"the file replaced", [&] {
             std::filesystem::rename(path, aside);
             WriteFile(path, "");
         }},
    };
    int seconds = 0;
    for (const Case& c : cases) {
        // Each case starts at a new second and moves two more seconds on after the removal, past
        // the one-second pause.
        ClockAt(seconds += 2);
        logging->Log("default", 2, "before, %s", c.what);
        const std::vector<std::string> before = Messages();
        ASSERT_FALSE(before.empty()) << c.what;
        ASSERT_EQ(before.back(), std::string("before, ") + c.what);
        c.remove();
        ClockAt(seconds += 2);
        ASSERT_TRUE(logging->IsEnabled("default", 2)) << c.what;
        logging->Log("default", 2, "after, %s", c.what);
        logging->Log(u"default", 2, u"after, wide");
        // The log at the path holds only the two lines written after the removal, so the service
        // opened the path again rather than going on with the file it had open.
        EXPECT_EQ(Messages(), (std::vector<std::string>{std::string("after, ") + c.what, "after, wide"})) << c.what;
        if (FileExists(aside)) { // no line went into the file moved away after it went
            const std::string moved = ReadFile(aside);
            const std::string last = std::string("before, ") + c.what + "\n";
            // The moved file must end with the line written before the move. Taking the minimum
            // keeps substr valid for a file shorter than that line.
            EXPECT_EQ(moved.substr(moved.size() - std::min(moved.size(), last.size())), last) << c.what;
        }
        // Removed each time so that the next case starts without it.
        std::filesystem::remove(aside);
    }
}

TEST_F(LoggingTest, ALogFolderThatAnotherMakesAtTheSameMomentLosesNoLine)
{
    // The log folder goes; as the next line makes it again, another process makes it too. The other waits a
    // while before it does: less after a round in which the line made the folder first, more after one in
    // which the other did, so that its mkdir closes in on the line's and often falls between the line's
    // failed open and its own mkdir.
    fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"");
    InterfacePtr<IQvLogging> logging = Logging();
    const std::string folder = fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly";
    logging->Log("default", 2, "open");
    ASSERT_TRUE(FileExists(fEnv->LogPath()));
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Fewer rounds run under sanitizers, which slow each round down.
    constexpr int kRounds = 600;
#else
    constexpr int kRounds = 1000;
#endif
    std::atomic<int> go{-1}, done{-1};
    std::thread other([&] {
        int wait = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Spins until the main thread starts this round; setting done tells the main thread
            // that the mkdir has happened.
            while (go.load() != round) {
            }
            for (volatile int spin = wait; spin > 0; --spin) {
            }
            const bool first = ::mkdir(folder.c_str(), 0755) == 0;
            // Worked example: with wait 8, making the folder first raises it to 8 + 1 + 1 = 10,
            // and losing lowers it to 8 − 1 − 1 = 6, never below 0.
            wait = first ? wait + wait / 8 + 1 : std::max(0, wait - wait / 8 - 1);
            done.store(round);
        }
    });
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The folder is removed before each round, so the line has to make it again.
        std::filesystem::remove_all(folder);
        ClockAt(2 * (round + 1)); // the path is checked again, and a lost line holds none back
        go.store(round);
        logging->Log("default", 2, "round=%d", round);
        while (done.load() != round)
            std::this_thread::yield();
        // A round counts as lost unless the log holds exactly its one line.
        lost += Messages() != std::vector<std::string>{"round=" + std::to_string(round)};
    }
    other.join();
    EXPECT_EQ(lost, 0) << "rounds of " << kRounds;
}

} // namespace
