// The stores under a kill at every step of a change, under a strict umask, and under a user who may not
// change them: each leaves a store that is whole, readable, and says why it refused.
#include "CmdWorld.h"
#include "PackageMaker.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr int kKilled = 1000 + 9;

/// A change of the store and the states before and after it.
struct Operation
{
    const char* name;
    std::vector<std::string> before; ///< commands that make the old state
    std::vector<std::string> change;
    bool allUsers;
    std::string oldState, newState;
};

const Operation kOperations[] = {
    {"FirstInstall", {}, {"/install:v1.vxq"}, false, "none", "1.0"},
    {"InstallOverOlder", {"/install:v1.vxq"}, {"/install:v2.vxq"}, false, "1.0", "2.0"},
    {"Update", {"/install:v1.vxq"}, {"/update:Tool"}, false, "1.0", "2.0"},
    {"Remove", {"/install:v1.vxq"}, {"/remove:Tool"}, false, "1.0", "none"},
    {"InstallForAllOverOlder", {"/install_for_all:v1.vxq"}, {"/install_for_all:v2.vxq"}, true, "1.0", "2.0"},
    {"RemoveForAll", {"/install_for_all:v1.vxq"}, {"/remove_for_all:Tool"}, true, "1.0", "none"},
};

std::vector<std::string> ChangeWords(const Operation& op)
{
    std::vector<std::string> words{"/disableSendResult:true"};
    words.insert(words.end(), op.change.begin(), op.change.end());
    return words;
}

class CmdStoreSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world.WriteStandardProducts();
        work = world.Root() + "/work";
        MakePackage(work + "/v1.vxq", ManifestJson("com.example.tool", "Tool", "1.0"),
                    {{"a.txt", "v1"}, {"only1.txt", "1"}});
        MakePackage(work + "/v2.vxq", ManifestJson("com.example.tool", "Tool", "2.0"),
                    {{"a.txt", "v2"}, {"only2.txt", "2"}});
    }

    // What the store holds of the extension, checked for agreement between the registry and the folder:
    // "none", "1.0" or "2.0"; anything else describes the disagreement.
    std::string State(const std::string& store) const
    {
        std::string version = "none";
        const std::string registry = ReadFile(store + "/registry.json");
        if (!registry.empty()) {
            Poco::JSON::Parser parser;
            const auto root = parser.parse(registry).extract<Poco::JSON::Object::Ptr>();
            const auto list = root->getArray("extensions");
            for (unsigned i = 0; i < list->size(); ++i)
                if (list->getObject(i)->getValue<std::string>("id") == "com.example.tool")
                    version = list->getObject(i)->getValue<std::string>("version");
        }
        const std::string folder = store + "/extensions/com.example.tool";
        std::string files = "none";
        if (Exists(folder))
            files = ReadFile(folder + "/a.txt") == "v1" && Exists(folder + "/only1.txt") &&
                            !Exists(folder + "/only2.txt")
                        ? "1.0"
                    : ReadFile(folder + "/a.txt") == "v2" && Exists(folder + "/only2.txt") &&
                            !Exists(folder + "/only1.txt")
                        ? "2.0"
                        : "mixed";
        return version == files ? version : "registry " + version + ", files " + files;
    }

    // Nothing of an unfinished change is left in the store.
    static std::string Leftovers(const std::string& store)
    {
        std::string left;
        for (const char* name : {"staging", "trash"})
            if (Exists(store + "/" + name) && !fs::is_empty(store + "/" + name))
                left += std::string(name) + " ";
        for (const char* name : {"change.json", "change.json.tmp", "registry.json.tmp"})
            if (Exists(store + "/" + name))
                left += std::string(name) + " ";
        return left;
    }

    // Kills the change of the operation at the step, from the operation's old state.
    void KillChange(const Operation& op, const char* step)
    {
        std::error_code ec;
        fs::remove_all(world.UserStore(), ec);
        fs::remove_all(world.CommonStore(), ec);
        fs::remove_all(world.UpdatesFolder(), ec);
        for (const std::string& command : op.before)
            ASSERT_EQ(world.Run({"/disableSendResult:true", command}).exitCode, 0) << command;
        if (op.change[0] == "/update:Tool") {
            fs::create_directories(world.UpdatesFolder());
            fs::copy_file(work + "/v2.vxq", world.UpdatesFolder() + "/v2.vxq");
        }
        ASSERT_EQ(State(op.allUsers ? world.CommonStore() : world.UserStore()), op.oldState);
        world.SetEnv("PLUGROVE_TEST_KILL_AT", step);
        ASSERT_EQ(world.Run(ChangeWords(op)).exitCode, kKilled);
        world.SetEnv("PLUGROVE_TEST_KILL_AT", "");
    }

    CmdWorld world;
    std::string work;
};

