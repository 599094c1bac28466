// The library's calling rules that the command line never breaks: size queries, handles, contexts, order.
#include "PlugroveCoreLib.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary tree that holds both the per-user and the all-users data
// folders. It also gets a product list naming a single product, P1.
class CoreLibApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The all-users Products.json defines the products that packages may name; every manifest
        // made below lists P1, whose display name the listing test looks up.
        fs::create_directories(root + "/common/Korvane/Plugrove Nb");
        std::ofstream(root + "/common/Korvane/Plugrove Nb/Products.json")
            << R"JSON({"products":[{"name":"P1","displayName":"Product (ver 1)","family":"Product"}]})JSON";
        std::memset(context, 0, sizeof context);
    }

    // Ends any session a test opened, so the next test starts uninitialized; Terminate also
    // succeeds when no session exists.
    void TearDown() override { PlugroveTerminate(); }

    // Writes <root>/<name>.vxq, a ZIP holding only manifest.json with id com.<name>, name <name>,
    // version 1.0 and product P1. For example, "alpha" gives id com.alpha, which the store test
    // later finds as the folder extensions/com.alpha.
    std::string MakePackage(const std::string& name)
    {
        const std::string path = root + "/" + name + ".vxq";
        std::ofstream out(path, std::ios::binary);
        Poco::Zip::Compress compress(out, true);
        std::istringstream manifest("{\"id\":\"com." + name + "\",\"name\":\"" + name +
                                    "\",\"version\":\"1.0\",\"products\":[\"P1\"]}");
        compress.addFile(manifest, Poco::DateTime(), Poco::Path("manifest.json"));
        compress.close();
        return path;
    }

    // Order matters: root is initialized from folder and the environment values from root, so
    // these members must stay declared in this order.
    const testkit::TempFolder folder{"corelib"};
    const std::string root = folder.Path();
    // Points the library's per-user and all-users data folders into the temporary tree, so
    // installs, the registry and the lock file land there.
    const testkit::ScopedEnv local{"PLATFORM_LOCAL_APPDATA", root + "/local"};
    const testkit::ScopedEnv common{"PLATFORM_COMMON_APPDATA", root + "/common"};
    // One block holds the session's sub-contexts, and each operation must be given the one at its
    // own offset: install, enable, disable or remove.
    unsigned char context[kPlugroveContextSize];
};

TEST_F(CoreLibApiTest, RecordLayoutsAreFixed)
{
    // Pins the size and field offsets of the exported records, so callers built against this
    // layout keep reading the right bytes.
    EXPECT_EQ(sizeof(PlugroveExtensionMetadata), 8892u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, name), 4u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, version), 516u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, enabled), 1828u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, id), 8380u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, storeName), 8636u);
    EXPECT_EQ(sizeof(PlugroveUpdateInfo), 6472u);
    EXPECT_EQ(offsetof(PlugroveUpdateInfo, name), 8u);
    EXPECT_EQ(offsetof(PlugroveUpdateInfo, version), 264u);
}

TEST_F(CoreLibApiTest, CallsBeforeInitAndWithForeignContextsAreRefused)
{
    std::uint32_t count = 0;
    // Before PlugroveInit a query is refused with not-initialized, while Terminate without a
    // session still reports success, and a second Init is refused.
    EXPECT_EQ(PlugroveGetCountOfProduct(&count), kPlugroveNotInitialized);
    EXPECT_EQ(PlugroveTerminate(), kPlugroveOk);
    ASSERT_EQ(PlugroveInit("en_US", "Nb", "Test", "1.0", context), kPlugroveOk);
    EXPECT_EQ(PlugroveInit("en_US", "Nb", "Test", "1.0", context), kPlugroveAlreadyInitialized);
    std::int32_t handle = -1;
    const std::string path = MakePackage("alpha");
    // The enable sub-context passed to install is refused even though it lies inside a valid
    // session block; only the install offset is accepted.
    EXPECT_EQ(PlugroveInstallExtension(path.c_str(), context + kPlugroveEnableContext, &handle),
              kPlugroveInvalidContext);
    ASSERT_EQ(PlugroveInstallExtension(path.c_str(), context + kPlugroveInstallContext, &handle), kPlugroveOk);
    EXPECT_EQ(PlugroveDisableExtension(handle, context + kPlugroveEnableContext), kPlugroveInvalidContext);
    EXPECT_EQ(PlugroveDisableExtension(handle, context + kPlugroveDisableContext), kPlugroveOk);
    // A null output is rejected first. With a real record, the update lookup and the wait both
    // report that no update check has run in this session.
    EXPECT_EQ(PlugroveGetUpdateInfoByExtId(handle, nullptr), kPlugroveInvalidArgument);
    PlugroveUpdateInfo info;
    EXPECT_EQ(PlugroveGetUpdateInfoByExtId(handle, &info), kPlugroveUpdateCheckNotRun);
    EXPECT_EQ(PlugroveWaitUpdateComplete(), kPlugroveUpdateCheckNotRun);
}

