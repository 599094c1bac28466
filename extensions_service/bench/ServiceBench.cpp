// "NCOMM_PING" round trips through the service program, over one connection and over eight in parallel,
// beside a raw Unix-socket echo that moves the same request and reply bytes. Like the service, the echo
// runs in a process of its own, so that both pay the same switches between processes. Each benchmark
// runs several times and the best rate of each counts, which keeps the ratios steady on a busy machine.
// The ratios (service time per round trip over the echo's) are printed last.
// Beside them, a request whose argument map has 40,000 keys [B+i, B+j] of integers near 2^62 (keys that
// share one hash) against one with 40,000 keys [i, j] of small integers, each on a new connection; the
// ratio of their times is printed too.
// Then what a request costs by its size and by the depth of its tree: the service's peak memory (VmHWM,
// reset before each request) while it answers "Exist" for a path of 16 MiB of "/a" segments, per byte
// of the path, against the same for a path of 64 KiB; and the time per level of copying and deleting a
// chain of 1,000 folders (within the default depth limit) against a chain of 20.
// Then the time per component of a CopyFile whose source path has 40,000 missing folders on the way,
// against the same for 10,000; last, the bytes the service writes to copy a sparse file per byte the file
// holds on disk, against the same for a file without holes.
#include "ServiceClient.h"
#include "ServiceFiles.h"

#include "DisplayReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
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

/// A field of /proc/<pid>/status in kibibytes; -1 when it cannot be read.
long statusKiB(pid_t pid, const char* field)
{
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "re");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::atol(line + length + 1);
    std::fclose(status);
    return value;
}

/// The service's peak memory above what it held before, per byte of a path of state.range(0) bytes.
void BM_PathRequestMemory(benchmark::State& state)
{
    std::string segments;
    while (segments.size() < static_cast<std::size_t>(state.range(0)))
        segments += "/a";
    const std::string request = encode(Wire::list({Wire::str("Exist"), Wire::map({{Wire::str("srcPath"),
                                                                                    Wire::str(segments)}})}));
    const pid_t pid = service().process.pid();
    double worst = 0.0;
    for (auto _ : state)
    {
        ServiceClient client(service().process.socketPath());
        if (!client.open())
        {
            state.SkipWithError("cannot open a connection to the service");
            break;
        }
        FILE* clear = std::fopen(("/proc/" + std::to_string(pid) + "/clear_refs").c_str(), "we");
        if (!clear)
        {
            state.SkipWithError("cannot reset the service's peak memory");
            break;
        }
        std::fputs("5", clear); // the peak starts again from what is held now
        std::fclose(clear);
        const long before = statusKiB(pid, "VmRSS");
        client.sendBytes(request);
        Wire reply;
        if (!client.read(reply))
        {
            state.SkipWithError("no reply");
            break;
        }
        const long peak = statusKiB(pid, "VmHWM");
        worst = std::max(worst, 1024.0 * static_cast<double>(peak - before) / static_cast<double>(segments.size()));
    }
    state.counters["peak_bytes_per_path_byte"] = worst;
}