/// The steps of a change in order; a kill before the registry's replacement undoes it, a kill after it
/// finishes it.
struct ChangeStep
{
    const char* step;
    bool committed;
};
const ChangeStep kChangeSteps[] = {{"extracted", false},     {"intent", false},   {"old-moved", false},
                                   {"new-moved", false},     {"registry", true},  {"record-removed", true},
                                   {"staging-removed", true}, {"cleaned", true}};

std::string TestName(const char* operation, const std::string& what)
{
    std::string name = std::string(operation) + "_" + what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

/// An operation, and whether its kills come before or after the commit (the two halves run apart, each
/// in seconds).
class CmdStoreKillTest : public CmdStoreSafetyTest, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

// A kill between moving the old folder away and the registry's replacement lost the installed version:
// the next start deleted the only copy, or left the registry at 1.0 over the files of 2.0.
TEST_P(CmdStoreKillTest, AKillAtAnyStepLeavesTheOldOrTheNewState)
{
    const Operation& op = kOperations[std::get<0>(GetParam())];
    const bool committed = std::get<1>(GetParam());
    const std::string store = op.allUsers ? world.CommonStore() : world.UserStore();
    for (const ChangeStep& step : kChangeSteps) {
        if (step.committed != committed || (op.newState == "none" && std::string(step.step) == "extracted"))
            continue; // a removal extracts nothing
        SCOPED_TRACE(std::string(op.name) + ", killed at " + step.step);
        KillChange(op, step.step);
        if (HasFatalFailure())
            return;

        // The next start finishes or undoes the change.
        const CmdResult next = world.Run({"/list_as_xml:all"});
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(State(store), step.committed ? op.newState : op.oldState);
        EXPECT_EQ(Leftovers(store), "");
        // And the store takes the change again.
        EXPECT_GE(world.Run(ChangeWords(op)).exitCode, 0);
        EXPECT_EQ(State(store), op.newState);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, CmdStoreKillTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kOperations))), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return TestName(kOperations[std::get<0>(info.param)].name,
                                             std::get<1>(info.param) ? "AfterTheCommit" : "BeforeTheCommit");
                         });

/// An operation, and the step of its change at which it is killed before the recovery is.
class CmdRecoveryKillTest : public CmdStoreSafetyTest, public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

// Undoing a change deleted the staging folder before the record of the change: a recovery killed between
// the two left a record whose next recovery moved the restored old version into staging and deleted it,
// while the registry still listed it.
TEST_P(CmdRecoveryKillTest, ARecoveryKilledAtAnyStepTwiceInARowLosesNothing)
{
    const Operation& op = kOperations[std::get<0>(GetParam())];
    const ChangeStep& change = kChangeSteps[std::get<1>(GetParam())];
    const std::string store = op.allUsers ? world.CommonStore() : world.UserStore();
    const std::string saved = world.Root() + "/saved-store";
    // The steps of a recovery in order: the undo's two moves, then the record's removal and the deletions.
    const char* const recoverySteps[] = {"undo-new-moved", "undo-old-restored", "record-removed", "staging-removed",
                                         "cleaned"};
    std::set<std::string> reached;
    KillChange(op, change.step);
    if (HasFatalFailure())
        return;
    fs::copy(store, saved, fs::copy_options::recursive);
    for (const char* step : recoverySteps) {
        SCOPED_TRACE(std::string(op.name) + ", change killed at " + change.step + ", recovery killed at " + step);
        fs::remove_all(store);
        fs::copy(saved, store, fs::copy_options::recursive);
        // Killed at the step, then again at the same step, then left to finish. A recovery that does not
        // reach the step finishes at once.
        world.SetEnv("PLUGROVE_TEST_KILL_AT", step);
        for (int time = 0; time < 2; ++time) {
            const int exitCode = world.Run({"/list_as_xml:all"}).exitCode;
            EXPECT_TRUE(exitCode == 0 || exitCode == kKilled) << exitCode;
            if (exitCode != kKilled)
                break;
            reached.insert(step);
        }
        world.SetEnv("PLUGROVE_TEST_KILL_AT", "");
        const CmdResult next = world.Run({"/list_as_xml:all"});
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(next.err, "");
        EXPECT_EQ(State(store), change.committed ? op.newState : op.oldState);
        EXPECT_EQ(Leftovers(store), "");
    }
    // The recovery went through every step it has from there: a committed change is finished (the record
    // and the deletions); one that is not is undone, the new version moved back out once it was in place
    // (an install), the old one back in.
    std::set<std::string> expected{"record-removed", "staging-removed", "cleaned"};
    if (!change.committed)
        expected.insert("undo-old-restored");
    if (std::string(change.step) == "new-moved" && op.newState != "none")
        expected.insert("undo-new-moved");
    EXPECT_EQ(reached, expected);
}

