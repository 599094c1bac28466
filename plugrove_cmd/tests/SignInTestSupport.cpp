/*
 * Helpers for the sign-in tests: whole-file reads and writes, folder creation and file copies that
 * set fixed permission modes, line splitting and SHA-256 hex digests. TempFolderTest builds three
 * folders under a per-test temporary root in SetUp and points the PLATFORM_* variables at them,
 * holding the ScopedEnv objects until TearDown.
 */
#include "SignInTestSupport.h"

#include <Poco/DigestEngine.h>
#include <Poco/SHA2Engine.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace signintest {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // Streaming rdbuf copies the whole file; if the file cannot be opened, nothing is inserted and
    // the result is an empty string, not an error.
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // ASSERT_TRUE only returns from this void helper, so a failed write marks the test failed but
    // the caller keeps running.
    ASSERT_TRUE(out.good()) << path;
}

void MakeFolders(const std::string& path)
{
    // Each folder made here gets 0755 whatever the umask, so that the sign-in library's trust check holds.
    std::filesystem::path partial;
    // Iterating a path yields its components, so partial grows one level at a time: /tmp/x/y gives
    // /, /tmp, /tmp/x, /tmp/x/y.
    for (const auto& part : std::filesystem::path(path)) {
        partial /= part;
        // Folders that already exist keep their mode; only newly made ones get 0755.
        if (!std::filesystem::exists(partial)) {
            ASSERT_TRUE(std::filesystem::create_directory(partial)) << partial;
            ::chmod(partial.c_str(), 0755);
        }
    }
}

void CopyFile(const std::string& from, const std::string& to, unsigned mode)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(::chmod(to.c_str(), mode_t(mode)), 0) << to;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Sha256Hex(const std::string& text)
{
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

void TempFolderTest::SetUp()
{
    MakeFolders(CommonAppData());
    MakeFolders(LocalAppData());
    MakeFolders(CommonFiles());
    // Each variable stays set for as long as its ScopedEnv lives in fEnv, which is until TearDown.
    fEnv.push_back(std::make_unique<testkit::ScopedEnv>("PLATFORM_COMMON_APPDATA", CommonAppData()));
    fEnv.push_back(std::make_unique<testkit::ScopedEnv>("PLATFORM_LOCAL_APPDATA", LocalAppData()));
    fEnv.push_back(std::make_unique<testkit::ScopedEnv>("PLATFORM_COMMON_FILES", CommonFiles()));
}

void TempFolderTest::TearDown()
{
    // Destroying the ScopedEnv objects here ends their settings when the test ends.
    fEnv.clear();
}

} // namespace signintest
