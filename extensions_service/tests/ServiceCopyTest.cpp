// CopyFile over the real socket where the file system answers differently (no RENAME_NOREPLACE, no ACLs, by a
// seccomp filter on the service), and copies cut short when the service stops.
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

Wire copyArgs(const std::string& from, const std::string& to)
{
    return args({{"srcPath", Wire::str(from)}, {"destPath", Wire::str(to)}});
}

/// The names in the folder that begin with the staging folders' prefix.
std::vector<std::string> stagingFoldersIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(".korvane-copy-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// Where the file system refuses renameat2's RENAME_NOREPLACE, copies still move into place whole: files and links
// by a hard link, folders by a plain rename; a file at the destination is replaced, never written through.
TEST_F(ServiceTest, CopiesWorkWhereTheFileSystemRefusesNoReplace)
{
    restartWith({}, withSyscallFaults({"--refuse-noreplace"}));
    tmp.writeFile("file", "data", 0640);
    tmp.makeLink("link", "file");
    tmp.makeFolder("tree/sub");
    tmp.writeFile("tree/sub/inner", "inner");
    tmp.makeLink("tree/toInner", "sub/inner");
    tmp.makeFolder("into");
    tmp.writeFile("old", "old");
    ASSERT_EQ(::link((tmp / "old").c_str(), (tmp / "oldLink").c_str()), 0);

    struct Case
    {
        const char* from;
        const char* to;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"file", "fileCopy",
         [&] {
             EXPECT_EQ(readFile(tmp / "fileCopy"), "data");
             EXPECT_EQ(modeOf(tmp / "fileCopy"), 0640);
         }},
        {"link", "linkCopy", [&] { EXPECT_EQ(fs::read_symlink(tmp / "linkCopy").string(), "file"); }},
        {"tree", "treeCopy",
         [&] {
             EXPECT_EQ(readFile(tmp / "treeCopy/sub/inner"), "inner");
             EXPECT_EQ(fs::read_symlink(tmp / "treeCopy/toInner").string(), "sub/inner");
         }},
        {"tree", "into/", [&] { EXPECT_EQ(readFile(tmp / "into/tree/sub/inner"), "inner"); }},
        {"file", "old",
         [&] {
             EXPECT_EQ(readFile(tmp / "old"), "data");
             EXPECT_EQ(readFile(tmp / "oldLink"), "old");
         }},
    };
    auto client = connect();
    for (const Case& c : cases)
    {
        EXPECT_EQ(client->request("CopyFile", copyArgs(tmp / c.from, tmp / c.to)), ok(true)) << c.from << " -> " << c.to;
        c.check();
    }
    for (const std::string folder : {"", "into", "treeCopy"})
        EXPECT_EQ(stagingFoldersIn(tmp / folder), std::vector<std::string>{}) << folder;
}

// Where the copy's file system keeps no ACLs, an entry that denies a user or a group is not lost: the copy's group
// and others get no more than the least that an entry of the source's ACL allows.
TEST_F(ServiceTest, DeniedUsersCannotReadCopiesOnFileSystemsWithoutACLs)
{
    struct Case
    {
        const char* name;
        bool folder;
        int mode;
        std::string acl;
        int copyMode;
    };
    const std::vector<Case> cases = {
        {"userDenied", false, 0644,
         aclValue({{kOwner, 6}, {kUser, 0, kNobody}, {kOwningGroup, 4}, {kMask, 4}, {kOthers, 4}}), 0600},
        {"groupDenied", true, 0755,
         aclValue({{kOwner, 7}, {kOwningGroup, 5}, {kNamedGroup, 0, kNobody}, {kMask, 5}, {kOthers, 5}}), 0700},
        {"maskedGroup", false, 0644, aclValue({{kOwner, 6}, {kUser, 6, 1}, {kOwningGroup, 6}, {kMask, 4}, {kOthers, 4}}),
         0644},
        {"noneDenied", false, 0644, aclValue({{kOwner, 6}, {kUser, 4, 1}, {kOwningGroup, 4}, {kMask, 4}, {kOthers, 4}}),
         0644},
    };
    tmp.makeFolder("dst");
    for (const Case& c : cases)
    {
        if (c.folder)
            tmp.makeFolder(c.name, static_cast<mode_t>(c.mode));
        else
            tmp.writeFile(c.name, "secret", static_cast<mode_t>(c.mode));
        if (::setxattr((tmp / c.name).c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0) != 0)
            GTEST_SKIP() << "the file system of " << tmp.path() << " keeps no ACLs: " << std::strerror(errno);
    }
    restartWith({}, withSyscallFaults({"--no-acls"}));
    auto client = connect();
    for (const Case& c : cases)
    {
        EXPECT_EQ(client->request("CopyFile", copyArgs(tmp / c.name, tmp / ("dst/" + std::string(c.name)))), ok(true))
            << c.name;
        EXPECT_EQ(modeOf(tmp / ("dst/" + std::string(c.name))), c.copyMode) << c.name;
    }
    std::vector<std::string> readable;
    runUnprivileged([&] {
        for (const std::string name : {"userDenied", "groupDenied"})
        {
            const int fd = ::open((tmp / ("dst/" + name)).c_str(), O_RDONLY);
            if (fd >= 0)
            {
                readable.push_back(name);
                ::close(fd);
            }
        }
    });
    if (runsAsRoot())
    {
        EXPECT_EQ(readable, std::vector<std::string>{});
    }
}

