#pragma once
// What the service's end-to-end tests share: reply shapes, argument maps, waiting, and a fixture that runs
// the program in a temporary socket folder.
#include "RaceRounds.h"
#include "ServiceClient.h"
#include "ServiceFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The sanitizer the tests and the service are built with: AddressSanitizer (with UBSan beside it) or
// ThreadSanitizer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERVICE_TESTS_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define SERVICE_TESTS_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SERVICE_TESTS_ADDRESS_SANITIZER)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__) || defined(SERVICE_TESTS_THREAD_SANITIZER)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
inline constexpr bool kSanitized = kAddressSanitizer || kThreadSanitizer;

/// Whether a test that fills every one of the service's 255 connection slots runs: always in the plain
/// build; in a sanitized one, where starting 255 workers on a busy machine takes minutes, only when
/// KORVANE_SERVICE_LONG_RACES is set.
inline bool fillsEverySlotHere()
{
    return !kSanitized || RaceRounds::longRounds() > 0;
}

/// Skips the running test where fillsEverySlotHere() says no.
#define SKIP_UNLESS_EVERY_SLOT_IS_FILLED_HERE()                                                                    \
    if (!fillsEverySlotHere())                                                                                     \
    GTEST_SKIP() << "fills all 255 connection slots: in a sanitized build only with KORVANE_SERVICE_LONG_RACES set"

inline Wire ok(bool answer)
{
    return Wire::list({Wire::integer(0), Wire::map({{Wire::str("results"), Wire::boolean(answer)}})});
}

inline Wire failed(const std::string& reason, const std::string& why)
{
    return Wire::list({Wire::integer(1), Wire::map({{Wire::str("errReason"), Wire::str(reason)},
                                                    {Wire::str("errWhy"), Wire::str(why)}})});
}

inline Wire args(std::vector<std::pair<std::string, Wire>> items)
{
    std::vector<std::pair<Wire, Wire>> entries;
    for (auto& item : items)
        entries.emplace_back(Wire::str(item.first), std::move(item.second));
    return Wire::map(std::move(entries));
}

inline Wire path(const std::string& p)
{
    return args({{"srcPath", Wire::str(p)}});
}

/// Polls (at most 60 seconds, so that a loaded machine does not fail it) until the condition holds.
template <class F> bool eventually(F&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

/// The service started through korvane_syscall_faults with the options ("--refuse-noreplace", "--no-acls"):
/// a launcher for ServiceProcess.
inline std::vector<std::string> withSyscallFaults(std::vector<std::string> options)
{
    options.insert(options.begin(), KORVANE_SYSCALL_FAULTS);
    return options;
}

/// How often the piece occurs in the text.
inline std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

/// The number of lines of standard error that hold the piece, and the sum of the counts "<n> more
/// connections ended by <kind>" whose kind begins with `kind`.
inline std::pair<std::size_t, std::size_t> linesAndCounts(const std::string& log, const std::string& piece,
                                                          const std::string& kind)
{
    std::size_t counted = 0;
    const std::string tail = " more connections ended by " + kind;
    for (std::size_t at = log.find(tail); at != std::string::npos; at = log.find(tail, at + 1))
    {
        const std::size_t begin = log.rfind("NComm: ", at) + 7;
        counted += std::stoul(log.substr(begin, at - begin));
    }
    return {occurrences(log, piece), counted};
}

/// The same for the connections dropped for missing a deadline, `what` naming it ("no request within 60
/// seconds"): the lines of the drops written, and the sum of the counts of the others.
inline std::pair<std::size_t, std::size_t> dropsLogged(const std::string& log, const std::string& what)
{
    return linesAndCounts(log, "\": " + what, "a missed deadline, rozozerezeda::io::VCTimeOut: " + what);
}

/// Fails the running test when the service (stopped with SIGTERM first when `stop`) ended with another status
/// than 0, or wrote a sanitizer's report; its standard error then goes into the failure message.
inline void expectCleanEnd(ServiceProcess& service, bool stop)
{
    if (stop && !service.exited())
        ::kill(service.pid(), SIGTERM);
    const int code = service.waitExit();
    const std::string log = service.standardError();
    EXPECT_EQ(code, 0) << "the service ended with " << code << "; its standard error:\n" << log;
    EXPECT_FALSE(sanitizerReportIn(log)) << "the service ended with a sanitizer's report:\n" << log;
}

/// A running service in a temporary socket folder, with a temporary tree to work on.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = std::make_unique<ServiceProcess>(runFolder());
        ASSERT_TRUE(service->waitReady()) << service->standardError();
    }
    void TearDown() override
    {
        if (service)
            expectCleanEnd(*service, true);
    }
    /// Stops the running service and starts it again with the settings ("NAME=value"), through the launcher
    /// when one is given.
    void restartWith(std::vector<std::string> environment, std::vector<std::string> launcher = {})
    {
        expectCleanEnd(*service, true);
        service = std::make_unique<ServiceProcess>(runFolder(), std::move(environment), std::vector<std::string>{},
                                                   std::vector<int>{}, std::move(launcher));
        ASSERT_TRUE(service->waitReady()) << service->standardError();
    }
    std::string runFolder() const { return tmp / "run"; }
    /// A connection past the hello and the handshake.
    std::unique_ptr<ServiceClient> connect()
    {
        auto client = std::make_unique<ServiceClient>(service->socketPath());
        EXPECT_TRUE(client->open());
        return client;
    }

    TempFolder tmp;
    std::unique_ptr<ServiceProcess> service;
};
