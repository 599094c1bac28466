// The stores under a kill at every step of a change, under a strict umask, and under a user who may not
// change them: each leaves a store that is whole, readable, and says why it refused.
#include "CmdRunner.h"
#include "PackageMaker.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr int kKilled = 1000 + 9;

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

    CmdWorld world;
    std::string work;
};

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

class CmdStoreKillTest : public CmdStoreSafetyTest, public ::testing::WithParamInterface<int>
{
};

// A kill between moving the old folder away and the registry's replacement lost the installed version:
// the next start deleted the only copy, or left the registry at 1.0 over the files of 2.0.
TEST_P(CmdStoreKillTest, AKillAtAnyStepLeavesTheOldOrTheNewState)
{
    const Operation& op = kOperations[GetParam()];
    // The steps of a change in order; a kill before the registry's replacement undoes it, a kill after
    // it finishes it.
    const struct
    {
        const char* step;
        bool committed;
    } steps[] = {{"extracted", false}, {"intent", false},  {"old-moved", false},
                 {"new-moved", false}, {"registry", true}, {"cleaned", true}};
    for (const auto& step : steps) {
        const bool removal = op.newState == "none";
        if (removal && std::string(step.step) == "extracted")
            continue; // a removal extracts nothing
        SCOPED_TRACE(std::string(op.name) + ", killed at " + step.step);
        const std::string store = op.allUsers ? world.CommonStore() : world.UserStore();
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
        ASSERT_EQ(State(store), op.oldState);

        world.SetEnv("PLUGROVE_TEST_KILL_AT", step.step);
        std::vector<std::string> words{"/disableSendResult:true"};
        words.insert(words.end(), op.change.begin(), op.change.end());
        EXPECT_EQ(world.Run(words).exitCode, kKilled);
        world.SetEnv("PLUGROVE_TEST_KILL_AT", "");

        // The next start finishes or undoes the change.
        const CmdResult next = world.Run({"/list_as_xml:all"});
        EXPECT_EQ(next.exitCode, 0) << next.out;
        EXPECT_EQ(State(store), step.committed ? op.newState : op.oldState);
        EXPECT_EQ(Leftovers(store), "");
        // And the store takes the change again.
        EXPECT_GE(world.Run(words).exitCode, 0);
        EXPECT_EQ(State(store), op.newState);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, CmdStoreKillTest, ::testing::Range(0, int(std::size(kOperations))),
                         [](const ::testing::TestParamInfo<int>& info) { return kOperations[info.param].name; });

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
