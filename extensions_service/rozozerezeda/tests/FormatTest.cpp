// The formatting language and the standard log.
#include <gmock/gmock.h>

#include "TestSupport.h"

using namespace roztest;

namespace {

// Formats through AutoFormat and converts the result to std::string, so each directive check fits
// on one line.
template <class... A> std::string F(const char* format, const A&... a) { return Text(AutoFormat(format, a...)); }

TEST_F(PoolTest, Directives)
{
    // A bare "\n" in the format is written as CRLF.
    EXPECT_EQ(F("a\nb"), "a\r\nb");
    EXPECT_EQ(F("100%%"), "100%");
    EXPECT_EQ(F("[%5s]", "ab"), "[   ab]");
    EXPECT_EQ(F("[%-5s]", "ab"), "[ab   ]");
    EXPECT_EQ(F("[%.1s]", "ab"), "[a]");
    EXPECT_EQ(F("[%40s]", "x"), "[" + std::string(39, ' ') + "x]");
    // "%S" takes UTF-16 text, and its precision counts UTF-16 units.
    EXPECT_EQ(F("%S|%.2S", u"wide", u"wide"), "wide|wi");
    // Every pointer-taking directive prints "(null)" for a null argument instead of raising.
    EXPECT_EQ(F("%s %S %@ %& %p", nullptr, nullptr, nullptr, nullptr, nullptr), "(null) (null) (null) (null) (null)");
    EXPECT_EQ(F("%@", data::MakeInt(5)), "5");
    // "%&" prints the argument's class name, while "%@" prints its description.
    EXPECT_EQ(F("%&", data::MakeInt(5)), "rozozerezeda::data::Int");
    EXPECT_EQ(F("%&", data::MakeLiteral("x")), "rozozerezeda::impl::VCLiteral");
    EXPECT_EQ(F("%d|%5d|%-4d|%05d|%+d", 42, 42, 42, 42, 42), "42|   42|42  |00042|+42");
    EXPECT_EQ(F("%x %X %#x %o %u", 255, 255, 255, 8, -1), "ff FF 0xff 10 4294967295");
    // 2^32 | 7 has 7 in its low 32 bits, so "%d" prints 7.
    EXPECT_EQ(F("%d", int64_t{1} << 32 | 7), "7");              // "%d" takes 32 bits
    EXPECT_EQ(F("%lld %llu", -(int64_t{1} << 40), ~uint64_t{0}), "-1099511627776 18446744073709551615");
    EXPECT_EQ(F("%lld", -5), "-5");                              // a narrower argument is widened
    // "%hd" keeps 16 bits, so 65537 (0x10001) prints 1. "%hhu" keeps 8 bits, so 258 (0x102) prints
    // 2.
    EXPECT_EQ(F("%hd %hhu", 65537, 258), "1 2");
    // "%c" keeps the low byte, so 0x16B prints 'k' (0x6B). "%C" takes a UTF-16 unit and is written
    // out as UTF-8.
    EXPECT_EQ(F("%c%c%C", 'o', 0x16B, 0x20AC), "ok\xE2\x82\xAC");
    EXPECT_EQ(F("%f %.2f %e %g", 1.5, 2.0, 100.0, 0.5), "1.500000 2.00 1.000000e+02 0.5");
    // An integer argument to "%f" is converted to floating point rather than rejected.
    EXPECT_EQ(F("%.1f", 3), "3.0");
    int local = 0;
    EXPECT_EQ(F("%#p", &local).rfind("0x", 0), 0u);
    EXPECT_EQ(F("%n", &local), F("%p", &local)); // "%n" prints the address and never writes
    EXPECT_EQ(local, 0);
    // A '%' with nothing after it at the end of the format is dropped.
    EXPECT_EQ(F("end %"), "end ");
}

TEST_F(PoolTest, DirectiveErrors)
{
    // An unknown conversion, a flag run longer than the directive limit, an oversized width, a
    // directive cut off at the end, and a length modifier with no conversion are all rejected as
    // invalid specs.
    const char* const invalid[] = {"%q", "%-+ #-+ #-+ #-+ d", "%123456789012345d", "%5", "%L"};
    // A width or precision taken from the argument list is refused with its own message rather
    // than the generic invalid-spec one.
    EXPECT_EQ(Raised([] { AutoFormat("%*d", 1); }), "rozozerezeda::base::VCIllegalArgument: '*' not supported as field width");
    EXPECT_EQ(Raised([] { AutoFormat("%.*d", 1); }),
              "rozozerezeda::base::VCIllegalArgument: '*' not supported as field precision");
    for (const char* format : invalid) {
        EXPECT_EQ(Raised([&] { AutoFormat(format, 1); }), "rozozerezeda::base::VCIllegalArgument: Invalid format spec")
            << format;
    }
    EXPECT_EQ(F("%lld%", 1), "1"); // a lone "%" at the end appends nothing
    // 15 characters is the longest directive.
    EXPECT_EQ(F("%-+ #-+ #-+ #d", 1), "+1");
    EXPECT_EQ(Raised([] { AutoFormat(nullptr); }), "rozozerezeda::base::VCNullPtr: ");
    // Arguments are checked against their directives. A missing argument and a wrong kind, such as
    // text for "%d", an integer for "%s" or a non-object pointer for "%@", raise IllegalArgument.
    EXPECT_EQ(Raised([] { AutoFormat("%d %d", 1); }), "rozozerezeda::base::VCIllegalArgument: Missing format argument");
    EXPECT_EQ(Raised([] { AutoFormat("%d", "text"); }), "rozozerezeda::base::VCIllegalArgument: Invalid format argument");
    EXPECT_EQ(Raised([] { AutoFormat("%s", 5); }), "rozozerezeda::base::VCIllegalArgument: Invalid format argument");
    EXPECT_EQ(Raised([] { AutoFormat("%@", "text"); }), "rozozerezeda::base::VCIllegalArgument: Invalid format argument");
    int x = 0;
    EXPECT_EQ(Raised([&] { AutoFormat("%@", &x); }), "rozozerezeda::base::VCIllegalArgument: Invalid format argument");
    // A width of 99999 is rejected even though the 40-column width above is accepted.
    EXPECT_EQ(Raised([] { AutoFormat("%99999d", 1); }), "rozozerezeda::base::VCIllegalArgument: Invalid format spec");
}

TEST_F(PoolTest, FormatIntoUTF8AndUTF16Builders)
{
    // A fixed 1023-byte UTF-8 builder receives the appended text. A UTF-16 string through "%@" and
    // UTF-8 bytes through "%s" come out as the same bytes, followed by CRLF.
    impl::UTF8BuilderT<1023> line;
    AppendFormat(line, "%@ %s\n", data::AutoString(u"\u00E9", 1), "\xC3\xA9");
    EXPECT_EQ(std::string(line.Bytes(), static_cast<std::size_t>(line.Length())), "\xC3\xA9 \xC3\xA9\r\n");
    // A UTF-16 builder widens each byte of "%s" to the unit of the same value.
    EXPECT_EQ(F("%s", "\xE9"), "\xC3\xA9");
    // A long text moves to a heap block and is handed over in place.
    const std::string big(5000, 'q');
    EXPECT_EQ(F("%s!", big.c_str()), big + "!");
}

TEST_F(PoolTest, StandardLogLineFormat)
{
    // The capture channel records the written text and counts flushes.
    auto* channel = AutoRelease(new CaptureChannel());
    Ref<util::StdStreamLog> log(new util::StdStreamLog(channel, util::kLevelInfo));
    // A debug message is dropped by a log set to info level, so nothing reaches the channel.
    util::LogTo(log.Get(), util::kLevelDebug, "hidden");
    EXPECT_EQ(channel->text, "");
    util::LogTo(log.Get(), util::kLevelError, "value %@ in \"%s\"", data::MakeInt(7), "here");
    // Each line is a date and a time with milliseconds, then " : ", the level name, the message
    // and CRLF.
    EXPECT_THAT(channel->text,
                ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} : "
                                        "ERROR value 7 in \"here\"\r\n"));
    // Each written line is flushed once.
    EXPECT_EQ(channel->flushes, 1);
    channel->text.clear();
    log->LogObject(util::kLevelInfo, data::MakeLiteral("object"));
    // The timestamp prefix is 26 characters, 23 for date and time plus " : ". The level name is
    // padded to five characters, which gives two spaces after INFO.
    EXPECT_EQ(channel->text.substr(26), "INFO  object\r\n");
    // At kLevelOff even fatal messages are dropped, so the channel still holds only the earlier
    // line.
    log->SetLevel(util::kLevelOff);
    util::LogTo(log.Get(), util::kLevelFatal, "not even fatal");
    EXPECT_EQ(channel->text.substr(26), "INFO  object\r\n");

    // Level -1 is named OFF and level 6 ALL, and anything past the table gives an empty name.
    EXPECT_STREQ(util::LevelName(-1), "OFF");
    EXPECT_STREQ(util::LevelName(6), "ALL");
    EXPECT_STREQ(util::LevelName(7), "");
}