TEST_F(CoreLibApiTest, TextsAreFetchedBySizeQueryThenFill)
{
    ASSERT_EQ(PlugroveInit("", "Nb", "Test", "1.0", context), kPlugroveOk);
    std::int32_t handle = -1;
    ASSERT_EQ(PlugroveInstallExtension(MakePackage("beta").c_str(), context + kPlugroveInstallContext, &handle),
              kPlugroveOk);
    std::uint32_t size = 0;
    // A null buffer of size 0 asks only for the size, which counts the terminator. "beta" needs 5
    // bytes, so the 4-byte buffer is refused and the 5-byte one is filled.
    ASSERT_EQ(PlugroveGetExtensionName(handle, 0, nullptr, &size), kPlugroveOk);
    EXPECT_EQ(size, 5u);
    char small[4] = {};
    EXPECT_EQ(PlugroveGetExtensionName(handle, sizeof small, small, &size), kPlugroveBufferTooSmall);
    char buffer[5];
    ASSERT_EQ(PlugroveGetExtensionName(handle, sizeof buffer, buffer, &size), kPlugroveOk);
    EXPECT_STREQ(buffer, "beta");
    // Handles are never 0, so a zero-filled handle array entry is no extension.
    EXPECT_EQ(PlugroveGetExtensionName(0, 0, nullptr, &size), kPlugroveInvalidHandle);
    // A value next to a valid handle is not accepted as a handle either.
    EXPECT_EQ(PlugroveGetExtensionName(handle + 1, 0, nullptr, &size), kPlugroveInvalidHandle);

    // A handle whose extension was removed no longer resolves.
    ASSERT_EQ(PlugroveRemoveExtension(handle, context + kPlugroveRemoveContext), kPlugroveOk);
    // The removed extension's handle is rejected with not-found rather than invalid-handle.
    EXPECT_EQ(PlugroveGetExtensionName(handle, 0, nullptr, &size), kPlugroveExtensionNotFound);
}

// The registry is kept between calls while the file is unchanged; an edit in place is seen at once.
TEST_F(CoreLibApiTest, RegistryEditedBetweenCallsIsReadAgain)
{
    ASSERT_EQ(PlugroveInit("", "Nb", "Test", "1.0", context), kPlugroveOk);
    std::int32_t handle = -1;
    ASSERT_EQ(PlugroveInstallExtension(MakePackage("alpha").c_str(), context + kPlugroveInstallContext, &handle),
              kPlugroveOk);
    char name[16] = {};
    std::uint32_t size = 0;
    ASSERT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveOk);
    EXPECT_STREQ(name, "alpha");

    // The per-user registry file, edited directly below as another writer would.
    const std::string registry = root + "/local/Korvane/Plugrove Nb/Extensions/registry.json";
    std::string text;
    {
        std::ifstream in(registry, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::size_t at = text.find("\"name\": \"alpha\"");
    ASSERT_NE(at, std::string::npos) << text;
    // The 15-character pair is swapped for one of the same length, so the file keeps its size. A
    // check of size alone would miss the edit, yet the next call returns the new name.
    text.replace(at, 15, "\"name\": \"omega\""); // same size, same file
    std::ofstream(registry, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveOk);
    EXPECT_STREQ(name, "omega");
    std::int32_t byName = -1;
    // The handle follows the entry rather than its name: a look-up by the new name returns the
    // same handle.
    EXPECT_EQ(PlugroveGetExtensionHandleByName("omega", &byName), kPlugroveOk);
    EXPECT_EQ(byName, handle);

    // An id containing ".." makes the whole registry count as damaged, and the call reports that
    // instead of a cached name.
    std::ofstream(registry, std::ios::binary | std::ios::trunc) << "{\"extensions\":[{\"id\":\"../x\"}]}";
    EXPECT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveRegistryDamaged);
}

