// What bounds the service's memory and its standard error against many or misbehaving clients, and how it
// starts without a usable log folder.
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <string>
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
// small requests go on, and once the first request is answered the large one fits again.
TEST_F(ServiceTest, RequestsBeyondTheSharedMemoryBudgetAreRefused)
{
    restartWith({"KORVANE_SERVICE_REQUEST_MEMORY=8"});
    const std::string held = pingCarrying(7 << 20);
    auto holder = connect();
    ASSERT_TRUE(holder->sendBytes(held.substr(0, 6 << 20)));

    const std::string large = pingCarrying(3 << 20);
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

    ASSERT_TRUE(holder->sendBytes(held.substr(6 << 20)));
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
// error (as for the first of them), then a count once the interval ends or the service stops.
TEST_F(ServiceTest, BadRequestsAndHangUpsWriteOneLineThenACount)
{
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
    EXPECT_TRUE(eventually([&] {
        for (int i = 0; i < kHangUps; ++i)
            if (readFile(tmp / std::to_string(i)).size() != 2u << 20)
                return false;
        return service->standardError().find("send() failed") != std::string::npos;
    })) << service->standardError().substr(0, 3000);
    const std::string during = service->standardError();
    EXPECT_EQ(occurrences(during, "VCNative bad request: Exist"), 1u) << during.substr(0, 3000);
    EXPECT_EQ(occurrences(during, "send() failed"), 1u) << during.substr(0, 3000);
    EXPECT_EQ(occurrences(during, "NComm error in thread"), 2u) << during.substr(0, 3000);
    EXPECT_LT(during.size(), 8000u);

    ::kill(service->pid(), SIGTERM);
    ASSERT_EQ(service->waitExit(), 0);
    const std::string after = service->standardError();
    EXPECT_NE(after.find("ERROR NComm: 59 more connections ended by rozozerezeda::base::VCException: "
                         "VCNative bad request in the last 10 seconds"),
              std::string::npos)
        << after.substr(0, 4000);
    EXPECT_NE(after.find("more connections ended by rozozerezeda::system::VCSysError: send() failed"),
              std::string::npos)
        << after.substr(0, 4000);
    service.reset();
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
