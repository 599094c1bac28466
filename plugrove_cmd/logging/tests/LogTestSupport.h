#pragma once
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "ulmo/LogTargetDefault.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace logtest {

/// 2026-03-05 09:07:03.007 UTC.
constexpr std::int64_t kFixedTimeMs = 1772701623007LL;

/// The clock the tests set: every record sees FixedNow() while it is installed.
void UseFixedClock(std::int64_t timeMs);
void UseSystemClock();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
/// Creates path with the given size (sparse) or resizes it.
void MakeFileOfSize(const std::string& path, std::int64_t size);
std::int64_t FileSize(const std::string& path);
bool FileExists(const std::string& path);
/// The names in a folder, sorted, without "." and "..".
std::vector<std::string> ListFolder(const std::string& folder);

/// The records of a UTF-8 log: the content after an optional byte-order mark, split at CR LF.
std::vector<std::string> Records(const std::string& fileContent);
/// The fields of a record, split at " | ".
std::vector<std::string> Fields(const std::string& record);

/// A private temporary folder for each test: $TMPDIR points to <root>/tmp, logs go to <root>/log,
/// local time is UTC, and the clock is the system's until a test fixes it.
class LogFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A target named name, writing PGCL.log in LogFolder() with the given encoding, threshold level,
    /// made the default target and registered.
    std::unique_ptr<ulmo::LogTargetDefault> MakeTarget(const char* name, std::int32_t level,
                                                       std::int32_t encoding = 0);

    std::string Root() const { return fRoot; }
    std::string TempDir() const { return fRoot + "/tmp"; }
    std::string LogFolder() const { return fRoot + "/log"; }
    std::string LogPath() const { return LogFolder() + "/PGCL.log"; }
    void Touch(const std::string& path) { WriteFile(path, ""); }

private:
    testkit::TempFolder fFolder{"pgcl_logging"};
    std::string fRoot = fFolder.Path();
    std::unique_ptr<testkit::ScopedEnv> fTmpDir;
    std::unique_ptr<testkit::ScopedEnv> fTimeZone;
};

} // namespace logtest
