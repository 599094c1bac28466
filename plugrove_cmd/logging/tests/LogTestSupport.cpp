/*
 * Helpers shared by the logging tests: a test-set clock handed to ulmo, small file utilities,
 * splitters for the record layout, and the LogFolderTest fixture. SetUp makes the private tmp and
 * log folders, then points $TMPDIR at the tmp folder and TZ at UTC. TearDown puts back the system
 * clock and the earlier environment. MakeTarget makes the new target the default before calling
 * the static setters, since SetLogFile fails when no default target is set.
 */
#include "LogTestSupport.h"

#include "ulmo/LogClock.h"
#include "ulmo/LogTargetRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace logtest {
namespace {

// The time FixedNow reports, in milliseconds; a single value is shared by all tests.
std::int64_t gFixedTime = 0;
std::int64_t FixedNow() { return gFixedTime; }

} // namespace

void UseFixedClock(std::int64_t timeMs)
{
    gFixedTime = timeMs;
    // The function is installed again on each call; a later call only moves the time.
    ulmo::SetNowFunction(&FixedNow);
}

void UseSystemClock()
{
    // Clears the fixed clock so records use the system time again.
    ulmo::SetNowFunction(nullptr);
}

std::string ReadFile(const std::string& path)
{
    // A missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void MakeFileOfSize(const std::string& path, std::int64_t size)
{
    // Opening for append creates the file without emptying it; truncate then grows it sparsely or
    // cuts it to the size.
    std::ofstream(path, std::ios::binary | std::ios::app).close();
    ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0);
}

std::int64_t FileSize(const std::string& path)
{
    struct stat st{};
    // stat follows links and gives -1 when nothing is there.
    return ::stat(path.c_str(), &st) == 0 ? std::int64_t(st.st_size) : -1;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    // Uses lstat, so a link whose target is missing still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so lists can be compared directly with sorted expectations.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Records(const std::string& fileContent)
{
    std::string text = fileContent;
    // Only a UTF-8 mark is removed; UTF-16 content is not split by this function.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::vector<std::string> records;
    std::size_t start = 0;
    // "A\r\nB\r\n" gives {"A", "B"}, because a final CR LF leaves no empty record.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        records.push_back(text.substr(start, end - start));
    if (start != text.size())
        records.push_back(text.substr(start)); // an unterminated tail shows up as a broken record
    return records;
}

std::vector<std::string> Fields(const std::string& record)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = record.find(" | ", start)) != std::string::npos; start = end + 3)
        fields.push_back(record.substr(start, end - start));
    // The text after the last separator is pushed in every case, so "a |  | b" gives {"a", "",
    // "b"} and a ten-field record holds nine separators.
    fields.push_back(record.substr(start));
    return fields;
}

void LogFolderTest::SetUp()
{
    // The folders must not exist yet, since each test gets its own root.
    ASSERT_EQ(::mkdir(TempDir().c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(LogFolder().c_str(), 0700), 0);
    fTmpDir = std::make_unique<testkit::ScopedEnv>("TMPDIR", TempDir());
    fTimeZone = std::make_unique<testkit::ScopedEnv>("TZ", "UTC");
    ::tzset();
    // Each test starts on the system clock.
    UseSystemClock();
}

void LogFolderTest::TearDown()
{
    // The clock is reset before the environment is restored.
    UseSystemClock();
    fTmpDir.reset();
    fTimeZone.reset();
    ::tzset();
}

std::unique_ptr<ulmo::LogTargetDefault> LogFolderTest::MakeTarget(const char* name, std::int32_t level,
                                                                  std::int32_t encoding)
{
    auto target = std::make_unique<ulmo::LogTargetDefault>(name);
    ulmo::SetDefaultTarget(target.get());
    // The default target is set first, since SetLogFile fails without one.
    ulmo::LogTargetDefault::SetEncoding(encoding);
    const std::string folder8 = LogFolder();
    const std::u16string folder(folder8.begin(), folder8.end());
    ulmo::LogTargetDefault::SetLogFile(u"PGCL.log", folder.c_str());
    target->SetLevel(level);
    ulmo::LogTargetRegistry::Instance().Register();
    return target;
}

} // namespace logtest