/// A chain of state.range(0) folders copied and then deleted by the service, per level.
void BM_DeepChain(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    TempFolder tmp;
    tmp.makeFolder("chain");
    {
        int fd = ::open((tmp / "chain").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && fd >= 0; ++i)
        {
            ::mkdirat(fd, "d", 0755);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ServiceClient client(service().process.socketPath());
    if (!client.open())
    {
        state.SkipWithError("cannot open a connection to the service");
        return;
    }
    const Wire copy = Wire::map({{Wire::str("srcPath"), Wire::str(tmp / "chain")},
                                 {Wire::str("destPath"), Wire::str(tmp / "copy")}});
    const Wire remove = Wire::map({{Wire::str("srcPath"), Wire::str(tmp / "copy")},
                                   {Wire::str("forceDelete"), Wire::boolean(true)}});
    for (auto _ : state)
    {
        const Wire copied = client.request("CopyFile", copy);
        const Wire removed = client.request("DeleteFile", remove);
        const auto succeeded = [](const Wire& reply) {
            return reply.kind == Wire::kList && !reply.items.empty() && reply.items[0].number == 0;
        };
        if (!succeeded(copied) || !succeeded(removed))
        {
            state.SkipWithError("the copy or the delete failed");
            break;
        }
    }
    client.request("DeleteFile", Wire::map({{Wire::str("srcPath"), Wire::str(tmp / "chain")},
                                            {Wire::str("forceDelete"), Wire::boolean(true)}}));
    state.counters["levels"] = benchmark::Counter(static_cast<double>(state.iterations()) * levels,
                                                  benchmark::Counter::kIsRate);
}

/// CopyFile of a source whose path has state.range(0) missing folders on the way, per component.
void BM_MissingPathComponents(benchmark::State& state)
{
    const int components = static_cast<int>(state.range(0));
    TempFolder tmp;
    std::string source = tmp.path();
    for (int i = 0; i < components; ++i)
        source += "/missing-folder";
    ServiceClient client(service().process.socketPath());
    if (!client.open())
    {
        state.SkipWithError("cannot open a connection to the service");
        return;
    }
    const Wire copy = Wire::map({{Wire::str("srcPath"), Wire::str(source)},
                                 {Wire::str("destPath"), Wire::str(tmp / "copy")}});
    for (auto _ : state)
    {
        const Wire copied = client.request("CopyFile", copy);
        const Wire* results = copied.kind == Wire::kList && copied.items.size() == 2 ? copied.items[1].get("results")
                                                                                        : nullptr;
        if (!results || results->number != 0)
        {
            state.SkipWithError("the copy of a missing source did not fail");
            break;
        }
    }
    state.counters["components"] = benchmark::Counter(static_cast<double>(state.iterations()) * components,
                                                      benchmark::Counter::kIsRate);
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_PathRequestMemory)->Arg(64 << 10)->Arg(16 << 20)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DeepChain)->Arg(20)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_MapKeysRequest)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_ServicePing)->Threads(1)->Threads(8)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_RawEcho)->Threads(1)->Threads(8)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_MissingPathComponents)->Arg(10000)->Arg(40000)->UseRealTime()->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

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
            const auto memory = run.counters.find("peak_bytes_per_path_byte");
            if (memory != run.counters.end())
            {
                double& worst = rates["memory/" + run.run_name.args];
                worst = std::max(worst, memory->second.value);
            }
            const auto levels = run.counters.find("levels");
            if (levels != run.counters.end())
            {
                double& best = rates["levels/" + run.run_name.args];
                best = std::max(best, levels->second.value);
            }
            const auto components = run.counters.find("components");
            if (components != run.counters.end())
            {
                double& best = rates["components/" + run.run_name.args];
                best = std::max(best, components->second.value);
            }
            const auto requests = run.counters.find("requests");
            if (requests != run.counters.end())
            {
                double& best = rates[run.report_label];
                best = std::max(best, requests->second.value);
            }
            const auto written = run.counters.find("written_per_disk_byte");
            if (written != run.counters.end())
            {
                double& worst = rates["written/" + run.run_name.args];
                worst = std::max(worst, written->second.value);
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

/// Bytes that the process has written (wchar of /proc/<pid>/io); -1 when it cannot be read.
long long bytesWritten(pid_t pid)
{
    FILE* io = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "re");
    if (!io)
        return -1;
    char line[256];
    long long value = -1;
    while (std::fgets(line, sizeof line, io))
        if (std::strncmp(line, "wchar:", 6) == 0)
            value = std::atoll(line + 6);
    std::fclose(io);
    return value;
}

