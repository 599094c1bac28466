// What a client's input may cost the service: trees of any depth, long paths, many refused requests, and
// copies that would land in their own source or in a group the source never had.
#include "ServiceFixture.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDeep = 20000;
/// A chain whose copy fits in an open-file limit of 20,000 (two descriptors per level), and that is still
/// far deeper than a walk with a stack frame per level survives.
constexpr int kCopyable = 9000;

/// Builds `levels` nested folders "d" below `top` as kNobody in a forked child, one descriptor open at a
/// time; answers whether the child got them all made.
bool buildDeepTreeAsNobody(const std::string& top, int levels)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(9);
        if (::mkdir(top.c_str(), 0755) != 0)
            ::_exit(3);
        int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && folder >= 0; ++i)
        {
            if (::mkdirat(folder, "d", 0755) != 0)
                ::_exit(4);
            const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = next;
        }
        ::_exit(folder >= 0 ? 0 : 5);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Removes a chain of folders "d" below `top` (`top` stays) from the bottom up, going down and back up by
/// descriptors, one open at a time: no path grows with the depth.
void removeChain(const std::string& top)
{
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int depth = 0;
    for (int next; folder >= 0 && (next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0; ++depth)
    {
        ::close(folder);
        folder = next;
    }
    for (; folder >= 0 && depth > 0; --depth)
    {
        const int up = ::openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = up;
        if (folder >= 0)
            ::unlinkat(folder, "d", AT_REMOVEDIR);
    }
    if (folder >= 0)
        ::close(folder);
}

/// Sets this process's open-file limit for what it starts (the soft value, at most the hard one; the hard one
/// too when asked), and puts the old one back.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(rlim_t limit, bool hardToo = false)
    {
        ::getrlimit(RLIMIT_NOFILE, &fOld);
        rlimit lowered{limit, hardToo ? limit : fOld.rlim_max};
        fSet = limit <= fOld.rlim_max && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &fOld); }
    bool set() const { return fSet; }
    rlim_t hard() const { return fOld.rlim_max; }

private:
    rlimit fOld{};
    bool fSet = false;
};

Wire copyArgs(const std::string& from, const std::string& to)
{
    return args({{"srcPath", Wire::str(from)}, {"destPath", Wire::str(to)}});
}

Wire deleteArgs(const std::string& p)
{
    return args({{"srcPath", Wire::str(p)}, {"forceDelete", Wire::boolean(true)}});
}

/// A user's folder for deep chains, in memory where the system has a tmpfs at /dev/shm (removing
/// thousands of folders from a disk can take a minute), else in the test's folder.
class ServiceDepthTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        if (!runsAsRoot())
            GTEST_SKIP() << "needs root to act as another user and to set the open-file limit";
        ServiceTest::SetUp();
        std::string pattern = "/dev/shm/korvane-deep-XXXXXX";
        if (::mkdtemp(pattern.data()))
            fRoot = pattern;
        else
            fRoot = tmp / "deep-root";
        ::mkdir(fRoot.c_str(), 0755);
        ::chmod(fRoot.c_str(), 0755);
        ::mkdir(at("user").c_str(), 0755);
        giveToNobody(at("user"));
    }
    void TearDown() override
    {
        if (!fRoot.empty())
        {
            for (const char* chain : {"user/deep", "user/copy", "user/shallow"})
                removeChain(at(chain));
            std::error_code ignored;
            std::filesystem::remove_all(fRoot, ignored);
        }
        ServiceTest::TearDown();
    }
    std::string at(const std::string& name) const { return fRoot + "/" + name; }

private:
    std::string fRoot;
};

// A user's chain of 20,000 folders, with an open-file limit that would let a walk hold a descriptor for
// every level: beyond the depth limit a copy and a delete are refused before anything changes, and the
// service goes on answering.
TEST_F(ServiceDepthTest, TreesDeeperThanTheLimitAreRefusedBeforeAnythingChanges)
{
    ASSERT_TRUE(buildDeepTreeAsNobody(at("user/deep"), kDeep));
    OpenFileLimit limit(kDeep);
    if (!limit.set())
        GTEST_SKIP() << "the open-file limit cannot be set to " << kDeep;
    restartWith({});
    EXPECT_EQ(connect()->request("CopyFile", copyArgs(at("user/deep"), at("user/copy"))), ok(false));
    EXPECT_FALSE(entryExists(at("user/copy")));
    EXPECT_EQ(connect()->request("DeleteFile", deleteArgs(at("user/deep"))), ok(false));
    EXPECT_EQ(depthBelow(at("user/deep")), kDeep);
    EXPECT_EQ(connect()->request("Exist", path(at("user/deep"))), ok(true));
}