// Another process removed an extension between the count and the reads of a listing: the listing failed
// half way, with -15 for the zero-filled handle that the shorter list left, or -14 for the removed one.
TEST_F(CoreLibApiTest, AListingReadsTheStateOfItsFirstCount)
{
    ASSERT_EQ(PlugroveInit("", "Nb", "Test", "1.0", context), kPlugroveOk);
    for (const char* name : {"alpha", "beta", "gamma"}) {
        std::int32_t handle = -1;
        ASSERT_EQ(PlugroveInstallExtension(MakePackage(name).c_str(), context + kPlugroveInstallContext, &handle),
                  kPlugroveOk);
    }
    // The other process: a child with its own session removes "beta" through the library.
    auto removeInAnotherProcess = [&](const char* name) {
        // The forked child inherits this process's library state, so it terminates that copy
        // first. It then opens its own session with a separate context before removing the
        // extension by name. Its exit status tells whether all three calls succeeded.
        const pid_t child = ::fork();
        if (child == 0) {
            PlugroveTerminate();
            unsigned char own[kPlugroveContextSize] = {};
            std::int32_t handle = -1;
            const bool removed = PlugroveInit("", "Nb", "Test", "1.0", own) == kPlugroveOk &&
                                 PlugroveGetExtensionHandleByName(name, &handle) == kPlugroveOk &&
                                 PlugroveRemoveExtension(handle, own + kPlugroveRemoveContext) == kPlugroveOk;
            ::_exit(removed ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    const char* product = "Product (ver 1)";
    // In round 0 the product's count is the first call. In round 1 a count over all products comes
    // first. In each round the child removes an extension after the count, yet the list and the
    // status, name and metadata reads all still give the state of that first count.
    for (int listing = 0; listing < 2; ++listing) {
        SCOPED_TRACE(listing == 0 ? "a product table" : "the metadata of a listing over all products");
        std::uint32_t count = 0;
        if (listing == 1) {
            ASSERT_EQ(PlugroveGetCountOfProduct(&count), kPlugroveOk);
        }
        ASSERT_EQ(PlugroveGetExtensionCountOfProductByDisplayName(product, &count), kPlugroveOk);
        // Round 0 sees alpha, beta and gamma. Round 1 sees 2, because beta was removed in round 0.
        ASSERT_EQ(count, listing == 0 ? 3u : 2u);
        ASSERT_TRUE(removeInAnotherProcess(listing == 0 ? "beta" : "gamma"));
        // The array is zero-filled, so any slot the list left unfilled would stay 0, which is
        // never a handle.
        std::vector<std::int32_t> handles(count, 0);
        ASSERT_EQ(PlugroveGetExtensionsListOfProductByDisplayName(product, count, handles.data()), kPlugroveOk);
        std::vector<std::string> names;
        for (std::int32_t handle : handles) {
            std::int32_t state = 0;
            EXPECT_EQ(PlugroveGetExtensionStatus(handle, &state), kPlugroveOk);
            char name[16] = {};
            std::uint32_t size = 0;
            EXPECT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveOk);
            PlugroveExtensionMetadata record;
            std::memset(&record, 0, sizeof record);
            EXPECT_EQ(PlugroveGetExtensionMetadataStruct(handle, &record), kPlugroveOk);
            // The record's name must equal the name query for the same handle, so both reads come
            // from the same state.
            EXPECT_STREQ(record.name, name);
            names.push_back(name);
        }
        const std::vector<std::string> listed = listing == 0 ? std::vector<std::string>{"alpha", "beta", "gamma"}
                                                             : std::vector<std::string>{"alpha", "gamma"};
        EXPECT_EQ(names, listed);
        // A look-up by name ends the listing: the removal is seen from then on.
        std::int32_t removed = -1;
        EXPECT_EQ(PlugroveGetExtensionHandleByName(listing == 0 ? "beta" : "gamma", &removed),
                  kPlugroveExtensionNotFound);
    }
    // After both removals only alpha remains, and a fresh count shows that.
    std::uint32_t count = 0;
    ASSERT_EQ(PlugroveGetExtensionCountOfProductByDisplayName(product, &count), kPlugroveOk);
    EXPECT_EQ(count, 1u);
}

TEST_F(CoreLibApiTest, EveryStatusHasAText)
{
    // Every status from -40 to 2 has a text, and a value outside that table gets the generic text
    // rather than null.
    for (std::int32_t status = -40; status <= 2; ++status)
        EXPECT_NE(PlugroveGetMessage(status), nullptr);
    EXPECT_STREQ(PlugroveGetMessage(kPlugroveNotForAllUsers), "The extension cannot be installed for all users");
    EXPECT_STREQ(PlugroveGetMessage(12345), "Unknown status");
}

// A user who may not open the store's lock file (a user who is not root, for the store of all users) was
// told that the store is busy.
TEST_F(CoreLibApiTest, AStoreThisUserMayNotChangeIsNotBusy)
{
    ASSERT_EQ(PlugroveInit("", "Nb", "Test", "1.0", context), kPlugroveOk);
    const std::string alpha = MakePackage("alpha"), beta = MakePackage("beta");
    // alpha is installed for all users while the tree is still writable. The session is then
    // ended, so only the child works on the store.
    ASSERT_EQ(PlugroveInstallExtensionForAll(alpha.c_str(), context + kPlugroveInstallContext), kPlugroveOk);
    ASSERT_EQ(PlugroveTerminate(), kPlugroveOk);
    const std::string store = root + "/common/Korvane/Plugrove Nb/Extensions";
    const bool root_user = ::geteuid() == 0;
    // Root is refused nothing by modes: the child then becomes another user. Another user is refused by a
    // store folder and lock file without write rights.
    const fs::perms readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read;
    const fs::perms searchable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // The owner gets read and write, and group and others get read, on every item, with search
    // rights on folders, so a different user can still read the whole store.
    fs::permissions(root, readable | searchable);
    for (const auto& item : fs::recursive_directory_iterator(root))
        fs::permissions(item.path(), item.is_directory() ? readable | searchable : readable);
    if (!root_user) {
        // A non-root user loses the owner write bit on the store folder and its lock file, which
        // denies this same user the changes.
        fs::permissions(store, fs::perms::owner_write, fs::perm_options::remove);
        fs::permissions(store + "/.lock", fs::perms::owner_write, fs::perm_options::remove);
    }
    int results[2];
    // A pipe carries the child's two statuses back, because expectations checked inside the forked
    // child would not count in this process's results.
    ASSERT_EQ(::pipe(results), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // These stay 0 when the child could not switch user or start a session, so the
        // expectations below then fail.
        std::int32_t statuses[2] = {0, 0};
        // A root child drops its supplementary groups, then its group, then its user, in that
        // order because after setuid it could no longer change groups.
        if (!root_user || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)) {
            unsigned char own[kPlugroveContextSize] = {};
            if (PlugroveInit("", "Nb", "Test", "1.0", own) == kPlugroveOk) {
                statuses[0] = PlugroveInstallExtensionForAll(beta.c_str(), own + kPlugroveInstallContext);
                statuses[1] = PlugroveRemoveExtensionForAll("alpha", own + kPlugroveRemoveContext);
            }
        }
        (void)!::write(results[1], statuses, sizeof statuses);
        ::_exit(0);
    }
    ::close(results[1]);
    std::int32_t statuses[2] = {1, 1};
    // The parent must receive both statuses in one read. After a short read the checks of them
    // fail.
    EXPECT_EQ(::read(results[0], statuses, sizeof statuses), ssize_t(sizeof statuses));
    ::close(results[0]);
    ::waitpid(child, nullptr, 0);
    if (!root_user) {
        // Write rights are given back before the checks, so the tree can be changed and removed
        // again whether they pass or not.
        fs::permissions(store, fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(store + "/.lock", fs::perms::owner_write, fs::perm_options::add);
    }
    // Both the install and the removal report not-writable instead of busy. The store is left
    // unchanged: alpha is still there and beta was never added.
    EXPECT_EQ(statuses[0], kPlugroveStoreNotWritable);
    EXPECT_EQ(statuses[1], kPlugroveStoreNotWritable);
    EXPECT_STREQ(PlugroveGetMessage(kPlugroveStoreNotWritable), "The extension store is not writable by this user");
    EXPECT_TRUE(fs::exists(store + "/extensions/com.alpha"));
    EXPECT_FALSE(fs::exists(store + "/extensions/com.beta"));
}

} // namespace