/// Waits (at most 60 seconds) for a staging folder to be made in the watched folder; its name, empty when none was.
std::string awaitStagingFolder(int watch)
{
    char buffer[4096] __attribute__((aligned(__alignof__(inotify_event))));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd wait{watch, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name).rfind(".korvane-copy-", 0) == 0)
                return event->name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return std::string();
}

// A service stopped in the middle of a copy (killed, or ended by SIGTERM after its grace) leaves its staging
// folder, with part of the copy in it; the next start removes it, and its record.
TEST_F(ServiceTest, CopiesCutShortByAStopLeaveNothingAfterTheNextStart)
{
    constexpr int kFiles = 2000;
    tmp.makeFolder("src/sub");
    for (int i = 0; i < kFiles; ++i)
        tmp.writeFile("src/sub/f" + std::to_string(i), "x");
    // Starts the copy and stops the service as soon as its staging folder is made; answers whether the folder
    // was still there once the service stood still (else the copy ended first, and the service goes on).
    const auto stopMidCopy = [this] {
        fs::remove_all(tmp / "dst");
        tmp.makeFolder("dst");
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        EXPECT_GE(::inotify_add_watch(watch, (tmp / "dst").c_str(), IN_CREATE), 0);
        ServiceClient client(service->socketPath());
        EXPECT_TRUE(client.open());
        EXPECT_TRUE(client.send(Wire::list({Wire::str("CopyFile"), copyArgs(tmp / "src", tmp / "dst/copy")})));
        const std::string staging = awaitStagingFolder(watch);
        ::close(watch);
        EXPECT_FALSE(staging.empty()) << "no copy began";
        ::kill(service->pid(), SIGSTOP);
        if (!staging.empty() && entryExists(tmp / ("dst/" + staging)))
            return true;
        ::kill(service->pid(), SIGCONT);
        Wire reply;
        client.read(reply);
        return false;
    };
    for (const int stop : {SIGKILL, SIGTERM})
    {
        bool caught = false;
        for (int attempt = 0; attempt < 5 && !caught && !HasFailure(); ++attempt)
            caught = stopMidCopy();
        ASSERT_TRUE(caught) << "every copy ended before the service was stopped";
        ::kill(service->pid(), stop);
        ::kill(service->pid(), SIGCONT);
        service->waitExit();

        service = std::make_unique<ServiceProcess>(runFolder());
        ASSERT_TRUE(service->waitReady()) << service->standardError();
        EXPECT_EQ(stagingFoldersIn(tmp / "dst"), std::vector<std::string>{}) << "after " << strsignal(stop);
        EXPECT_TRUE(fs::is_empty(runFolder() + "/copies")) << "after " << strsignal(stop);
        // Whatever reached the destination is the whole copy.
        if (entryExists(tmp / "dst/copy"))
        {
            EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "dst/copy/sub"), fs::directory_iterator()), kFiles);
        }
    }
}

} // namespace
