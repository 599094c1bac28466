/*
 * Tests of the ulmo::Logger entry points. Each test opens a file target for one logger name at
 * trace level and writes through the logger. It then reads the log back, splits it into records
 * and fields, and checks the level, the context fields and the text.
 */
#include "LogTestSupport.h"

#include "ulmo/LogLevel.h"
#include "ulmo/Logger.h"

namespace {

using namespace logtest;

class LoggerTest : public LogFolderTest
{
};

TEST_F(LoggerTest, ForFormsPutTheirTextInContext4AndNeedTheirArguments)
{
    auto target = MakeTarget("For", ulmo::kLevelTrace);
    ulmo::Logger logger("For");
    logger.SetContext2("caller");
    logger.TraceFor("area", "t%d", 1);
    logger.InfoFor(u"w\u00e4", u"%s", u"wide");
    logger.WarnFor("area", "d1", "w");
    // This call and the next two each pass a null argument and none of them is written, which is
    // why exactly three records are expected.
    logger.ErrorFor(u"area", nullptr, u"dropped: no detail");
    logger.FatalFor(nullptr, "d1", "dropped: no text");
    logger.DebugFor("area", nullptr);

    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 3u);
    const std::vector<std::vector<std::string>> expected = {
        {"[TRACE]", "", "caller", "", "area", "", "", "t1"},
        {"[INFO]", "", "caller", "", "w\xC3\xA4", "", "", "wide"},
        {"[WARN]", "", "caller", "", "area", "d1", "", "w"},
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto f = Fields(records[i]);
        ASSERT_EQ(f.size(), 10u);
        // The thread ID is erased before the time, so its index 8 is still counted in the
        // unchanged record.
        f.erase(f.begin() + 8); // thread ID
        f.erase(f.begin());     // time
        EXPECT_EQ(f, expected[i]) << records[i];
    }
}

TEST_F(LoggerTest, EachEntryPointWritesAtItsLevel)
{
    auto target = MakeTarget("Levels", ulmo::kLevelTrace);
    ulmo::Logger logger("Levels");
    logger.Trace("a");
    logger.Debug(u"b");
    logger.Info("c");
    logger.Warn(u"", u"d");
    logger.Error(nullptr, "e");
    logger.Fatal(u"x", u"f");
    logger.Log(ulmo::kLevelNone, u"", nullptr, u"g");
    // A logger whose name has no target writes nothing. The seven records therefore come from the
    // seven calls above, with the texts "a" to "g" in field 9.
    ulmo::Logger("Nobody").Fatal("", "a logger without targets writes nowhere");

    const auto records = Records(ReadFile(LogPath()));
    ASSERT_EQ(records.size(), 7u);
    const char* names[] = {"[TRACE]", "[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[FATAL]", "[NONE]"};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(Fields(records[i])[1], names[i]);
        EXPECT_EQ(Fields(records[i])[9], std::string(1, char('a' + i)));
    }
}

} // namespace