// With the depth limit raised above the tree, the walk holds two descriptors per level and no stack per
// level: the whole chain is copied and then deleted.
TEST_F(ServiceDepthTest, RaisedDepthLimitCopiesAndDeletesTheWholeChain)
{
    ASSERT_TRUE(buildDeepTreeAsNobody(at("user/shallow"), kCopyable));
    OpenFileLimit limit(kDeep);
    if (!limit.set())
        GTEST_SKIP() << "the open-file limit cannot be set to " << kDeep;
    restartWith({"KORVANE_SERVICE_MAX_DEPTH=" + std::to_string(kDeep + 10)});
    EXPECT_EQ(connect()->request("CopyFile", copyArgs(at("user/shallow"), at("user/copy"))), ok(true));
    EXPECT_EQ(depthBelow(at("user/copy")), kCopyable);
    EXPECT_EQ(connect()->request("DeleteFile", deleteArgs(at("user/copy"))), ok(true));
    EXPECT_FALSE(entryExists(at("user/copy")));
    EXPECT_EQ(connect()->request("DeleteFile", deleteArgs(at("user/shallow"))), ok(true));
    EXPECT_FALSE(entryExists(at("user/shallow")));
}

// When descriptors run out in the middle of a walk, the request fails and the service lives on.
TEST_F(ServiceDepthTest, DescriptorsRunningOutFailTheRequestOnly)
{
    ASSERT_TRUE(buildDeepTreeAsNobody(at("user/deep"), kDeep));
    OpenFileLimit limit(kDeep / 2, true);
    ASSERT_TRUE(limit.set());
    restartWith({"KORVANE_SERVICE_MAX_DEPTH=" + std::to_string(kDeep + 10)});
    EXPECT_EQ(connect()->request("CopyFile", copyArgs(at("user/deep"), at("user/copy"))), ok(false));
    EXPECT_EQ(connect()->request("DeleteFile", deleteArgs(at("user/deep"))), ok(false));
    EXPECT_EQ(connect()->request("Exist", path(at("user"))), ok(true));
}

// A chain as deep as the default depth limit, under the common soft limit of 1,024 open files with a higher
// hard one: the service takes the hard limit at start, so the copy (two descriptors a level) and the delete
// go through.
TEST_F(ServiceDepthTest, ChainsAsDeepAsTheDepthLimitFitTheHardOpenFileLimit)
{
    constexpr int kLevels = 1024;
    ASSERT_TRUE(buildDeepTreeAsNobody(at("user/shallow"), kLevels));
    OpenFileLimit limit(1024);
    if (!limit.set() || limit.hard() < 2 * kLevels + 64)
        GTEST_SKIP() << "the hard open-file limit is below " << 2 * kLevels + 64;
    restartWith({});
    EXPECT_EQ(connect()->request("CopyFile", copyArgs(at("user/shallow"), at("user/copy"))), ok(true));
    EXPECT_EQ(depthBelow(at("user/copy")), kLevels);
    EXPECT_EQ(connect()->request("DeleteFile", deleteArgs(at("user/copy"))), ok(true));
    EXPECT_FALSE(entryExists(at("user/copy")));
}

TEST(ServiceStartTest, MaxDepthMustBeAWholeNumberInRange)
{
    TempFolder tmp;
    for (const std::string value : {"0", "-1", "1000001", "8k", "1.5", " 8"})
    {
        ServiceProcess service(tmp / "run", {"KORVANE_SERVICE_MAX_DEPTH=" + value});
        EXPECT_EQ(service.waitExit(), 2) << value;
        EXPECT_NE(service.standardError().find("KORVANE_SERVICE_MAX_DEPTH must be a whole number from 1 to 1000000, "
                                               "not " + value),
                  std::string::npos)
            << service.standardError();
    }
}