/// Bytes that the service writes to copy a file, per byte that the file holds on disk: a file of 1 MiB
/// (state.range(0) 0, the baseline), or a file of 256 MiB with 1 MiB of data in 16 pieces and holes between
/// them (1).
void BM_SparseFileCopy(benchmark::State& state)
{
    constexpr off_t kPiece = 64 << 10;
    constexpr int kPieces = 16;
    const bool sparse = state.range(0) != 0;
    const off_t spacing = sparse ? 16 << 20 : kPiece;
    TempFolder tmp;
    {
        const int fd = ::open((tmp / "source").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::string piece(static_cast<std::size_t>(kPiece), 'x');
        for (int i = 0; i < kPieces && fd >= 0; ++i)
            (void)!::pwrite(fd, piece.data(), piece.size(), i * spacing);
        if (fd < 0 || ::ftruncate(fd, kPieces * spacing) != 0)
        {
            state.SkipWithError("cannot write the source");
            return;
        }
        ::close(fd);
    }
    struct stat st;
    ::stat((tmp / "source").c_str(), &st);
    const double onDisk = static_cast<double>(st.st_blocks) * 512;
    ServiceClient client(service().process.socketPath());
    if (!client.open())
    {
        state.SkipWithError("cannot open a connection to the service");
        return;
    }
    const Wire copy = Wire::map({{Wire::str("srcPath"), Wire::str(tmp / "source")},
                                 {Wire::str("destPath"), Wire::str(tmp / "copy")}});
    const pid_t pid = service().process.pid();
    double written = 0.0;
    for (auto _ : state)
    {
        const long long before = bytesWritten(pid);
        const Wire copied = client.request("CopyFile", copy);
        const long long after = bytesWritten(pid);
        if (copied.kind != Wire::kList || before < 0 || after < 0)
        {
            state.SkipWithError("no reply, or the service's bytes written cannot be read");
            break;
        }
        written += static_cast<double>(after - before);
    }
    state.SetLabel(sparse ? "256 MiB with 1 MiB of data" : "1 MiB");
    state.counters["written_per_disk_byte"] =
        written / std::max(1.0, onDisk * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SparseFileCopy)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
            std::fprintf(reporter.Summary(),
                         "NCOMM_PING over %s: best %.0f round trips/s, raw echo %.0f/s, time ratio %.3f (goal: at "
                         "most 1.2)\n",
                         threads, service->second, raw->second, raw->second / service->second);
    }
    const auto ordinary = reporter.rates.find("ordinary keys");
    const auto colliding = reporter.rates.find("keys of one hash");
    if (ordinary != reporter.rates.end() && colliding != reporter.rates.end() && colliding->second > 0)
        std::fprintf(reporter.Summary(),
                     "A map of %d keys [B+i, B+j] near 2^62 (one hash): best %.1f requests/s, %d ordinary keys "
                     "%.1f/s, time ratio %.3f (goal: at most 2)\n",
                     kMapKeys, colliding->second, kMapKeys, ordinary->second, ordinary->second / colliding->second);
    const auto small = reporter.rates.find("memory/65536");
    const auto large = reporter.rates.find("memory/16777216");
    if (small != reporter.rates.end() && large != reporter.rates.end())
        std::fprintf(reporter.Summary(),
                     "Peak memory of a request per byte of its path: 16 MiB path %.2f, 64 KiB path %.2f (a string "
                     "counts 3 bytes a byte against the request memory; goal: at most 6 for the large one)\n",
                     large->second, small->second);
    const auto shallow = reporter.rates.find("levels/20");
    const auto deep = reporter.rates.find("levels/1000");
    if (shallow != reporter.rates.end() && deep != reporter.rates.end() && deep->second > 0)
        std::fprintf(reporter.Summary(),
                     "Copy and delete of a chain: %.0f levels/s for 1,000 levels, %.0f for 20, time ratio per level "
                     "%.3f (goal: at most 2)\n",
                     deep->second, shallow->second, shallow->second / deep->second);
    const auto fewer = reporter.rates.find("components/10000");
    const auto more = reporter.rates.find("components/40000");
    if (fewer != reporter.rates.end() && more != reporter.rates.end() && more->second > 0)
        std::fprintf(reporter.Summary(),
                     "CopyFile of a source with missing folders on the way: %.0f components/s for 40,000, %.0f for "
                     "10,000, time ratio per component %.3f (goal: at most 2)\n",
                     more->second, fewer->second, fewer->second / more->second);
    const auto dense = reporter.rates.find("written/0");
    const auto holes = reporter.rates.find("written/1");
    if (dense != reporter.rates.end() && holes != reporter.rates.end() && dense->second > 0)
        std::fprintf(reporter.Summary(),
                     "Bytes the service writes to copy a file, per byte the file holds on disk: %.2f for 256 MiB "
                     "with 1 MiB of data, %.2f for 1 MiB, ratio %.3f (goal: at most 1.5)\n",
                     holes->second, dense->second, holes->second / dense->second);
    benchmark::Shutdown();
    return 0;
}
