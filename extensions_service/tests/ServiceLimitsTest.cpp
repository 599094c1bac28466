// What bounds the service's memory and its standard error against many or misbehaving clients, and how it
// starts without a usable log folder.
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

/// A ping whose argument map holds a string of `bytes` bytes.
std::string pingCarrying(std::size_t bytes)
{
    return encode(Wire::list({Wire::str("NCOMM_PING"), args({{"load", Wire::str(std::string(bytes, 'x'))}})}));
}

const Wire pong = Wire::list({Wire::integer(0), Wire::map({})});

// One budget of request memory for all connections: while one client holds most of it with a request
// still arriving, another's large request is refused with the failure reply and its connection closed,
// small requests go on, and once the first request is answered the large one fits again. A string is
// counted as the service holds it: its bytes and its UTF-16 units, three bytes for each byte.
TEST_F(ServiceTest, RequestsBeyondTheSharedMemoryBudgetAreRefused)
{
    restartWith({"KORVANE_SERVICE_REQUEST_MEMORY=8"});
    const std::string held = pingCarrying(2 << 20);
    auto holder = connect();
    ASSERT_TRUE(holder->sendBytes(held.substr(0, 3 << 19)));

    const std::string large = pingCarrying(3 << 19);
    bool refused = false;
    ASSERT_TRUE(eventually([&] { // until the service has read what the holder sent
        auto client = connect();
        client->sendBytes(large);
        Wire reply;
        if (!client->read(reply))
            return false;
        refused = reply.kind == Wire::kList && reply != pong;
        if (refused)
        {
            EXPECT_EQ(*reply.items.at(1).get("errReason"), Wire::str("rozozerezeda::io::VCBudgetExceeded"));
            EXPECT_EQ(*reply.items.at(1).get("errWhy"),
                      Wire::str("Requests in flight would take more than 8388608 bytes"));
            EXPECT_TRUE(client->closedByPeer());
        }
        return refused;
    }));
    EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), pong);

    ASSERT_TRUE(holder->sendBytes(held.substr(3 << 19)));
    Wire reply;
    ASSERT_TRUE(holder->read(reply));
    EXPECT_EQ(reply, pong);
    EXPECT_TRUE(eventually([&] { // the holder's request is given back once its worker has let go of it
        auto again = connect();
        Wire answer;
        return again->sendBytes(large) && again->read(answer) && answer == pong;
    }));
    EXPECT_EQ(holder->request("NCOMM_PING", Wire::map({})), pong);
}

TEST(ServiceStartTest, RequestMemoryMustBeAWholeNumberOfMebibytes)
{
    TempFolder tmp;
    for (const std::string value : {"0", "-1", "65537", "8M", "1.5", " 8"})
    {
        ServiceProcess service(tmp / "run", {"KORVANE_SERVICE_REQUEST_MEMORY=" + value});
        EXPECT_EQ(service.waitExit(), 2) << value;
        EXPECT_NE(service.standardError().find("KORVANE_SERVICE_REQUEST_MEMORY must be a whole number of mebibytes "
                                               "from 1 to 65536, not " + value),
                  std::string::npos)
            << service.standardError();
    }
}

// Clients that send bad requests, or hang up before their reply, write one line each kind on standard
// error per interval of 10 seconds (as for the first of them), and the others are counted, the count
// written once the interval ends or the service stops. However long the work takes, every failed
// connection is accounted for and the lines stay few.
TEST_F(ServiceTest, BadRequestsAndHangUpsWriteOneLineThenACount)
{
    const auto start = std::chrono::steady_clock::now();
    constexpr int kBad = 60;
    for (int i = 0; i < kBad; ++i)
    {
        auto client = connect();
        client->send(Wire::str("Exist"));
        EXPECT_TRUE(client->closedByPeer());
    }
    tmp.writeFile("big", std::string(2 << 20, 'b'));
    constexpr int kHangUps = 20;
    for (int i = 0; i < kHangUps; ++i) // gone while the service copies
    {
        auto client = connect();
        client->send(Wire::list({Wire::str("CopyFile"), args({{"srcPath", Wire::str(tmp / "big")},
                                                             {"destPath", Wire::str(tmp / std::to_string(i))}})}));
    }
    // The copies end in their own time, each copy appearing whole under its name; their sizes say when all
    // are done, without reading them back.
    const auto copied = [&] {
        for (int i = 0; i < kHangUps; ++i)
        {
            struct stat st;
            if (::stat((tmp / std::to_string(i)).c_str(), &st) != 0 || st.st_size != off_t{2} << 20)
                return false;
        }
        return service->standardError().find("send() failed") != std::string::npos;
    };
    for (int wait = 0; wait < 30 && !copied(); ++wait)
        eventually(copied);
    ASSERT_TRUE(copied()) << service->standardError().substr(0, 3000);
    const auto intervals = static_cast<std::size_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count() / 10 + 1);
    const std::string during = service->standardError();
    EXPECT_GE(occurrences(during, "VCNative bad request: Exist"), 1u) << during.substr(0, 3000);
    EXPECT_LE(occurrences(during, "VCNative bad request: Exist"), intervals + 1) << during.substr(0, 3000);
    EXPECT_LE(occurrences(during, "ERROR rozozerezeda::system::VCSysError: send() failed"), intervals + 1)
        << during.substr(0, 3000);
    EXPECT_LE(occurrences(during, "NComm error in thread"), 2 * (intervals + 1)) << during.substr(0, 3000);
    EXPECT_LT(during.size(), 8000u * intervals);

    ::kill(service->pid(), SIGTERM);
    ASSERT_EQ(service->waitExit(), 0);
    const std::string after = service->standardError();
    const auto bad = linesAndCounts(after, "VCNative bad request: Exist",
                                    "rozozerezeda::base::VCException: VCNative bad request in the last 10 seconds");
    EXPECT_EQ(bad.first + bad.second, static_cast<std::size_t>(kBad)) << after.substr(0, 4000);
    EXPECT_LE(bad.first, intervals + 1) << after.substr(0, 4000);
    const auto hangUps = linesAndCounts(after, "ERROR rozozerezeda::system::VCSysError: send() failed",
                                        "rozozerezeda::system::VCSysError: send() failed");
    const std::size_t hangUpLines = hangUps.first;
    EXPECT_GE(hangUpLines, 1u) << after.substr(0, 4000);
    EXPECT_LE(hangUpLines, intervals + 1) << after.substr(0, 4000);
    EXPECT_GE(hangUpLines + hangUps.second, 1u) << after.substr(0, 4000);
    EXPECT_LE(hangUpLines + hangUps.second, static_cast<std::size_t>(kHangUps)) << after.substr(0, 4000);
}