// The recovery is the same code for every change: an install over an older version in each store and a
// removal cover each of its paths, killed where the old version is moved out, where the new one is moved
// in, and where the registry is replaced.
INSTANTIATE_TEST_SUITE_P(Changes, CmdRecoveryKillTest,
                         ::testing::Combine(::testing::Values(1, 3, 4), ::testing::Values(2, 3, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return TestName(kOperations[std::get<0>(info.param)].name,
                                             std::string("KilledAt_") + kChangeSteps[std::get<1>(info.param)].step);
                         });

// "staging" or "trash" made a link to a folder outside the store: root's next command moved the named
// folder out of the link target into the store and deleted the rest of it there.
TEST_F(CmdStoreSafetyTest, AStagingOrTrashFolderThatIsALinkIsNeverFollowed)
{
    const std::string store = world.CommonStore();
    const std::string outside = world.Root() + "/outside";
    for (const char* folder : {"staging", "trash"}) {
        for (bool pending : {true, false}) {
            SCOPED_TRACE(std::string(folder) + (pending ? " named by an interrupted change" : " with no change"));
            std::error_code ec;
            fs::remove_all(store, ec);
            fs::remove_all(outside, ec);
            ASSERT_EQ(world.Run({"/install_for_all:v1.vxq"}).exitCode, 0);
            std::string named = std::string(folder) + "/x";
            if (pending) {
                world.SetEnv("PLUGROVE_TEST_KILL_AT", "old-moved");
                ASSERT_EQ(world.Run({"/install_for_all:v2.vxq"}).exitCode, kKilled);
                world.SetEnv("PLUGROVE_TEST_KILL_AT", "");
                Poco::JSON::Parser parser;
                named = parser.parse(ReadFile(store + "/change.json"))
                            .extract<Poco::JSON::Object::Ptr>()
                            ->getValue<std::string>(folder);
            }
            // The link target holds what the change names, and more.
            const std::string mine = outside + "/" + fs::path(named).filename().string();
            WriteFile(mine + "/old/a.txt", "mine");
            WriteFile(mine + "/keep.txt", "mine");
            WriteFile(outside + "/other.txt", "mine");
            if (Exists(store + "/" + folder))
                fs::rename(store + "/" + folder, store + "/" + folder + ".moved");
            fs::create_directory_symlink(outside, store + "/" + folder);

            const CmdResult list = world.Run({"/list_as_xml:all"});
            EXPECT_EQ(list.exitCode, 0);
            const CmdResult change = world.Run({"/install_for_all:v2.vxq"});
            EXPECT_EQ(change.exitCode, 256 - 35) << change.out;
            EXPECT_EQ(change.out, "Installing extension with file path = v2.vxq\n"
                                  "Failed to install the extension for all users on the machine, status = -35!\n");
            EXPECT_EQ(ReadFile(mine + "/old/a.txt"), "mine");
            EXPECT_EQ(ReadFile(mine + "/keep.txt"), "mine");
            EXPECT_EQ(ReadFile(outside + "/other.txt"), "mine");
            EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2);
            EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 2);
            EXPECT_TRUE(fs::is_symlink(store + "/" + folder));

            // With the store's own folder back, the change is finished or undone and the store takes v2.
            fs::remove(store + "/" + folder);
            if (Exists(store + "/" + folder + ".moved"))
                fs::rename(store + "/" + folder + ".moved", store + "/" + folder);
            EXPECT_EQ(world.Run({"/install_for_all:v2.vxq"}).exitCode, 0);
            EXPECT_EQ(State(store), "2.0");
            EXPECT_EQ(Leftovers(store), "");
        }
    }
}

