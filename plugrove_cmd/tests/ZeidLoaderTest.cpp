/*
 * Tests where ZeidLoader looks for the library, and that it loads a file only when the file and
 * its folder pass the trust check; otherwise isLoaded is false and failure() holds a refusal text.
 * The table-driven test builds each case in its own folder under the temporary root, arranges the
 * file, and then checks isLoaded, the refusal text or the six entry points. A further test checks
 * how links in the folder part are handled and that a relative file name is refused.
 */
#include "SignInTestSupport.h"
#include "TrustedLibraryFile.h"
#include "ZeidLoader.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace signintest;

class ZeidLoaderTest : public TempFolderTest
{
};

TEST_F(ZeidLoaderTest, LibraryPathLiesInTheMakersDesktopComponentsFolder)
{
    // The expected path follows from the PLATFORM_COMMON_FILES value that TempFolderTest sets.
    EXPECT_EQ(ZeidLoader::libraryPath(), CommonFiles() + "/Korvane/Korvane Desktop Common/Zeid/ZeidLib.so");
}

TEST_F(ZeidLoaderTest, LoadsOnlyAFileThatPassesTheTrustCheck)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& folder, const std::string& file)> make;
        const char* refusal; ///< part of the refusal; nullptr when the library loads
        // Set for the chown cases, which need root to hand files to another owner; they are
        // skipped for any other effective user.
        bool needsRoot;
    };
    const Case cases[] = {
        {"trusted file", [](const std::string&, const std::string& f) { CopyFile(ZEID_LIB_FILE, f, 0755); }, nullptr,
         false},
        {"file writable by its group",
         [](const std::string&, const std::string& f) { CopyFile(ZEID_LIB_FILE, f, 0775); }, "can be written by others",
         false},
        {"file writable by everyone",
         [](const std::string&, const std::string& f) { CopyFile(ZEID_LIB_FILE, f, 0757); }, "can be written by others",
         false},
        {"folder writable by everyone",
         [](const std::string& d, const std::string& f) {
             CopyFile(ZEID_LIB_FILE, f, 0755);
             ::chmod(d.c_str(), 0777);
         },
         "can be written by others", false},
        {"sticky folder writable by everyone",
         [](const std::string& d, const std::string& f) {
             // With the sticky bit, 01777, a folder that everyone can write to is accepted, unlike
             // the plain 0777 of the case above.
             CopyFile(ZEID_LIB_FILE, f, 0755);
             ::chmod(d.c_str(), 01777);
         },
         nullptr, false},
        {"link to a trusted file",
         [](const std::string& d, const std::string& f) {
             CopyFile(ZEID_LIB_FILE, d + "/real.so", 0755);
             // A link is refused even when it points to a trusted file; only links in the folder
             // part are followed, as the last test shows.
             ASSERT_EQ(::symlink((d + "/real.so").c_str(), f.c_str()), 0);
         },
         "is a link", false},
        {"missing file", [](const std::string&, const std::string&) {}, "does not exist", false},
        {"folder in place of the file", [](const std::string&, const std::string& f) { MakeFolders(f); },
         "not a regular file", false},
        {"file of another user",
         [](const std::string&, const std::string& f) {
             CopyFile(ZEID_LIB_FILE, f, 0755);
             // The uid and gid 65534 differ from the root user running this case, so the file no
             // longer belongs to the current user.
             ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
         },
         "owned by another user", true},
        {"folder of another user",
         [](const std::string& d, const std::string& f) {
             CopyFile(ZEID_LIB_FILE, f, 0755);
             ASSERT_EQ(::chown(d.c_str(), 65534, 65534), 0);
         },
         "owned by another user", true},
        {"library without the entry points",
         [](const std::string&, const std::string& f) { CopyFile(CAPS_LIB_FILE, f, 0755); }, "lacks an entry point",
         false},
    };
    // Each case that runs gets its own folder (case1, case2, ...), so a mode or owner change in
    // one case cannot affect the next.
    int n = 0;
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        const std::string folder = Root() + "/case" + std::to_string(++n) + "/Zeid";
        const std::string file = folder + "/ZeidLib.so";
        MakeFolders(folder);
        c.make(folder, file);
        const ZeidLoader loader(file);
        // Every case is expected to load exactly when it names no refusal; the failure text goes
        // into the message to help diagnose a mismatch.
        EXPECT_EQ(loader.isLoaded(), c.refusal == nullptr) << c.what << ": " << loader.failure();
        if (c.refusal)
            EXPECT_NE(loader.failure().find(c.refusal), std::string::npos) << c.what << ": " << loader.failure();
        else
            EXPECT_TRUE(loader.createRef && loader.fetchDefaultUserInfoForClientId && loader.fetchAccounts &&
                        loader.fetchAccessToken && loader.releaseData && loader.releaseRef)
                << c.what;
    }
}

TEST_F(ZeidLoaderTest, LinksInTheFolderPartAreResolvedBeforeTheCheck)
{
    MakeFolders(Root() + "/real");
    CopyFile(ZEID_LIB_FILE, Root() + "/real/ZeidLib.so", 0755);
    ASSERT_EQ(::symlink((Root() + "/real").c_str(), (Root() + "/linked").c_str()), 0);
    // The link /linked is resolved before the check, so the library loads through it while /real
    // keeps mode 0755.
    EXPECT_TRUE(ZeidLoader(Root() + "/linked/ZeidLib.so").isLoaded());

    ::chmod((Root() + "/real").c_str(), 0777);
    const ZeidLoader refused(Root() + "/linked/ZeidLib.so");
    EXPECT_FALSE(refused.isLoaded());
    // Once /real is opened to everyone, the refusal names the resolved folder /real, not the
    // /linked path that was given.
    EXPECT_NE(refused.failure().find("/real\" can be written by others"), std::string::npos) << refused.failure();

    std::string refusal;
    // A bare file name, with no absolute path, is refused with -1 before any file is looked at.
    EXPECT_EQ(TrustedLibraryFile::open("ZeidLib.so", refusal), -1);
    EXPECT_NE(refusal.find("not an absolute file path"), std::string::npos);
}

} // namespace
