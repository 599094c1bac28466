// "/launch": the real program finds the manager application in the product-configuration store and starts it.
#include "CmdWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

std::string Domain(const std::string& name, const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string xml = "<domain name=\"" + name + "\">";
    for (const auto& kv : keys)
        xml += "<key name=\"" + kv.first + "\">" + kv.second + "</key>";
    return xml + "</domain>";
}

/// The arguments of each start the manager recorded, sorted (starts may record in any order).
std::vector<std::string> StartArguments(const std::string& startsLog, std::size_t count)
{
    std::vector<std::string> args;
    // Re-reads the whole log on each round and waits 50 ms between rounds, so it waits at most
    // about 20 seconds. A count of zero is met by the first read, so an expectation of no starts
    // is checked only once, without waiting.
    for (int i = 0; i < 400; ++i) {
        args.clear();
        std::istringstream in(ReadFile(startsLog));
        for (std::string line; std::getline(in, line);) {
            // Keeps the text from "arguments": up to and including the first ']' after it, so a
            // line yields for example "arguments":["de_DE"].
            const std::size_t from = line.find("\"arguments\":");
            args.push_back(line.substr(from, line.find(']', from) + 1 - from));
        }
        if (args.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Sorting makes the result independent of the order in which the lines were written; the
    // "twice" case lists de_DE before fr_FR to match.
    std::sort(args.begin(), args.end());
    return args;
}

TEST(CmdLaunchTest, LaunchStartsTheRegisteredManagerWithTheLocale)
{
    struct Case
    {
        const char* what;
        std::string registry; ///< empty: no store
        std::vector<std::string> args;
        // The process exit status: a negative library status shows as 256 plus the status, so -1
        // gives 255.
        int exitCode;
        std::vector<std::string> starts;
        std::string err = "";
    };
    const std::string manager = MANAGER_APP_FILE;
    const std::string byDomain = Domain("/korvane/sendrel/plugrove-7.0", {{"Path", manager}});
    const Case cases[] = {
        {"found by domain name, with the locale", byDomain, {"/launch:de_DE"}, 0, {"\"arguments\":[\"de_DE\"]"}},
        {"without a locale as the last word", byDomain, {"/list:Others", "/launch"}, 0, {"\"arguments\":[\"\"]"}},
        {"with an empty locale", byDomain, {"/launch:"}, 0, {"\"arguments\":[\"\"]"}},
        {"without a locale, in capitals", byDomain, {"/LAUNCH"}, 0, {"\"arguments\":[\"\"]"}},
        {"without a locale, by a leading part", byDomain, {"/la"}, 0, {"\"arguments\":[\"\"]"}},
        {"with the locale as the next word", byDomain, {"/launch", "pt_BR"}, 0, {"\"arguments\":[\"pt_BR\"]"}},
        {"another option left without its argument", byDomain, {"/launch:de_DE", "/list"}, 0,
         {"\"arguments\":[\"de_DE\"]"}, "Missing option argument: list requires <product display name>\n"},
        {"twice", byDomain, {"/launch:de_DE", "/launch=fr_FR"}, 0,
         {"\"arguments\":[\"de_DE\"]", "\"arguments\":[\"fr_FR\"]"}},
        {"found by specifier",
         Domain("/korvane/sendrel/manager", {{"Specifier", "Plugrove-7.0"}, {"Path", manager}}), {"/launch:it_IT"}, 0,
         {"\"arguments\":[\"it_IT\"]"}},
        {"found through a redirection",
         Domain("/korvane/sendrel/plugrove-7.0", {{"RedirectTo", "manager-9.0"}}) +
             Domain("/korvane/sendrel/manager-9.0", {{"Path", manager}}),
         {"/launch:es_ES"}, 0, {"\"arguments\":[\"es_ES\"]"}},
        {"a manager that does not exist",
         Domain("/korvane/sendrel/plugrove-7.0", {{"Path", "/nonexistent/folder/PlugroveManager"}}), {"/launch:de_DE"},
         0, {}},
        {"another version only", Domain("/korvane/sendrel/plugrove-8.0", {{"Path", manager}}), {"/launch:de_DE"}, 255,
         {}},
        {"no store", "", {"/launch:de_DE"}, 255, {}},
    };
    // A fresh CmdWorld for each case, so no case sees the store or the starts log of another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmdWorld world;
        world.WriteStandardProducts();
        // With an empty registry no pcd.xml is written at all, which gives the "no store" case its
        // exit code 255.
        if (!c.registry.empty())
            WriteFile(world.CommonFolder() + "/Korvane/PCD/pcd.xml", "<pcd>" + c.registry + "</pcd>");
        const CmdResult r = world.Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        // Standard output must be empty, except where the first argument is a listing, whose
        // output is accepted whatever it is.
        EXPECT_EQ(r.out, c.args[0] == "/list:Others" ? r.out : "");
        // The expected number of starts tells StartArguments how many lines to wait for; a missing
        // manager path still exits 0 but records no start.
        EXPECT_EQ(StartArguments(world.LocalFolder() + "/Korvane/Plugrove Manager/starts.log", c.starts.size()),
                  c.starts);
    }
}

// The launch wrote the registry's raw path into PGCL.log, where a line break forged a record.
TEST(CmdLaunchTest, TheLaunchWritesNothingToTheLog)
{
    CmdWorld world;
    world.WriteStandardProducts();
    WriteFile(world.Root() + "/tmp/PGCL.trace", ""); // every record would be written
    // A line break followed by text shaped like a log record, so a raw copy of the path into the
    // log would show up as a record of its own.
    const std::string forged = "\n03/05/26 09:07:03:007 | [FATAL] | forged";
    const std::string notStartable = world.Root() + "/work/manager" + forged;
    WriteFile(notStartable, "not a program");
    // A relative path, and an absolute one that exists but is no program; the launch exits 0 with
    // nothing printed for both.
    for (const std::string& path : {std::string("relative") + forged, notStartable}) {
        WriteFile(world.CommonFolder() + "/Korvane/PCD/pcd.xml",
                  "<pcd>" + Domain("/korvane/sendrel/plugrove-7.0", {{"Path", path}}) + "</pcd>");
        // The log is read before each run so that the run may only append to it.
        const std::string before = ReadFile(world.LogFolder() + "/PGCL.log");
        const CmdResult r = world.Run({"/launch:de_DE"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        const std::string log = ReadFile(world.LogFolder() + "/PGCL.log");
        EXPECT_EQ(log.find("forged"), std::string::npos) << log;
        // No mention of the manager either, so the launch writes no record at all, not even an
        // escaped one.
        EXPECT_EQ(log.find("Manager"), std::string::npos) << log;
        // The earlier content must stay as the prefix; a run may add lines but may not rewrite
        // them.
        EXPECT_EQ(log.substr(0, before.size()), before);
    }
}

// "/launch" started the manager whatever PLUGROVE_MAX_EXTRACTED_BYTES held, while every other command is
// refused with -34 for a value that is no positive decimal number of bytes.
TEST(CmdLaunchTest, ALimitThatIsNoByteCountRefusesTheLaunchAsEveryCommand)
{
    CmdWorld world;
    world.WriteStandardProducts();
    WriteFile(world.CommonFolder() + "/Korvane/PCD/pcd.xml",
              "<pcd>" + Domain("/korvane/sendrel/plugrove-7.0", {{"Path", MANAGER_APP_FILE}}) + "</pcd>");
    const std::string startsLog = world.LocalFolder() + "/Korvane/Plugrove Manager/starts.log";
    std::size_t starts = 0;
    // The same world serves every value, so the starts log keeps growing and `starts` counts all
    // accepted launches so far.
    for (const std::string value : {"", "1", "0010", "18446744073709551615", "0", "-1", "+5", "1e3", "10KB", " 5",
                                    "18446744073709551616"}) {
        SCOPED_TRACE("\"" + value + "\"");
        world.SetEnv("PLUGROVE_MAX_EXTRACTED_BYTES", value);
        // The listing tells how the core library reads the value; the launch must agree.
        const CmdResult list = world.Run({"/list:Others"});
        // 256 - 34 = 222 is the exit code of status -34; the listing decides which values count as
        // refused.
        const bool refused = list.exitCode == 256 - 34;
        const CmdResult launch = world.Run({"/launch:de_DE"});
        EXPECT_EQ(launch.exitCode, refused ? 256 - 34 : 0);
        EXPECT_EQ(launch.out, "");
        // A refused launch prints the same standard-error text as the refused listing, and an
        // accepted one the same (empty) text.
        EXPECT_EQ(launch.err, list.err);
        if (!refused)
            ++starts;
        // Waits until the cumulative number of starts is reached; a refused value must not add a
        // line.
        EXPECT_EQ(StartArguments(startsLog, starts).size(), starts);
    }
    // Exactly four of the eleven values are accepted.
    EXPECT_EQ(starts, 4u);
}

} // namespace