/// A field of /proc/<pid>/status in kibibytes ("VmHWM", "VmRSS"); -1 when it cannot be read.
long statusKiB(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Paths of many short segments under a budget of 8 MiB, eight clients at once, three rounds: the service's
// peak memory grows by no more than a small multiple of the budget, and once the clients are gone it gives
// most of it back.
TEST_F(ServiceTest, PeakMemoryOfRequestsStaysWithinASmallMultipleOfTheBudget)
{
    constexpr long kBudgetMiB = 8;
    restartWith({"KORVANE_SERVICE_REQUEST_MEMORY=" + std::to_string(kBudgetMiB)});
    EXPECT_EQ(connect()->request("Exist", path(tmp.path())), ok(true));
    const long before = statusKiB(service->pid(), "VmHWM");
    ASSERT_GT(before, 0);

    std::string segments;
    while (segments.size() < (1u << 20))
        segments += "/a";
    std::atomic<int> answered{0};
    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::thread> clients;
        for (int i = 0; i < 8; ++i)
            clients.emplace_back([&] {
                ServiceClient client(service->socketPath());
                Wire reply;
                if (client.open() && client.send(Wire::list({Wire::str("Exist"), path(segments)}))
                    && client.read(reply))
                    ++answered;
            });
        for (std::thread& client : clients)
            client.join();
    }
    EXPECT_GE(answered.load(), 3); // one a round at least; the others may be refused while they still send
    EXPECT_EQ(connect()->request("Exist", path(tmp.path())), ok(true));
    const long peak = statusKiB(service->pid(), "VmHWM");
    const long after = statusKiB(service->pid(), "VmRSS");
    if (kSanitized)
        GTEST_SKIP() << "sanitizers keep memory of their own; peak " << peak << " KiB";
    EXPECT_LE(peak - before, 3 * kBudgetMiB * 1024) << "before " << before << " KiB, peak " << peak << " KiB";
    EXPECT_LE(after - before, kBudgetMiB * 1024) << "before " << before << " KiB, after " << after << " KiB";
}

// Forty requests beyond the budget: standard error gets one line of them per interval of 10 seconds and
// counts for the rest, so that every refusal is accounted for and the lines stay few.
TEST_F(ServiceTest, RefusedRequestsWriteOneLineThenACount)
{
    restartWith({"KORVANE_SERVICE_REQUEST_MEMORY=1"});
    const std::string large =
        encode(Wire::list({Wire::str("NCOMM_PING"), args({{"load", Wire::str(std::string(2 << 20, 'x'))}})}));
    constexpr int kRefused = 40;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRefused; ++i)
    {
        auto client = connect();
        client->sendBytes(large);
        Wire reply;
        ASSERT_TRUE(client->read(reply));
        EXPECT_EQ(*reply.items.at(1).get("errReason"), Wire::str("rozozerezeda::io::VCBudgetExceeded"));
        EXPECT_TRUE(client->closedByPeer());
    }
    const auto intervals = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
                               .count() / 10 + 1;
    ::kill(service->pid(), SIGTERM);
    ASSERT_EQ(service->waitExit(), 0);
    const std::string log = service->standardError();
    const auto [lines, counted] = linesAndCounts(log, "NComm: request refused in thread",
                                                 "a refused request, rozozerezeda::io::VCBudgetExceeded");
    EXPECT_GE(lines, 1u) << log.substr(0, 3000);
    EXPECT_LE(lines, static_cast<std::size_t>(intervals) + 1) << log.substr(0, 3000);
    EXPECT_EQ(lines + counted, static_cast<std::size_t>(kRefused)) << log.substr(0, 3000);
    EXPECT_LT(log.size(), 2000u * static_cast<std::size_t>(intervals + 1)); // a line and a count an interval
}

// A copy whose destination lies inside its source (or the reverse) fails before anything changes.
TEST_F(ServiceTest, CopiesIntoTheirOwnSourceAreRefusedBeforeAnythingChanges)
{
    struct Case
    {
        const char* from;
        const char* to;
    };
    for (const Case& c : {Case{"tree", "tree/sub"}, Case{"tree", "tree/sub/new"}, Case{"tree/", "tree/sub/"},
                          Case{"tree", "tree/./sub/../sub"}, Case{"tree/sub", "tree"}, Case{"tree", "tree"}})
    {
        tmp.makeFolder("tree/sub/kept");
        tmp.writeFile("tree/sub/kept/f", "sub's");
        tmp.writeFile("tree/top", "top's");
        EXPECT_EQ(connect()->request("CopyFile", copyArgs(tmp / c.from, tmp / c.to)), ok(false))
            << c.from << " -> " << c.to;
        EXPECT_EQ(readFile(tmp / "tree/sub/kept/f"), "sub's") << c.from << " -> " << c.to;
        EXPECT_EQ(readFile(tmp / "tree/top"), "top's") << c.from << " -> " << c.to;
        EXPECT_FALSE(entryExists(tmp / "tree/sub/tree")) << c.from << " -> " << c.to;
        EXPECT_FALSE(entryExists(tmp / "tree/sub/new")) << c.from << " -> " << c.to;
        EXPECT_FALSE(entryExists(tmp / "tree/sub/top")) << c.from << " -> " << c.to;
    }
}

