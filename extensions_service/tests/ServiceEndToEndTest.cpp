// The service program as a process, driven over its socket by a client that encodes by hand.
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/// Threads of the sanitizer's runtime in the service: ThreadSanitizer starts one of its own with the
/// program's first thread, which the service starts before it serves.
constexpr int kRuntimeThreads = kThreadSanitizer ? 1 : 0;

/// The shortest and the longest deadline of the tests that fill every connection slot before a deadline
/// passes. Filling takes a busy machine (or ThreadSanitizer, whose thread starts wait for the new thread)
/// many seconds: a round whose filling outlasted its deadline proves nothing about full slots, and runs
/// again with a deadline of twice the last one, or of twice the filling it measured when that is longer.
/// The last round judges what it saw.
constexpr int kFirstFillDeadline = 4;
constexpr int kLastFillDeadline = 64;

/// The deadline of the next round after one of `deadline` whose filling took `filled` seconds.
int nextFillDeadline(int deadline, double filled)
{
    return std::min(kLastFillDeadline, std::max(2 * deadline, static_cast<int>(2 * filled) + 1));
}

/// Seconds since `start`.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The number of threads of a process (its main thread, the accept thread, one per connection), not counting
/// the sanitizer's.
int threadCount(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8)) - kRuntimeThreads;
    return -1;
}