/// The open-file limit under which the process has exactly `room` descriptors free (some it inherited
/// may lie above it); 0 when its descriptors cannot be listed.
rlim_t limitLeavingRoom(pid_t pid, int room)
{
    DIR* folder = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!folder)
        return 0;
    std::vector<int> open;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            open.push_back(std::atoi(entry->d_name));
    ::closedir(folder);
    std::sort(open.begin(), open.end());
    int fd = 0;
    for (auto next = open.begin();; ++fd)
    {
        if (next != open.end() && *next == fd)
            ++next;
        else if (--room == 0)
            return static_cast<rlim_t>(fd + 1);
    }
}

// Clients dropped for missing a deadline write one line of each deadline per interval of 10 seconds, and
// the others are counted: a client that holds many connections without a hello, or idles with them, cannot
// grow standard error without end.
TEST_F(ServiceTest, DroppedConnectionsWriteOneLineThenACount)
{
    constexpr std::size_t kDropped = 40;
    const struct
    {
        const char* setting;
        std::string deadline; // what the lines say
        bool handshake;       // whether the clients get past the handshake before they fall silent
    } cases[] = {
        {"KORVANE_SERVICE_HELLO_TIMEOUT=1", "no hello and handshake within 1 seconds", false},
        {"KORVANE_SERVICE_IDLE_TIMEOUT=1", "no request within 1 seconds", true},
    };
    for (const auto& c : cases)
    {
        restartWith({c.setting});
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<ServiceClient>> silent;
        for (std::size_t i = 0; i < kDropped; ++i)
        {
            silent.push_back(std::make_unique<ServiceClient>(service->socketPath()));
            std::string hello;
            EXPECT_TRUE(c.handshake ? silent.back()->open() : silent.back()->readBytes(hello, 8)) << c.setting;
        }
        for (auto& client : silent)
            ASSERT_TRUE(client->closedByPeer()) << c.setting;
        const std::size_t intervals = static_cast<std::size_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count() / 10 + 1);
        ::kill(service->pid(), SIGTERM); // the counts held back go out
        ASSERT_EQ(service->waitExit(), 0);
        const std::string log = service->standardError();
        const auto [lines, counted] = dropsLogged(log, c.deadline);
        EXPECT_GE(lines, 1u) << log.substr(0, 3000);
        EXPECT_LE(lines, intervals) << log.substr(0, 3000);
        EXPECT_EQ(lines + counted, kDropped) << log.substr(0, 3000);
        EXPECT_LT(log.size(), 1000u * intervals) << log.substr(0, 3000);
    }
}

