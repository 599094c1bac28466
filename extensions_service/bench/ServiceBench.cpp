// "NCOMM_PING" round trips through the service program, over one connection and over eight in parallel,
// beside a raw Unix-socket echo that moves the same request and reply bytes. Like the service, the echo
// runs in a process of its own, so that both pay the same switches between processes. Each benchmark
// runs several times and the best rate of each counts, which keeps the ratios steady on a busy machine.
// The ratios (service time per round trip over the echo's) are printed last.
// Beside them, a request whose argument map has 40,000 keys [B+i, B+j] of integers near 2^62 (keys that
// share one hash) against one with 40,000 keys [i, j] of small integers, each on a new connection; the
// ratio of their times is printed too.
#include "ServiceClient.h"
#include "ServiceFiles.h"

#include "DisplayReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kRequest = encode(Wire::list({Wire::str("NCOMM_PING"), Wire::map({})}));
const std::string kReply = encode(Wire::list({Wire::integer(0), Wire::map({})}));

/// The service, started once for the whole run.
struct Service
{
    TempFolder tmp;
    ServiceProcess process{tmp / "run"};
    Service()
    {
        if (!process.waitReady())
            std::fprintf(stderr, "the service did not start: %s\n", process.standardError().c_str());
    }
    ~Service() { ::kill(process.pid(), SIGTERM); }
};

Service& service()
{
    static Service instance;
    return instance;
}

/// Serves connections on the socket until killed: reads exactly the request's bytes and answers the
/// reply's bytes, one thread per connection.
[[noreturn]] void runEcho(int listenFd)
{
    for (;;)
    {
        const int connection = ::accept(listenFd, nullptr, nullptr);
        if (connection < 0)
            ::_exit(0);
        std::thread([connection] {
            std::string buffer(kRequest.size(), '\0');
            for (;;)
            {
                std::size_t got = 0;
                while (got < buffer.size())
                {
                    const ssize_t n = ::recv(connection, &buffer[got], buffer.size() - got, 0);
                    if (n <= 0)
                    {
                        ::close(connection);
                        return;
                    }
                    got += static_cast<std::size_t>(n);
                }
                if (::send(connection, kReply.data(), kReply.size(), MSG_NOSIGNAL) < 0)
                {
                    ::close(connection);
                    return;
                }
            }
        }).detach();
    }
}

/// The echo in a child process, started before the benchmark makes any thread.
struct EchoServer
{
    TempFolder tmp;
    std::string path = tmp / "echo.sock";
    pid_t pid = -1;

    void start()
    {
        const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd, 64) != 0)
        {
            std::fprintf(stderr, "the echo server did not start\n");
            return;
        }
        pid = ::fork();
        if (pid == 0)
            runEcho(listenFd);
        ::close(listenFd);
    }
    ~EchoServer()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

EchoServer& echo()
{
    static EchoServer instance;
    return instance;
}

void BM_ServicePing(benchmark::State& state)
{
    ServiceClient client(service().process.socketPath());
    if (!client.open())
    {
        state.SkipWithError("cannot open a connection to the service");
        return;
    }
    std::string reply;
    for (auto _ : state)
    {
        if (!client.sendBytes(kRequest) || !client.readBytes(reply, kReply.size()) || reply != kReply)
        {
            state.SkipWithError("bad reply");
            break;
        }
    }
    client.send(Wire::null());
    state.counters["round_trips"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

void BM_RawEcho(benchmark::State& state)
{
    ServiceClient client(echo().path);
    if (client.fd() < 0)
    {
        state.SkipWithError("cannot connect to the echo server");
        return;
    }
    std::string reply;
    for (auto _ : state)
    {
        if (!client.sendBytes(kRequest) || !client.readBytes(reply, kReply.size()))
        {
            state.SkipWithError("echo failed");
            break;
        }
    }
    state.counters["round_trips"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

constexpr int kMapKeys = 40000;

/// NCOMM_PING with kMapKeys two-integer list keys: small integers, or integers near 2^62 that all round to
/// one double and so share one hash.
std::string mapRequest(bool colliding)
{
    const int64_t base = colliding ? int64_t{1} << 62 : 0;
    std::vector<std::pair<Wire, Wire>> entries;
    entries.reserve(kMapKeys);
    for (int i = 0; i < kMapKeys; ++i)
        entries.emplace_back(Wire::list({Wire::integer64(base + i / 200), Wire::integer64(base + i % 200)}),
                             Wire::null());
    return encode(Wire::list({Wire::str("NCOMM_PING"), Wire::map(std::move(entries))}));
}

void BM_MapKeysRequest(benchmark::State& state)
{
    const bool colliding = state.range(0) != 0;
    static const std::string requests[2] = {mapRequest(false), mapRequest(true)};
    const std::string& request = requests[colliding ? 1 : 0];
    for (auto _ : state)
    {
        ServiceClient client(service().process.socketPath());
        if (!client.open())
        {
            state.SkipWithError("cannot open a connection to the service");
            break;
        }
        client.sendBytes(request); // a refused request ends the connection before all of it is sent
        Wire reply;
        if (!client.read(reply) || reply.kind != Wire::kList || reply.items.empty())
        {
            state.SkipWithError("no reply");
            break;
        }
    }
    state.SetLabel(colliding ? "keys of one hash" : "ordinary keys");
    state.counters["requests"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_MapKeysRequest)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_ServicePing)->Threads(1)->Threads(8)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_RawEcho)->Threads(1)->Threads(8)->UseRealTime()->Repetitions(kRepetitions);

/// Keeps the best round-trip rate of each benchmark so that the ratios can be printed after the table.
class RatioReporter : public benchkit::DisplayReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        DisplayReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const auto requests = run.counters.find("requests");
            if (requests != run.counters.end())
            {
                double& best = rates[run.report_label];
                best = std::max(best, requests->second.value);
            }
            const auto counter = run.counters.find("round_trips");
            if (counter == run.counters.end())
                continue;
            double& best = rates[run.run_name.function_name + "/" + run.run_name.threads];
            best = std::max(best, counter->second.value);
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    echo().start();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* threads : {"threads:1", "threads:8"})
    {
        const auto service = reporter.rates.find(std::string("BM_ServicePing/") + threads);
        const auto raw = reporter.rates.find(std::string("BM_RawEcho/") + threads);
        if (service != reporter.rates.end() && raw != reporter.rates.end() && service->second > 0)
            std::fprintf(reporter.Summary(), "NCOMM_PING over %s: best %.0f round trips/s, raw echo %.0f/s, time ratio %.3f (goal: at "
                        "most 1.2)\n",
                        threads, service->second, raw->second, raw->second / service->second);
    }
    const auto ordinary = reporter.rates.find("ordinary keys");
    const auto colliding = reporter.rates.find("keys of one hash");
    if (ordinary != reporter.rates.end() && colliding != reporter.rates.end() && colliding->second > 0)
        std::printf("A map of %d keys [B+i, B+j] near 2^62 (one hash): best %.1f requests/s, %d ordinary keys "
                    "%.1f/s, time ratio %.3f (goal: at most 2)\n",
                    kMapKeys, colliding->second, kMapKeys, ordinary->second, ordinary->second / colliding->second);
    benchmark::Shutdown();
    return 0;
}