TEST_F(PoolTest, StandardLogWritesToStandardErrorAtInfo)
{
    util::StdStreamLog* log = util::StandardLog();
    EXPECT_EQ(log->Level(), util::kLevelInfo);
    // A log's description shows its class, its address and its current level.
    const std::string description = F("%@", log);
    EXPECT_EQ(description.rfind("<rozozerezeda::util::StdStreamLog 0x", 0), 0u) << description;
    EXPECT_EQ(description.substr(description.size() - 18), "> { level = INFO }");
    testing::internal::CaptureStderr();
    util::LogAt(util::kLevelDebug, "quiet");
    util::LogInfo("loud %d", 1);
    const std::string out = testing::internal::GetCapturedStderr();
    // Only the info line arrives: a 26-character prefix plus the 14 characters of "INFO  loud
    // 1\r\n".
    EXPECT_EQ(out.size(), 26u + 14u) << out;
    EXPECT_EQ(out.substr(26), "INFO  loud 1\r\n");
}

TEST_F(PoolTest, DescribeForLogEscapesAndCuts)
{
    // CR, LF, tab, backslash, DEL, U+0085 and U+2028 are escaped so that one entry cannot break or
    // fake log lines. The é passes through unchanged.
    data::IVCString* forged = data::AutoStringUTF8("a\r\nb\tc\\d\x7f\u0085\u2028\u00e9");
    EXPECT_EQ(Text(util::DescribeForLog(forged)), "a\\r\\nb\\tc\\\\d\\u007F\\u0085\\u2028\u00e9");
    EXPECT_EQ(Text(util::DescribeForLog(nullptr)), "(null)");
    // The default limit is 1024 characters. Text of that length is kept whole, while longer text
    // is cut there and marked "...[cut]".
    EXPECT_EQ(Text(util::DescribeForLog(data::AutoStringUTF8(std::string(1024, 'x')))), std::string(1024, 'x'));
    EXPECT_EQ(Text(util::DescribeForLog(data::AutoStringUTF8(std::string(5000000, 'x')))),
              std::string(1024, 'x') + "...[cut]");
    // With a limit of 4, the two-character escape for the newline would cross the limit, so the
    // cut falls before it.
    EXPECT_EQ(Text(util::DescribeForLog(data::AutoStringUTF8("abc\n"), 4)), "abc...[cut]"); // no half escape
    // A long list stops being described at the limit.
    Ref<data::MutableList> list(new data::MutableList(0));
    for (int i = 0; i < 100000; ++i)
        list->Add(data::MakeInt(7));
    const std::string text = Text(util::DescribeForLog(list.Get(), 120));
    // The list description stops at the 120-character limit, and the 8 characters of "...[cut]"
    // are added. Its own line breaks are escaped, as the missing '\n' and the "\\r\\n\\t" text
    // show.
    EXPECT_EQ(text.size(), 120u + 8u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_NE(text.find("{ count = 100000, values = (\\r\\n\\t0 : 7"), std::string::npos) << text;
}

} // namespace
