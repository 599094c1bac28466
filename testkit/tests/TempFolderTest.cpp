/*
 * Checks the test helpers: a TempFolder is made as a "kit-" prefixed folder under TMPDIR and
 * removed with everything in it when it leaves scope, even where a test took away its permissions.
 * ScopedEnv must put back a variable's earlier value or unset state when scopes nest.
 * ScopedWorkingFolder must go back to the earlier working folder when the scope ends by an
 * exception. Each test makes its own "outer" TempFolder, so any TMPDIR it sets points into a
 * folder that is removed after the test.
 */
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// lstat never follows a symlink, so a link counts as existing even when its target does not.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(TempFolder, IsMadeUnderTmpdirAndRemovedWithItsContent)
{
    const testkit::TempFolder outer("outer");
    std::string inner;
    {
        const testkit::ScopedEnv tmpdir("TMPDIR", outer.Path());
        const testkit::TempFolder folder("kit");
        inner = folder.Path();
        EXPECT_EQ(fs::path(inner).parent_path(), fs::path(outer.Path()));
        // rfind starting at 0 can only match at the start, so a result of 0 means the name begins
        // with "kit-".
        EXPECT_EQ(fs::path(inner).filename().string().rfind("kit-", 0), 0u);
        fs::create_directories(folder.File("a/b"));
        std::ofstream(folder.File("a/b/file")) << "x";
        fs::create_symlink(outer.Path(), folder.File("a/link")); // not followed on removal
        // Only "a" is expected, so Names lists direct entries and not a/b or a/link below it.
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"a"}));
        EXPECT_EQ(testkit::FileBytes(folder.File("a/b/file")), "x");
    }
    EXPECT_FALSE(Exists(inner));
    // If removal had followed a/link, outer would have gone too, so this check catches that.
    EXPECT_TRUE(Exists(outer.Path()));
}

TEST(TempFolder, ThrowsWhenTheTemporaryFolderCannotHoldIt)
{
    const testkit::TempFolder outer("outer");
    const testkit::ScopedEnv tmpdir("TMPDIR", outer.File("missing"));
    EXPECT_THROW(testkit::TempFolder("kit"), std::runtime_error);
    // The failed constructor must leave nothing behind.
    EXPECT_TRUE(outer.Names().empty());
}

// Folders a test leaves without write, read or search permission go too, also for a user who is not root
// (root is refused nothing by modes, so the removal runs as another user then).
TEST(TempFolder, RemovesFoldersLeftWithoutPermissions)
{
    const testkit::TempFolder outer("outer");
    ::chmod(outer.Path().c_str(), 0777);
    // The pipe carries one status byte: 'y' removed, 'n' still present, 'e' exception, 'x' user
    // not switched. '?' in the parent means nothing was read.
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char status = 'x';
        // Groups and gid are dropped before setuid, because once root is given up setgid would be
        // refused.
        if (::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            ::setenv("TMPDIR", outer.Path().c_str(), 1);
            try {
                std::string path;
                {
                    const testkit::TempFolder folder("kit");
                    path = folder.Path();
                    for (const char* sub : {"readonly/inner", "closed/inner", "unsearchable/inner"})
                        fs::create_directories(folder.File(sub));
                    std::ofstream(folder.File("readonly/inner/file")) << "x";
                    ::chmod(folder.File("readonly/inner").c_str(), 0555);
                    ::chmod(folder.File("readonly").c_str(), 0555);
                    ::chmod(folder.File("closed").c_str(), 0);
                    ::chmod(folder.File("unsearchable").c_str(), 0666);
                    ::chmod(path.c_str(), 0500);
                }
                status = Exists(path) ? 'n' : 'y';
            } catch (...) {
                status = 'e';
            }
        }
        (void)!::write(result[1], &status, 1);
        ::_exit(0);
    }
    ::close(result[1]);
    char status = '?';
    EXPECT_EQ(::read(result[0], &status, 1), 1);
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(status, 'y');
    EXPECT_TRUE(outer.Names().empty());
}

TEST(ScopedEnv, PutsBackWhatWasThere)
{
    const char* const kName = "PAGEMONT_TESTKIT_VARIABLE";
    struct Case
    {
        const char* before; // null: unset
        const char* during;
    };
    // Each side covers being unset, set to an empty string and holding a value.
    const Case cases[] = {{nullptr, "v"}, {nullptr, nullptr}, {"old", "v"}, {"old", nullptr}, {"", "v"}, {"old", ""}};
    for (const Case& c : cases) {
        const testkit::ScopedEnv outer(kName, c.before);
        {
            const testkit::ScopedEnv inner(kName, c.during);
            const char* now = std::getenv(kName);
            EXPECT_EQ(now ? std::string(now) : "<unset>", c.during ? c.during : "<unset>");
        }
        const char* after = std::getenv(kName);
        EXPECT_EQ(after ? std::string(after) : "<unset>", c.before ? c.before : "<unset>");
    }
    // Each outer ScopedEnv restored the state from before the loop, which is expected to be unset.
    EXPECT_EQ(std::getenv(kName), nullptr);
}

TEST(ScopedWorkingFolder, GoesBackAlsoWhenTheScopeIsLeftByAnException)
{
    const std::string before = fs::current_path().string();
    const testkit::TempFolder folder("kit");
    try {
        const testkit::ScopedWorkingFolder working(folder.Path());
        // current_path resolves symlinks, so the folder is compared in its canonical form.
        EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path()));
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fs::current_path().string(), before);
    EXPECT_THROW(testkit::ScopedWorkingFolder(folder.File("missing")), std::runtime_error);
    // The failed constructor must not change the working folder.
    EXPECT_EQ(fs::current_path().string(), before);
}

} // namespace