TEST_F(ServiceTest, HelloHandshakePingAndEndOfTransmission)
{
    auto client = connect();
    EXPECT_EQ(client->serverHello, std::string("VCNC\x00\x00\x01\x2C", 8));
    const Wire& hs = client->handshake;
    ASSERT_NE(hs.get("version"), nullptr);
    EXPECT_EQ(*hs.get("version"), Wire::integer(300));
    EXPECT_EQ(*hs.get("protocol"), Wire::integer(300));
    EXPECT_EQ(*hs.get("client-id"), Wire::str("KorvaneExtensionsService-" + std::to_string(service->pid())));
    ASSERT_NE(hs.get("pid"), nullptr);
    EXPECT_EQ(hs.get("pid")->number, service->pid());

    EXPECT_EQ(client->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
    // A third element is ignored.
    ASSERT_TRUE(client->send(Wire::list({Wire::str("NCOMM_PING"), Wire::map({}), Wire::integer(7)})));
    Wire reply;
    ASSERT_TRUE(client->read(reply));
    EXPECT_EQ(reply, Wire::list({Wire::integer(0), Wire::map({})}));
    // Two requests written before reading are answered in order.
    ASSERT_TRUE(client->sendBytes(encode(Wire::list({Wire::str("Exist"), path(tmp.path())}))
                                  + encode(Wire::list({Wire::str("Exist"), path(tmp / "missing")}))));
    ASSERT_TRUE(client->read(reply));
    EXPECT_EQ(reply, ok(true));
    ASSERT_TRUE(client->read(reply));
    EXPECT_EQ(reply, ok(false));

    ASSERT_TRUE(client->send(Wire::null()));
    EXPECT_TRUE(client->closedByPeer());
}

TEST_F(ServiceTest, BadHellosAndHandshakesCloseTheConnection)
{
    struct Case
    {
        const char* what;
        std::string hello;
        bool handshakeExchanged; // the client's hello was accepted
        Wire handshake;
    };
    const Case cases[] = {
        {"protocol 299", helloBytes(299), false, Wire()},
        {"tag VCNX", helloBytes(300, "VCNX"), false, Wire()},
        {"tag vCNC", helloBytes(300, "vCNC"), false, Wire()},
        {"handshake a list", helloBytes(), true, Wire::list({})},
        {"handshake a string", helloBytes(), true, Wire::str("hello")},
        {"handshake null", helloBytes(), true, Wire::null()},
    };
    for (const Case& c : cases)
    {
        ServiceClient client(service->socketPath());
        std::string hello;
        ASSERT_TRUE(client.sendBytes(c.hello)) << c.what;
        ASSERT_TRUE(client.readBytes(hello, 8)) << c.what;
        EXPECT_EQ(hello, helloBytes()) << c.what;
        if (c.handshakeExchanged)
        {
            Wire theirs;
            ASSERT_TRUE(client.read(theirs)) << c.what;
            client.send(c.handshake);
        }
        EXPECT_TRUE(client.closedByPeer()) << c.what;
    }
    // Any map is a good handshake, the empty one too.
    ServiceClient client(service->socketPath());
    std::string hello;
    Wire theirs;
    ASSERT_TRUE(client.sendBytes(helloBytes()) && client.readBytes(hello, 8) && client.read(theirs));
    ASSERT_TRUE(client.send(Wire::map({})));
    EXPECT_EQ(client.request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
}

TEST_F(ServiceTest, FileCommandsWorkOnARealTree)
{
    tmp.writeFile("src.txt", "source text");
    tmp.writeFile("old.txt", "old");
    tmp.makeFolder("tree/inner");
    tmp.writeFile("tree/inner/leaf.txt", "leaf");
    tmp.makeFolder("empty");
    tmp.makeLink("link", tmp / "src.txt");
    tmp.writeFile("script.sh", "#!/bin/sh\n", 0644);
    auto client = connect();

    struct Case
    {
        std::string request;
        Wire arguments;
        Wire reply;
    };
    const Case cases[] = {
        {"Exist", path(tmp / "src.txt"), ok(true)},
        {"Exist", path("  " + tmp / "src.txt" + "  "), ok(true)},
        {"Exist", path(tmp / "nothing"), ok(false)},
        {"IsFile", path(tmp / "src.txt"), ok(true)},
        {"IsFile", path(tmp / "tree"), ok(false)},
        {"IsFile", path("   "), ok(false)},
        {"IsFile", path(""), ok(false)},
        {"IsDirectory", path(tmp / "tree"), ok(true)},
        {"IsDirectory", path(tmp / "src.txt"), ok(false)},
        {"IsDirectory", path(tmp / "nothing"), ok(false)},
        {"IsLink", path(tmp / "link"), ok(true)},
        {"IsLink", path(tmp / "src.txt"), ok(false)},
        {"directoryIsEmpty", path(tmp / "empty"), ok(true)},
        {"directoryIsEmpty", path(tmp / "tree"), ok(false)},
        {"directoryIsEmpty", path(tmp / "src.txt"), ok(false)},
        {"directoryIsEmpty", path(""), ok(false)},
        {"CreateDirectory", path(tmp / "a/b/c"), ok(true)},
        {"CreateDirectory", path(tmp / "src.txt"), ok(false)},
        {"CreateDirectory", path(" "), ok(false)},
        {"CopyFile", args({{"srcPath", Wire::str(tmp / "src.txt")}, {"destPath", Wire::str(tmp / "old.txt")}}),
         ok(true)},
        {"CopyFile", args({{"srcPath", Wire::str(tmp / "tree")}, {"destPath", Wire::str(tmp / "copy")}}), ok(true)},
        {"CopyFile", args({{"srcPath", Wire::str(tmp / "nothing")}, {"destPath", Wire::str(tmp / "x")}}), ok(false)},
        {"DeleteFile", args({{"srcPath", Wire::str(tmp / "a")}, {"forceDelete", Wire::boolean(true)}}), ok(true)},
        {"DeleteFile", args({{"srcPath", Wire::str(tmp / "empty")}, {"forceDelete", Wire::boolean(false)}}),
         ok(true)},
        {"DeleteFile", args({{"srcPath", Wire::str(tmp / "nothing")}, {"forceDelete", Wire::boolean(false)}}),
         ok(true)},
        {"addExecPermission", path(tmp / "script.sh"), ok(true)},
        {"MakeReadableForAllUsers", path(tmp / "nothing"), ok(true)},
        {"TestConnection", Wire::map({}), ok(::geteuid() == 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client->request(c.request, c.arguments), c.reply)
            << c.request << " " << c.arguments.show() << " gave " << client->request("NCOMM_PING", Wire::map({})).show();

    EXPECT_EQ(readFile(tmp / "old.txt"), "source text");
    EXPECT_EQ(readFile(tmp / "copy/inner/leaf.txt"), "leaf");
    EXPECT_FALSE(entryExists(tmp / "a"));
    EXPECT_FALSE(entryExists(tmp / "empty"));
    EXPECT_EQ(modeOf(tmp / "script.sh"), 0644);
}

// "." and ".." segments are resolved in the text first: "<link>/." is the link, as "<link>/" is, so
// deleting it never empties the folder the link points to.
TEST_F(ServiceTest, DotSegmentsNameTheItemTheTextNames)
{
    tmp.makeFolder("target/sub");
    tmp.writeFile("target/file", "kept");
    tmp.writeFile("target/sub/deep", "kept");
    tmp.makeLink("link", tmp / "target");
    tmp.makeLink("other", tmp / "target");
    tmp.makeFolder("gone/inner");
    auto client = connect();
    auto remove = [&](const std::string& p) {
        return client->request("DeleteFile", args({{"srcPath", Wire::str(p)}, {"forceDelete", Wire::boolean(true)}}));
    };
    EXPECT_EQ(client->request("IsLink", path(tmp / "link/.")), client->request("IsLink", path(tmp / "link/")));
    EXPECT_EQ(remove(tmp / "link/."), ok(true));
    EXPECT_EQ(remove(tmp / "target/sub/../../other/./"), ok(true));
    EXPECT_EQ(remove(tmp / "gone/inner/.."), ok(true));
    EXPECT_FALSE(entryExists(tmp / "link"));
    EXPECT_FALSE(entryExists(tmp / "other"));
    EXPECT_FALSE(entryExists(tmp / "gone"));
    EXPECT_EQ(readFile(tmp / "target/file"), "kept");
    EXPECT_EQ(readFile(tmp / "target/sub/deep"), "kept");
}

TEST_F(ServiceTest, ArgumentErrorsAndUnknownRequestsFailOnlyTheRequest)
{
    tmp.writeFile("keep.txt", "keep");
    auto client = connect();
    EXPECT_EQ(client->request("copyfile", path(tmp / "keep.txt")),
              failed("rozozerezeda::base::VCException", "Unknown request"));
    EXPECT_EQ(client->request("Frobnicate", Wire::map({})), failed("rozozerezeda::base::VCException", "Unknown request"));
    EXPECT_EQ(client->request("CopyFile", path(tmp / "keep.txt")), failed("rozozerezeda::base::VCNullPtr", ""));
    EXPECT_EQ(client->request("CopyFile", args({{"destPath", Wire::str(tmp / "made.txt")}})),
              failed("rozozerezeda::base::VCNullPtr", ""));
    EXPECT_FALSE(entryExists(tmp / "made.txt"));
    EXPECT_EQ(client->request("DeleteFile", path(tmp / "keep.txt")), failed("rozozerezeda::base::VCNullPtr", ""));
    EXPECT_EQ(client->request("DeleteFile", args({{"srcPath", Wire::str(tmp / "keep.txt")},
                                                  {"forceDelete", Wire::integer(1)}})).items.at(1).get("errReason")->text,
              "rozozerezeda::base::VCBadCast");
    EXPECT_TRUE(entryExists(tmp / "keep.txt"));

    const Wire badCast = client->request("Exist", args({{"srcPath", Wire::integer(5)}}));
    ASSERT_EQ(badCast.kind, Wire::kList);
    EXPECT_EQ(badCast.items.at(0), Wire::integer(1));
    EXPECT_EQ(*badCast.items.at(1).get("errReason"), Wire::str("rozozerezeda::base::VCBadCast"));
    EXPECT_EQ(badCast.items.at(1).get("errWhy")->text.rfind("Cannot cast <", 0), 0u);
    EXPECT_EQ(badCast.items.at(1).entries.size(), 2u);

    // The connection goes on after failed requests.
    EXPECT_EQ(client->request("Exist", path(tmp / "keep.txt")), ok(true));
}

TEST_F(ServiceTest, MalformedMessagesCloseOnlyTheirConnection)
{
    auto steady = connect();
    std::mt19937 random(7);
    auto noise = [&](std::size_t n) {
        std::string bytes(n, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        return bytes;
    };
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += encode(Wire::list({})).substr(0, 4) + std::string("\x00\x00\x00\x01", 4);
    const std::string request = encode(Wire::list({Wire::str("Exist"), path(tmp.path())}));
    struct Case
    {
        const char* what;
        std::string bytes;
        bool hangUp; // the client leaves in the middle instead of waiting
    };
    const std::vector<Case> cases = {
        {"first element not a string", encode(Wire::list({Wire::integer(42), Wire::map({})})), false},
        {"only a name", encode(Wire::list({Wire::str("Exist")})), false},
        {"a null name", encode(Wire::list({Wire::null(), Wire::map({})})), false},
        {"not a list", encode(Wire::str("Exist")), false},
        {"unknown type id", std::string("\x00\x00\x00\x0A", 4), false},
        {"negative string length", std::string("\x00\x00\x00\x04\xFF\xFF\xFF\xFC", 8), false},
        {"negative list count", std::string("\x00\x00\x00\x06\xFF\xFF\xFF\xFF", 8), false},
        {"huge string length", std::string("\x00\x00\x00\x04\x7F\xFF\xFF\xFF", 8), false},
        {"huge list count", std::string("\x00\x00\x00\x06\x7F\xFF\xFF\xFF", 8), true},
        {"deep nesting", deep, false},
        {"truncated request", request.substr(0, request.size() - 5), true},
        {"random bytes", noise(4096), true},
    };
    for (const Case& c : cases)
    {
        auto client = connect();
        client->sendBytes(c.bytes);
        if (!c.hangUp)
        {
            EXPECT_TRUE(client->closedByPeer()) << c.what;
        }
        client.reset();
        EXPECT_EQ(steady->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}))
            << "after " << c.what;
    }
    for (int round = 0; round < 20; ++round) // garbage before any hello, and hellos cut short
    {
        ServiceClient client(service->socketPath());
        client.sendBytes(noise(random() % 64));
    }
    EXPECT_EQ(connect()->request("Exist", path(tmp.path())), ok(true));
    EXPECT_EQ(steady->request("Exist", path(tmp.path())), ok(true));
}

TEST_F(ServiceTest, ManyClientsAtOnceGetTheirOwnRepliesInOrder)
{
    tmp.writeFile("present", "x");
    constexpr int kClients = 16;
    constexpr int kRequests = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            ServiceClient client(service->socketPath());
            if (!client.open())
            {
                wrong += kRequests;
                return;
            }
            // Pipeline in batches so that replies must keep their order.
            for (int i = 0; i < kRequests; i += 10)
            {
                std::string batch;
                for (int k = i; k < i + 10; ++k)
                {
                    const bool present = (k + t) % 3 != 0;
                    batch += encode(Wire::list({Wire::str("Exist"), path(tmp / (present ? "present" : "absent"))}));
                }
                client.sendBytes(batch);
                for (int k = i; k < i + 10; ++k)
                {
                    Wire reply;
                    if (!client.read(reply) || reply != ok((k + t) % 3 != 0))
                        ++wrong;
                }
            }
            client.send(Wire::null());
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ServiceTest, SecondCopyLeavesTheFirstAlone)
{
    struct stat before;
    ASSERT_EQ(::lstat(service->socketPath().c_str(), &before), 0);
    ServiceProcess second(runFolder());
    EXPECT_EQ(second.waitExit(), 7);
    EXPECT_EQ(second.standardOutput(), "Plugrove Escalated Server is running, just return!");
    EXPECT_EQ(second.standardError(), "");
    struct stat after;
    ASSERT_EQ(::lstat(service->socketPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
}

TEST_F(ServiceTest, QuitServerAnswersThenEndsAndTheServiceCanStartAgain)
{
    auto idle = connect(); // another connection that is open when the service stops
    auto client = connect();
    EXPECT_EQ(client->request("QuitServer", Wire::map({})),
              Wire::list({Wire::integer(0), Wire::map({{Wire::str("result"), Wire::boolean(false)}})}));
    EXPECT_EQ(service->waitExit(), 0);
    EXPECT_TRUE(idle->closedByPeer());
    EXPECT_FALSE(entryExists(service->socketPath()));
    expectCleanEnd(*service, false);

    service = std::make_unique<ServiceProcess>(runFolder());
    ASSERT_TRUE(service->waitReady()) << service->standardError();
    EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
}

TEST_F(ServiceTest, TerminationSignalStopsTheServiceCleanly)
{
    auto client = connect();
    ::kill(service->pid(), SIGTERM);
    EXPECT_EQ(service->waitExit(), 0);
    EXPECT_TRUE(client->closedByPeer());
}

TEST_F(ServiceTest, SocketAdmitsOnlyRootAndTheService)
{
    struct stat st;
    ASSERT_EQ(::lstat(runFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::lstat(service->socketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (!runsAsRoot())
        GTEST_SKIP() << "needs root to act as another user";

    ::chmod(service->socketPath().c_str(), 0666); // let the stranger reach the socket: the credentials decide
    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(9);
        ServiceClient stranger(service->socketPath());
        if (stranger.fd() < 0)
            ::_exit(2);
        stranger.sendBytes(helloBytes());
        ::_exit(stranger.closedByPeer() ? 0 : 1); // closed before any hello byte
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
}

TEST_F(ServiceTest, DebugLogRecordsEachCommand)
{
    expectCleanEnd(*service, true);
    tmp.makeFolder("log");
    tmp.writeFile("log/PlugroveLog_Debug", "");
    service = std::make_unique<ServiceProcess>(runFolder(), std::vector<std::string>{"KORVANE_SERVICE_LOG_DIR=" + tmp / "log"});
    ASSERT_TRUE(service->waitReady()) << service->standardError();
    auto client = connect();
    client->request("IsFile", path("   "));
    client->request("CopyFile", args({{"srcPath", Wire::str("/nothing/a")}, {"destPath", Wire::str(tmp / "b")}}));
    client->request("QuitServer", Wire::map({}));
    ASSERT_EQ(service->waitExit(), 0);
    const std::string log = readFile(tmp / "log/PlugroveEscalatedPrivilege.log");
    EXPECT_NE(log.find("-Server initialized"), std::string::npos) << log;
    EXPECT_NE(log.find("-isFile Command: Param srcPath:     Result: -168"), std::string::npos) << log;
    EXPECT_NE(log.find("-CopyFile Command: Param srcPath: /nothing/a Param destPath: " + tmp / "b" + " Result: -160"),
              std::string::npos)
        << log;
}

// Map keys a client picks to collide (lists of one length) cost what ordinary keys cost, and a client
// that leaves while its worker reads such a map frees the worker.
TEST_F(ServiceTest, CraftedMapKeysDoNotStallTheWorker)
{
    // [name, map] built as bytes, entry by entry, so that the client's own work stays small beside the
    // service's: the map is encoded last, so its count is the last four bytes of the empty one's, and its
    // entries follow them. A key [a, b] is the head of a list of two and the integers' bytes, each encoded
    // once.
    const std::string keyHead = [] {
        const std::string pair = encode(Wire::list({Wire::integer(0), Wire::integer(0)}));
        return pair.substr(0, pair.size() - 2 * encode(Wire::integer(0)).size());
    }();
    std::vector<std::string> integers;
    for (int i = 0; i < 1024; ++i)
        integers.push_back(encode(Wire::integer(i)));
    ASSERT_EQ(keyHead + integers[300] + integers[7], encode(Wire::list({Wire::integer(300), Wire::integer(7)})));
    auto floodPing = [&](int keys) {
        std::string bytes = encode(Wire::list({Wire::str("NCOMM_PING"), Wire::map({})}));
        bytes.replace(bytes.size() - 4, 4, encode(Wire::integer(keys)).substr(4));
        const std::string null = encode(Wire::null());
        for (int i = 0; i < keys; ++i)
            bytes += keyHead + integers.at(i / 256) + integers[i % 256] + null;
        return bytes;
    };
    auto client = connect();
    ASSERT_TRUE(client->sendBytes(floodPing(40000)));
    Wire reply;
    ASSERT_TRUE(client->read(reply)) << "no reply within the client's wait";
    EXPECT_EQ(reply, Wire::list({Wire::integer(0), Wire::map({})}));

    const int serving = threadCount(service->pid());
    {
        ServiceClient leaving(service->socketPath());
        ASSERT_TRUE(leaving.open());
        leaving.sendBytes(floodPing(60000)); // more than the socket holds: its worker still reads it
    }
    // The first client's worker stays (its deadlines are the fixture's hour), the leaving one's ends.
    EXPECT_TRUE(eventually([&] { return threadCount(service->pid()) == serving; }))
        << threadCount(service->pid()) << " threads, " << serving << " before";
    EXPECT_EQ(client->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
}

// Integers near 2^62 hash as the double they round to, so lists [B+i, B+j] of them share one hash by the
// million. Such a map is refused as hostile once it holds a few dozen of them: the client gets the
// failure reply, its connection is closed, and the service goes on serving.
TEST_F(ServiceTest, MapKeysOfOneHashAreRefusedAsHostile)
{
    constexpr int64_t kBase = int64_t{1} << 62;
    std::vector<std::pair<Wire, Wire>> entries;
    for (int i = 0; i < 40000; ++i)
        entries.emplace_back(Wire::list({Wire::integer64(kBase + i / 200), Wire::integer64(kBase + i % 200)}),
                             Wire::null());
    const std::string flood = encode(Wire::list({Wire::str("NCOMM_PING"), Wire::map(std::move(entries))}));
    auto client = connect();
    client->sendBytes(flood); // fails once the service has closed the connection with the rest unread
    Wire reply;
    ASSERT_TRUE(client->read(reply));
    EXPECT_EQ(reply, failed("rozozerezeda::base::VCHostileInput", "More than 32 map keys with one hash"));
    EXPECT_TRUE(client->closedByPeer());
    EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
    EXPECT_TRUE(eventually([&] {
        const std::string log = service->standardError();
        const std::size_t at = log.find("WARN  NComm: request refused in thread \"NCHost[");
        return at != std::string::npos && log.find("More than 32 map keys with one hash", at) != std::string::npos;
    })) << service->standardError();
}

// Clients that never finish their hello and handshake cannot hold the connection slots: each is
// dropped at the deadline, while a client past its handshake may idle. Every drop is accounted for in
// standard error, in a line or a count. (Fills every slot: in a sanitized build only with
// KORVANE_SERVICE_LONG_RACES set.)
TEST_F(ServiceTest, ConnectionsWithoutAHelloAreDroppedAtTheDeadline)
{
    SKIP_UNLESS_EVERY_SLOT_IS_FILLED_HERE();
    double filled = 0.0;
    for (int deadline = kFirstFillDeadline;; deadline = nextFillDeadline(deadline, filled))
    {
        restartWith({"KORVANE_SERVICE_HELLO_TIMEOUT=" + std::to_string(deadline)});
        auto settled = connect();
        // The main thread, the accept thread and the settled client's worker: the start-up probe is gone.
        ASSERT_TRUE(eventually([&] { return threadCount(service->pid()) == 3; })) << threadCount(service->pid());

        const auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<ServiceClient>> stalled;
        for (int i = 0; i < 252; ++i) // silent
            stalled.push_back(std::make_unique<ServiceClient>(service->socketPath()));
        stalled.push_back(std::make_unique<ServiceClient>(service->socketPath()));
        stalled.back()->sendBytes(helloBytes()); // the hello alone
        stalled.push_back(std::make_unique<ServiceClient>(service->socketPath()));
        stalled.back()->sendBytes(helloBytes() + encode(Wire::map({})).substr(0, 6)); // half a handshake

        // The first drop is written before its slot is free: without its line, no slot was free for the last.
        const std::string drop = "no hello and handshake within " + std::to_string(deadline) + " seconds";
        const auto dropped = [&] { return service->standardError().find(drop) != std::string::npos; };
        // Until the service has taken every one (a worker each beside the three threads), or dropped one first,
        // which the deadline brings at the latest.
        const auto taken = [&] { return threadCount(service->pid()) == 3 + 254 || dropped(); };
        for (int wait = 0; wait * 60 < kLastFillDeadline && !taken(); ++wait)
            eventually(taken);
        ASSERT_TRUE(taken()) << threadCount(service->pid());
        filled = secondsSince(start);
        auto last = std::make_unique<ServiceClient>(service->socketPath()); // all 255 slots are taken
        const bool refused = last->closedByPeer();
        const bool dropsBegan = dropped();
        if (!refused && dropsBegan && deadline < kLastFillDeadline)
            continue; // filling outlasted the deadline: the round proves nothing about full slots
        EXPECT_TRUE(refused || dropsBegan) << "filled in " << secondsSince(start) << " s, deadline " << deadline
                                           << " s";
        for (std::size_t i = 0; i < stalled.size(); ++i) // the service's hello, its handshake once it had ours
        {
            std::string hello;
            Wire handshake;
            EXPECT_TRUE(stalled[i]->readBytes(hello, 8));
            if (i >= 252)
            {
                EXPECT_TRUE(stalled[i]->read(handshake));
            }
            ASSERT_TRUE(stalled[i]->closedByPeer()) << i;
        }
        std::string rest;
        if (!refused) // served after a drop, it is dropped in turn (closedByPeer took the hello's first byte)
        {
            EXPECT_TRUE(last->readBytes(rest, 7) && last->closedByPeer());
        }
        EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));
        EXPECT_EQ(settled->request("NCOMM_PING", Wire::map({})), Wire::list({Wire::integer(0), Wire::map({})}));

        const std::size_t intervals = static_cast<std::size_t>(secondsSince(start) / 10) + 1;
        ::kill(service->pid(), SIGTERM); // the counts held back go out
        ASSERT_EQ(service->waitExit(), 0);
        const std::string log = service->standardError();
        const auto drops = dropsLogged(log, drop);
        EXPECT_EQ(drops.first + drops.second, stalled.size() + (refused ? 0 : 1)) << log.substr(0, 3000);
        EXPECT_GE(drops.first, 1u) << log.substr(0, 3000);
        EXPECT_LE(drops.first, intervals + 1) << log.substr(0, 3000);
        if (refused)
        {
            EXPECT_NE(log.find("255 connections are open"), std::string::npos) << log.substr(0, 2000);
        }
        return;
    }
}

// Values that a client sends reach the logs cut at 1 KiB and escaped, so that a huge value cannot blow
// up the log and a line feed inside it cannot forge a line.
TEST_F(ServiceTest, ClientValuesInTheLogsAreCutAndEscaped)
{
    expectCleanEnd(*service, true);
    tmp.makeFolder("log");
    tmp.writeFile("log/PlugroveLog_Debug", "");
    service = std::make_unique<ServiceProcess>(runFolder(), std::vector<std::string>{"KORVANE_SERVICE_LOG_DIR=" + tmp / "log"});
    ASSERT_TRUE(service->waitReady()) << service->standardError();

    const std::string forged = "x\r\n2026-01-01 00:00:00:000 : ERROR forged\r\n[Debug] forged";
    // Far beyond the cut and the logs' bounds below, and small enough to cost a busy machine little.
    const std::string huge = forged + std::string(64 << 10, 'y');
    {
        auto client = connect(); // a bad request
        client->send(Wire::str(huge));
        EXPECT_TRUE(client->closedByPeer());
    }
    {
        ServiceClient client(service->socketPath()); // a bad handshake
        std::string hello;
        Wire handshake;
        ASSERT_TRUE(client.sendBytes(helloBytes() + encode(Wire::list({Wire::str(huge)}))));
        EXPECT_TRUE(client.readBytes(hello, 8));
        // Gone only once the service has sent its handshake and closed: it read ours whole.
        EXPECT_TRUE(client.read(handshake));
        EXPECT_TRUE(client.closedByPeer());
    }
    auto client = connect();
    EXPECT_EQ(client->request("IsFile", path(forged)), ok(false));
    EXPECT_EQ(client->request("Exist", path(huge)), ok(false));
    client->request("QuitServer", Wire::map({}));
    ASSERT_EQ(service->waitExit(), 0);

    const std::string standardLog = service->standardError();
    const std::string serviceLog = readFile(tmp / "log/PlugroveEscalatedPrivilege.log");
    for (const std::string* log : {&standardLog, &serviceLog})
    {
        EXPECT_LT(log->size(), 16000u);
        EXPECT_EQ(log->find("\n2026-01-01 00:00:00:000 : ERROR forged"), std::string::npos) << *log;
        EXPECT_EQ(log->find("\n[Debug] forged"), std::string::npos) << *log;
    }
    EXPECT_NE(standardLog.find("VCNative bad request: x\\r\\n2026-01-01 00:00:00:000 : ERROR forged\\r\\n"),
              std::string::npos)
        << standardLog;
    EXPECT_NE(standardLog.find("Bad handshake: <"), std::string::npos) << standardLog;
    EXPECT_NE(standardLog.find("yyy...[cut]"), std::string::npos) << standardLog;
    EXPECT_NE(serviceLog.find("-isFile Command: Param srcPath: x\\r\\n2026-01-01 00:00:00:000 : ERROR forged\\r\\n"
                              "[Debug] forged Result: -160"),
              std::string::npos)
        << serviceLog;
    EXPECT_NE(serviceLog.find("yyy...[cut] Result: -168"), std::string::npos) << serviceLog;
}

// Clients past their handshake cannot hold the slots either: 254 idle connections are cut at the idle
// deadline, while a client that keeps sending requests stays; a new client is then served. (Fills every
// slot: in a sanitized build only with KORVANE_SERVICE_LONG_RACES set.)
TEST_F(ServiceTest, IdleAndTrickledConnectionsAreDroppedAtTheirDeadlines)
{
    SKIP_UNLESS_EVERY_SLOT_IS_FILLED_HERE();
    const Wire pong = Wire::list({Wire::integer(0), Wire::map({})});
    double filled = 0.0;
    for (int deadline = kFirstFillDeadline;; deadline = nextFillDeadline(deadline, filled))
    {
        restartWith({"KORVANE_SERVICE_IDLE_TIMEOUT=" + std::to_string(deadline), "KORVANE_SERVICE_REQUEST_TIMEOUT=2"});
        // The start-up probe's slot is free once only the main and the accept threads are left.
        ASSERT_TRUE(eventually([&] { return threadCount(service->pid()) == 2; })) << threadCount(service->pid());

        const auto start = std::chrono::steady_clock::now();
        auto active = connect(); // pings eight times a deadline while the others idle
        std::vector<Wire> replies;
        double longestGap = 0.0; // between two pings sent: the most the service can have waited for one
        std::atomic<bool> done{false};
        std::thread pinger([&] {
            auto sent = std::chrono::steady_clock::now();
            while (!done.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(125 * deadline));
                longestGap = std::max(longestGap, secondsSince(sent));
                sent = std::chrono::steady_clock::now();
                replies.push_back(active->request("NCOMM_PING", Wire::map({})));
            }
        });
        // Hellos and handshakes are sent ahead for all of them, so that they are served together.
        const std::string opening = helloBytes() + encode(Wire::map({{Wire::str("version"), Wire::integer(300)},
                                                                     {Wire::str("protocol"), Wire::integer(300)},
                                                                     {Wire::str("client-id"), Wire::str("idle")},
                                                                     {Wire::str("pid"), Wire::integer(1)}}));
        std::vector<std::unique_ptr<ServiceClient>> idle;
        for (int i = 0; i < 254; ++i)
        {
            idle.push_back(std::make_unique<ServiceClient>(service->socketPath()));
            EXPECT_TRUE(idle.back()->sendBytes(opening));
        }
        for (auto& client : idle)
        {
            std::string hello;
            Wire handshake;
            EXPECT_TRUE(client->readBytes(hello, 8) && client->read(handshake));
        }
        filled = secondsSince(start);
        auto last = std::make_unique<ServiceClient>(service->socketPath()); // all 255 slots are taken
        const bool refused = last->closedByPeer();
        // The first drop is written before its slot is free: without its line, no slot was free for the last.
        const std::string cut = "no request within " + std::to_string(deadline) + " seconds";
        const bool dropsBegan = service->standardError().find(cut) != std::string::npos;
        const bool pingerLate = [&] {
            done = true;
            pinger.join();
            return longestGap >= deadline; // starved, the active client may have idled out
        }();
        if (((!refused && dropsBegan) || pingerLate) && deadline < kLastFillDeadline)
            continue; // filling outlasted the deadline: the round proves nothing
        EXPECT_TRUE(refused || dropsBegan) << "filled in " << secondsSince(start) << " s, deadline " << deadline
                                           << " s";
        for (std::size_t i = 0; i < idle.size(); ++i)
        {
            if (!idle[i]->closedByPeer())
            {
                ADD_FAILURE() << "idle client " << i << " was not cut";
                break;
            }
        }
        std::size_t activeCut = 0;
        if (!pingerLate)
        {
            EXPECT_EQ(replies, std::vector<Wire>(replies.size(), pong));
            EXPECT_EQ(active->request("NCOMM_PING", Wire::map({})), pong); // past the others' deadline
        }
        else if (active->request("NCOMM_PING", Wire::map({})) != pong)
        {
            activeCut = 1;
        }
        EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), pong);

        const std::size_t intervals = static_cast<std::size_t>(secondsSince(start) / 10) + 1;
        ::kill(service->pid(), SIGTERM); // the counts held back go out
        ASSERT_EQ(service->waitExit(), 0);
        const std::string log = service->standardError();
        const auto cuts = dropsLogged(log, cut);
        EXPECT_EQ(cuts.first + cuts.second, idle.size() + activeCut) << log.substr(0, 3000);
        EXPECT_GE(cuts.first, 1u) << log.substr(0, 3000);
        EXPECT_LE(cuts.first, intervals + 1) << log.substr(0, 3000);
        return;
    }
}

// A request trickled one byte at a time is cut at the request deadline although no single wait is long,
// and the service goes on serving.
TEST_F(ServiceTest, TrickledRequestsAreCutAtTheRequestDeadline)
{
    const Wire pong = Wire::list({Wire::integer(0), Wire::map({})});
    restartWith({"KORVANE_SERVICE_REQUEST_TIMEOUT=2"});
    // The request is far longer than the bytes that the deadline lets through at any pace.
    auto trickler = connect();
    const std::string request =
        encode(Wire::list({Wire::str("NCOMM_PING"), Wire::map({{Wire::str("pad"), Wire::str(std::string(400, 'p'))}})}));
    std::size_t sent = 0;
    std::thread trickle([&] {
        for (; sent < request.size(); ++sent)
        {
            if (!trickler->sendBytes(request.substr(sent, 1)))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    EXPECT_TRUE(trickler->closedByPeer());
    trickle.join();
    EXPECT_LT(sent, request.size()) << "the whole request went through";
    EXPECT_EQ(connect()->request("NCOMM_PING", Wire::map({})), pong);

    ::kill(service->pid(), SIGTERM); // the counts held back go out
    ASSERT_EQ(service->waitExit(), 0);
    const std::string log = service->standardError();
    const auto trickled = dropsLogged(log, "a request not complete within 2 seconds");
    EXPECT_EQ(trickled.first + trickled.second, 1u) << log.substr(0, 3000);
}

// A flood of clients beyond the connection limit writes one line, not one per client. (Fills every slot: in
// a sanitized build only with KORVANE_SERVICE_LONG_RACES set.)
TEST_F(ServiceTest, RefusedConnectionsAreLoggedOncePerInterval)
{
    SKIP_UNLESS_EVERY_SLOT_IS_FILLED_HERE();
    std::vector<std::unique_ptr<ServiceClient>> held; // they stay however long the flood takes
    ASSERT_TRUE(eventually([&] { return threadCount(service->pid()) == 2; })) << threadCount(service->pid());
    for (int i = 0; i < 255; ++i)
        held.push_back(connect());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i)
    {
        ServiceClient refused(service->socketPath());
        EXPECT_TRUE(refused.closedByPeer());
    }
    // A line begins an interval of 10 seconds; a pause of a whole interval lets the next one be written.
    const std::size_t intervals = static_cast<std::size_t>(secondsSince(start) / 10) + 1;
    const std::string log = service->standardError();
    const std::size_t lines = occurrences(log, "connections are open");
    EXPECT_GE(lines, 1u) << log.substr(0, 2000);
    EXPECT_LE(lines, intervals) << log.substr(0, 2000);
}

/// The command line takes "--help" (or "-h") alone: the usage on standard output and exit code 0.
/// Anything else gets the usage on standard error and exit code 2. Neither starts the service.
TEST(ServiceStartTest, HelpPrintsTheUsageAndOtherArgumentsAreRefused)
{
    TempFolder tmp;
    const struct
    {
        std::vector<std::string> arguments;
        int code;
        std::string message;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"--verbose"}, 2, "KorvaneExtensionsService: unknown argument --verbose\n"},
        {{"--help", "--help"}, 2, "KorvaneExtensionsService: unknown argument --help\n"},
        {{""}, 2, "KorvaneExtensionsService: unknown argument \n"},
    };
    for (const auto& c : cases)
    {
        ServiceProcess service(tmp / "run", {}, c.arguments);
        const std::string first = c.arguments.front();
        EXPECT_EQ(service.waitExit(), c.code) << first;
        const std::string usage = c.code == 0 ? service.standardOutput() : service.standardError();
        EXPECT_EQ(usage.rfind(c.message + "Usage: KorvaneExtensionsService [--help]\n", 0), 0u) << first << ": " << usage;
        EXPECT_NE(usage.find("KORVANE_SERVICE_MAX_DEPTH"), std::string::npos) << first << ": " << usage;
        EXPECT_EQ(c.code == 0 ? service.standardError() : service.standardOutput(), "") << first;
        EXPECT_FALSE(entryExists(tmp / "run")) << first;
    }
}

/// Start failures: a clear line on standard error and exit code 2.
TEST(ServiceStartTest, FailuresToStartAreReported)
{
    TempFolder tmp;
    tmp.writeFile("file", "");
    tmp.makeFolder("open", 0777);
    tmp.makeFolder("occupied");
    tmp.makeFolder("occupied/com.korvane.extensions.service.sock");
    struct Case
    {
        std::string folder;
        std::vector<std::string> environment;
        std::string message;
    };
    const Case cases[] = {
        {tmp / "file", {}, "is not a folder"},
        {tmp / "missing/deeper", {}, "cannot make the folder"},
        {tmp / "open", {}, "is writable by other users"},
        {tmp / "occupied", {}, "cannot start serving on " + tmp / "occupied/com.korvane.extensions.service.sock"},
        {tmp / "run", {"KORVANE_SERVICE_GROUP=no-such-group-here"}, "unknown group no-such-group-here"},
        {tmp / "run", {"KORVANE_SERVICE_HELLO_TIMEOUT=0"}, "KORVANE_SERVICE_HELLO_TIMEOUT must be a number of seconds"},
        {tmp / "run", {"KORVANE_SERVICE_HELLO_TIMEOUT=10s"}, "from 0.1 to 3600, not 10s"},
        {tmp / "run", {"KORVANE_SERVICE_HELLO_TIMEOUT=1e-300"}, "from 0.1 to 3600, not 1e-300"},
        {tmp / "run", {"KORVANE_SERVICE_HELLO_TIMEOUT=0.09"}, "from 0.1 to 3600, not 0.09"},
        {tmp / "run", {"KORVANE_SERVICE_IDLE_TIMEOUT=0.05"}, "KORVANE_SERVICE_IDLE_TIMEOUT must be a number of seconds"},
        {tmp / "run", {"KORVANE_SERVICE_IDLE_TIMEOUT=3601"}, "from 0.1 to 3600, not 3601"},
        {tmp / "run", {"KORVANE_SERVICE_REQUEST_TIMEOUT=nan"}, "KORVANE_SERVICE_REQUEST_TIMEOUT must be a number"},
        {tmp / "run", {"KORVANE_SERVICE_REQUEST_TIMEOUT=-5"}, "from 0.1 to 3600, not -5"},
    };
    // All started at once, each with a run folder of its own, so that the test waits for one start, not for
    // each in turn.
    std::vector<std::unique_ptr<ServiceProcess>> started;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        std::string folder = c.folder;
        if (folder == tmp / "run")
        {
            folder += std::to_string(i);
            tmp.makeFolder("run" + std::to_string(i));
        }
        started.push_back(std::make_unique<ServiceProcess>(folder, c.environment));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        ServiceProcess& service = *started[i];
        EXPECT_EQ(service.waitExit(), 2) << cases[i].message;
        EXPECT_NE(service.standardError().find(cases[i].message), std::string::npos) << service.standardError();
        EXPECT_EQ(service.standardOutput(), "");
    }
}

} // namespace