// CreateDirectory, and a folder copy's missing parents, never make more levels of folders than the depth limit
// (a tree that no delete could remove at once): such a request fails before anything is made.
TEST_F(ServiceTest, FoldersBeyondTheDepthLimitAreNeverMade)
{
    restartWith({"KORVANE_SERVICE_MAX_DEPTH=4"});
    tmp.makeFolder("src");
    tmp.writeFile("src/f", "x");
    struct Case
    {
        const char* command;
        const char* path;
        const char* firstMade;
        bool made;
    };
    const Case cases[] = {
        {"CreateDirectory", "a/b/c/d/e", "a", false},
        {"CreateDirectory", "a/b/c/d", "a", true},
        {"CreateDirectory", "a/b/c/d/e/f/g/h", "a/b/c/d/e", true},
        {"CreateDirectory", "a/b/c/d/e/f/g/h/i/j/k/l/m", "a/b/c/d/e/f/g/h/i", false},
        {"CopyFile", "x/y/z/w/v/copy", "x", false},
        {"CopyFile", "x/y/z/w/copy", "x", true},
    };
    auto client = connect();
    for (const Case& c : cases)
    {
        const Wire request = std::string(c.command) == "CopyFile" ? copyArgs(tmp / "src", tmp / c.path) : path(tmp / c.path);
        EXPECT_EQ(client->request(c.command, request), ok(c.made)) << c.command << " " << c.path;
        EXPECT_EQ(entryExists(tmp / c.firstMade), c.made) << c.command << " " << c.path;
    }
    EXPECT_EQ(readFile(tmp / "x/y/z/w/copy/f"), "x");
}

struct Owner
{
    uid_t uid;
    gid_t gid;
    bool operator==(const Owner& o) const { return uid == o.uid && gid == o.gid; }
};

std::ostream& operator<<(std::ostream& out, const Owner& o)
{
    return out << o.uid << ":" << o.gid;
}

Owner ownerOf(const std::string& p)
{
    struct stat st{};
    ::lstat(p.c_str(), &st);
    return {st.st_uid, st.st_gid};
}

// A tree with a file of root's group readable by that group alone, copied into a user's set-group-ID
// folder: every copy keeps its source's owner and group, never the folder's group.
TEST_F(ServiceTest, CopiesKeepTheirSourcesOwnerAndGroup)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "needs root to give files away";
    constexpr gid_t kShadowLike = 42;
    tmp.makeFolder("src/inner");
    tmp.writeFile("src/inner/secret", "root's", 0640);
    ASSERT_EQ(::lchown((tmp / "src/inner/secret").c_str(), 0, kShadowLike), 0);
    tmp.writeFile("src/users", "user's", 0644);
    giveToNobody(tmp / "src/users");
    giveToNobody(tmp / "src/inner");
    tmp.makeLink("src/link", "users");
    giveToNobody(tmp / "src/link");
    tmp.makeFolder("shared", 02775);
    ASSERT_EQ(::lchown((tmp / "shared").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod((tmp / "shared").c_str(), 02775), 0);

    EXPECT_EQ(connect()->request("CopyFile", copyArgs(tmp / "src", tmp / "shared/copy")), ok(true));
    for (const char* item : {"", "/inner", "/inner/secret", "/users", "/link"})
        EXPECT_EQ(ownerOf(tmp / (std::string("shared/copy") + item)), ownerOf(tmp / (std::string("src") + item)))
            << item;
    EXPECT_EQ(modeOf(tmp / "shared/copy/inner/secret"), 0640);
    EXPECT_EQ(readFile(tmp / "shared/copy/inner/secret"), "root's");
    EXPECT_EQ(modeOf(tmp / "shared/copy/inner") & 02000, 0);
}

// The fixture's end check fails a test whose service ended with a non-zero status.
TEST(ServiceFixtureTest, ServiceEndingBadlyFailsTheTest)
{
    TempFolder tmp;
    ServiceProcess bad(tmp / "run", {"KORVANE_SERVICE_REQUEST_MEMORY=0"});
    EXPECT_NONFATAL_FAILURE(expectCleanEnd(bad, false), "ended with");
    ServiceProcess good(tmp / "run");
    ASSERT_TRUE(good.waitReady());
    expectCleanEnd(good, true);
    EXPECT_TRUE(sanitizerReportIn("==1==ERROR: AddressSanitizer: heap-use-after-free on address"));
    EXPECT_TRUE(sanitizerReportIn("==1==ERROR: LeakSanitizer: detected memory leaks"));
    EXPECT_TRUE(sanitizerReportIn("WARNING: ThreadSanitizer: data race (pid=3)"));
    EXPECT_TRUE(sanitizerReportIn("x.cpp:3:1: runtime error: signed integer overflow"));
    EXPECT_FALSE(sanitizerReportIn("WARN  NComm: connection dropped"));
}

} // namespace