// After root's change for all users was killed, a user's listing showed the extension as installed while
// its folder was away, and nothing told that a change was pending.
TEST_F(CmdStoreSafetyTest, AUserIsToldOfAChangeForAllUsersThatIsPending)
{
    const std::string store = world.CommonStore();
    ASSERT_EQ(world.Run({"/install_for_all:v1.vxq"}).exitCode, 0);
    world.SetEnv("PLUGROVE_TEST_KILL_AT", "old-moved");
    ASSERT_EQ(world.Run({"/install_for_all:v2.vxq"}).exitCode, kKilled);
    world.SetEnv("PLUGROVE_TEST_KILL_AT", "");
    ASSERT_EQ(State(store), "registry 1.0, files none");

    ASSERT_TRUE(world.UseAnotherUser());
    const std::string row = "<extension status=\"Enabled\" name=\"Tool\" id=\"com.example.tool\" version=\"1.0\" "
                            "StoreName=\"Test Store\" />\n";
    const std::string pending = "A change of com.example.tool for all users is pending and its folder "
                                "may be missing: The extension store is not writable by this user\n";
    CmdResult r = world.Run({"/list_as_xml:all"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "<extensions>\n" + row + "</extensions>\n"); // the version the change goes back to
    EXPECT_EQ(r.err, pending);
    EXPECT_EQ(State(store), "registry 1.0, files none");
    // The user's own changes go on.
    r = world.Run({"/install:v2.vxq"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.err, pending);

    // Root's next command undoes the change; then nothing is pending.
    world.UseOwnUser();
    EXPECT_EQ(world.Run({"/list_as_xml:all"}).err, "");
    EXPECT_EQ(State(store), "1.0");
    ASSERT_TRUE(world.UseAnotherUser());
    r = world.Run({"/list_as_xml:Others"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    world.UseOwnUser();
}

// The store for all users came out at mode 0700 (the staging folder's), unreadable by any user.
TEST_F(CmdStoreSafetyTest, InstallsForAllUsersAreReadableByEveryUser)
{
    MakePackage(work + "/deep.vxq", ManifestJson("com.example.deep", "Deep", "1.0"),
                {{"bin/tool.txt", "tool"}, {"docs/", ""}, {"docs/en/readme.txt", "read me"}});
    const mode_t saved = ::umask(077);
    const CmdResult shared = world.Run({"/install_for_all:deep.vxq"});
    const CmdResult personal = world.Run({"/install:deep.vxq"});
    ::umask(saved);
    ASSERT_EQ(shared.exitCode, 0) << shared.out;
    ASSERT_EQ(personal.exitCode, 0) << personal.out;

    auto mode = [](const std::string& path) {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const std::string common = world.CommonStore();
    for (const std::string& folder : {common, common + "/extensions", common + "/extensions/com.example.deep",
                                      common + "/extensions/com.example.deep/bin",
                                      common + "/extensions/com.example.deep/docs",
                                      common + "/extensions/com.example.deep/docs/en"})
        EXPECT_EQ(mode(folder), 0755) << folder;
    for (const std::string& file : {common + "/registry.json", common + "/extensions/com.example.deep/bin/tool.txt",
                                    common + "/extensions/com.example.deep/docs/en/readme.txt"})
        EXPECT_EQ(mode(file), 0644) << file;

    // A per-user install keeps the user's umask.
    const std::string mine = world.UserStore() + "/extensions/com.example.deep";
    EXPECT_EQ(mode(mine), 0700);
    EXPECT_EQ(mode(mine + "/docs/en"), 0700);
    EXPECT_EQ(mode(mine + "/bin/tool.txt"), 0600);
}

} // namespace