// With its descriptors used up the service cannot accept a client: it writes one line of that per
// interval of 10 seconds, counts the tries after it, and serves again once descriptors are free.
TEST_F(ServiceTest, FailedAcceptsWriteOneLineThenACountAndServingGoesOn)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "UBSan checks a type it meets for the first time through a pipe: with no descriptor left "
                        "that check fails, and reports a fault that is not there";
    restartWith({"KORVANE_SERVICE_HELLO_TIMEOUT=3600"});
    const auto start = std::chrono::steady_clock::now();
    // Room for eight more descriptors, and twice as many clients, each with its hello sent.
    const rlim_t cap = limitLeavingRoom(service->pid(), 8);
    ASSERT_GT(cap, 0u);
    const rlimit limit{cap, cap};
    ASSERT_EQ(::prlimit(service->pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    std::vector<std::unique_ptr<ServiceClient>> clients;
    for (int i = 0; i < 16; ++i)
    {
        clients.push_back(std::make_unique<ServiceClient>(service->socketPath()));
        ASSERT_TRUE(clients.back()->sendBytes(helloBytes()));
    }
    const std::string line = "ERROR rozozerezeda::system::VCSysError: accept() failed <24: Too many open files>";
    const std::string count = " more accepts failed with rozozerezeda::system::VCSysError: accept() failed <24 in the "
                              "last 10 seconds";
    // Until the tries of the first interval are counted (or lines pile up).
    ASSERT_TRUE(eventually([&] {
        const std::string log = service->standardError();
        return log.find(count) != std::string::npos || occurrences(log, line) > 2;
    })) << service->standardError().substr(0, 3000);
    clients.clear();
    EXPECT_EQ(connect()->request("Exist", path(tmp.path())), ok(true));

    const std::size_t intervals = static_cast<std::size_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count() / 10 + 1);
    ::kill(service->pid(), SIGTERM);
    ASSERT_EQ(service->waitExit(), 0);
    const std::string log = service->standardError();
    EXPECT_GE(occurrences(log, line), 1u) << log.substr(0, 3000);
    EXPECT_LE(occurrences(log, line), intervals + 1) << log.substr(0, 3000);
    EXPECT_LE(occurrences(log, count), intervals + 1) << log.substr(0, 3000);
    EXPECT_LT(log.size(), 2000u * intervals) << log.substr(0, 3000);
}

// A service started with standard descriptors closed has them opened on /dev/null, so that no file it
// opens later (its lock file first) takes their numbers and gets its log lines.
TEST(ServiceStartTest, ClosedStandardDescriptorsLeadNoLogIntoItsFiles)
{
    TempFolder tmp;
    const std::vector<int> closedSets[] = {{2}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : closedSets)
    {
        ServiceProcess service(tmp / "run", {}, {}, closed);
        ASSERT_TRUE(service.waitReady()) << closed.size();
        {
            ServiceClient client(service.socketPath());
            ASSERT_TRUE(client.open());
            client.send(Wire::str("Exist")); // a bad request: an error line on standard error
            EXPECT_TRUE(client.closedByPeer());
        }
        ServiceClient client(service.socketPath());
        ASSERT_TRUE(client.open());
        EXPECT_EQ(client.request("NCOMM_PING", Wire::map({})), pong);
        ::kill(service.pid(), SIGTERM);
        EXPECT_EQ(service.waitExit(), 0) << closed.size();
        EXPECT_EQ(readFile(tmp / "run/service.lock"), "") << closed.size() << " closed";
    }
}

// The service reads its umask at start: a first copy made when its descriptors run out gets the mode that
// the umask allows, as every later copy does, whatever room is left for reading the umask then.
TEST_F(ServiceTest, TheUmaskHoldsForACopyMadeWithoutDescriptorsToSpare)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "UBSan checks a type it meets for the first time through a pipe: with no descriptor left "
                        "that check fails, and reports a fault that is not there";
    tmp.writeFile("source", "data", 0644);
    struct StrictUmask // the service inherits it
    {
        const mode_t previous = ::umask(077);
        ~StrictUmask() { ::umask(previous); }
    } strict;
    // From no room upwards, until the first copy that the room lets through.
    bool copied = false;
    for (int room = 1; room <= 32 && !copied; ++room)
    {
        restartWith({});
        auto client = connect();
        rlimit before{};
        ASSERT_EQ(::prlimit(service->pid(), RLIMIT_NOFILE, nullptr, &before), 0) << std::strerror(errno);
        const rlimit limit{limitLeavingRoom(service->pid(), room), before.rlim_max};
        ASSERT_GT(limit.rlim_cur, 0u);
        ASSERT_EQ(::prlimit(service->pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
        const std::string target = tmp / ("copy" + std::to_string(room));
        copied = client->request("CopyFile", args({{"srcPath", Wire::str(tmp / "source")},
                                                   {"destPath", Wire::str(target)}})) == ok(true);
        if (copied)
        {
            EXPECT_EQ(modeOf(target), 0600) << "with room for " << room << " descriptors";
        }
    }
    EXPECT_TRUE(copied);
}

// A log folder that does not exist: the service starts, keeps its log off and says so once.
TEST_F(ServiceTest, MissingLogFolderLeavesTheLogOffWithOneWarning)
{
    restartWith({"KORVANE_SERVICE_LOG_DIR=" + tmp / "no-log-folder"});
    EXPECT_EQ(connect()->request("Exist", path(tmp.path())), ok(true));
    const std::string log = service->standardError();
    EXPECT_EQ(occurrences(log, "WARN"), 1u) << log;
    EXPECT_NE(log.find("WARN  KorvaneExtensionsService: no service log, its folder cannot be used: "), std::string::npos)
        << log;
    EXPECT_NE(log.find(tmp / "no-log-folder"), std::string::npos) << log;
    EXPECT_FALSE(entryExists(tmp / "no-log-folder"));
}

} // namespace
