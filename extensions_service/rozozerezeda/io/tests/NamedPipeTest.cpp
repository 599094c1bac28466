#include "rozozerezeda/io/NamedPipe.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TempFolder.h"
#include "rozozerezeda/Rozozerezeda.h"

using namespace rozozerezeda;

namespace {

/// A fresh folder under $TMPDIR (else /tmp) that anyone may enter, removed at the end.
class TempDir
{
public:
    TempDir() { ::chmod(folder_.Path().c_str(), 0755); }
    std::string operator/(const std::string& name) const { return folder_.File(name); }

private:
    testkit::TempFolder folder_{"roz-pipe"};
};

int Connect(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// 0 when the peer closed the connection, 1 when a byte came, 3 when nothing came within 60 seconds (only a
/// fault takes that long).
int AwaitByteOrEnd(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0)
        return 3;
    char c;
    return ::read(fd, &c, 1) > 0 ? 1 : 0;
}

/// Forks a client with the credentials that connects and reports AwaitByteOrEnd (2: cannot connect).
pid_t ForkClient(const std::string& path, gid_t gid, std::vector<gid_t> groups)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(65534) != 0)
            ::_exit(9);
        const int fd = Connect(path);
        ::_exit(fd < 0 ? 2 : AwaitByteOrEnd(fd));
    }
    return pid;
}

int ExitCodeOf(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Text(data::IVCString* s) { return data::ToUTF8(s); }

template <class F> std::string Raised(F&& f)
{
    try {
        f();
    } catch (const base::IVCException& e) {
        return std::string(ClassNameOf(typeid(e))) + ": " + data::ToUTF8(e.Message());
    }
    return "(nothing raised)";
}

/// What the process writes to standard error while it lives goes to a file instead.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(std::string path) : path_(std::move(path))
    {
        saved_ = ::dup(2);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StandardErrorCapture()
    {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    std::string Text() const
    {
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t Count(const std::string& piece) const
    {
        const std::string text = Text();
        std::size_t n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }

private:
    std::string path_;
    int saved_ = -1;
};

/// Polls (at most 60 seconds, so that a loaded machine does not fail it) until the condition holds.
template <class F> bool Eventually(F&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class NamedPipeTest : public ::testing::Test
{
protected:
    io::WinPipeServer* MakeServer(const io::PipeAccess& access = io::PipeAccess())
    {
        Ref<data::IVCString> name(data::MakeStringUTF8(socketPath));
        return io::WinPipeServer::Make(name, access);
    }

    base::PoolScope pool;
    TempDir dir;
    std::string socketPath = dir / "test.sock";
};

TEST_F(NamedPipeTest, AcceptedConnectionsCarryBytesBothWays)
{
    io::WinPipeServer* server = MakeServer();
    struct stat st;
    ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The path is taken while the server lives.
    EXPECT_NE(Raised([&] { MakeServer(); }).find("bind('" + socketPath + "') failed"), std::string::npos);

    const int client = Connect(socketPath);
    ASSERT_GE(client, 0);
    auto* pipe = base::CheckedCast<io::IVCNamedPipe>(server->Accept());
    EXPECT_EQ(Text(pipe->Name()), socketPath);
    EXPECT_EQ(server->ConnectionCount(), 1);
    ASSERT_EQ(::write(client, "ping", 4), 4);
    char buffer[8] = {};
    EXPECT_EQ(pipe->Read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    pipe->Write("pong", 4);
    EXPECT_EQ(::read(client, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");

    // The peer goes: reads see the end, writes fail with an error, never with a signal.
    ::close(client);
    EXPECT_EQ(pipe->Read(buffer, 8), 0);
    const std::string failure = Raised([&] {
        for (int i = 0; i < 4; ++i)
            pipe->Write("more", 4);
    });
    EXPECT_EQ(failure.rfind("rozozerezeda::system::VCSysError: send() failed <32:", 0), 0u) << failure;
    pipe->Close();
    pipe->Close();
    EXPECT_EQ(pipe->NativeHandle(), -1);
    EXPECT_EQ(server->ConnectionCount(), 0);

    server->Close();
    EXPECT_FALSE(server->IsOpen());
    EXPECT_NE(::lstat(socketPath.c_str(), &st), 0) << "the socket file is removed";
    EXPECT_EQ(Raised([&] { server->Accept(); }), "rozozerezeda::base::VCIllegalState: IVCPipeServer already closed");
}

TEST_F(NamedPipeTest, CloseWakesAWaitingAcceptAndKeepsHandedOutConnections)
{
    io::WinPipeServer* server = MakeServer();
    const int client = Connect(socketPath);
    io::IVCChannel* kept = server->Accept();

    std::string failure;
    std::thread waiter([&] {
        base::PoolScope threadPool;
        failure = Raised([&] { server->Accept(); });
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server->Close();
    waiter.join();
    EXPECT_EQ(failure, "rozozerezeda::base::VCIllegalState: IVCPipeServer already closed");

    kept->Write("still", 5);
    char buffer[8] = {};
    EXPECT_EQ(::read(client, buffer, 8), 5);
    ::close(client);

    // With the socket file gone, a new server takes the path.
    EXPECT_NE(MakeServer(), nullptr);
}

TEST_F(NamedPipeTest, PeersOutsideTheAccessAreClosedBeforeTheyAreHandedOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    io::PipeAccess access;
    access.mode = 0666; // the file admits everybody, so that the credential check decides
    access.group = 4242;
    io::WinPipeServer* server = MakeServer(access);
    struct stat st;
    ASSERT_EQ(::lstat(socketPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 4242u);

    struct Case
    {
        gid_t gid;
        std::vector<gid_t> groups;
        bool admitted;
    };
    const Case cases[] = {{4243, {}, false}, {4242, {}, true}, {4243, {100, 4242}, true}};
    for (const Case& c : cases) {
        const pid_t child = ForkClient(socketPath, c.gid, c.groups);
        if (c.admitted) {
            io::IVCChannel* pipe = server->Accept();
            pipe->Write("x", 1);
            EXPECT_EQ(ExitCodeOf(child), 1) << "gid " << c.gid;
            pipe->Close();
        } else {
            // The refused child sees the end of the stream; a root client is handed out after it.
            int code = -1;
            int rootClient = -1;
            std::thread watcher([&] {
                code = ExitCodeOf(child);
                rootClient = Connect(socketPath);
            });
            io::IVCChannel* pipe = server->Accept();
            watcher.join();
            EXPECT_EQ(code, 0) << "gid " << c.gid;
            pipe->Write("y", 1);
            EXPECT_EQ(AwaitByteOrEnd(rootClient), 1);
            ::close(rootClient);
            pipe->Close();
        }
    }
}

TEST_F(NamedPipeTest, OwnerOnlySocketRefusesOtherUsersAtTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as other users";
    MakeServer();
    EXPECT_EQ(ExitCodeOf(ForkClient(socketPath, 65534, {})), 2);
}

TEST_F(NamedPipeTest, ConnectionsBeyondTheLimitAreClosed)
{
    io::PipeAccess access;
    access.maxConnections = 2;
    io::WinPipeServer* server = MakeServer(access);
    const int c1 = Connect(socketPath);
    const int c2 = Connect(socketPath);
    Ref<io::IVCChannel> p1 = Ref<io::IVCChannel>::Retained(server->Accept());
    server->Accept();
    const int c3 = Connect(socketPath);

    std::atomic<bool> accepted{false};
    std::thread acceptor([&] {
        base::PoolScope threadPool;
        server->Accept()->Write("4", 1);
        accepted = true;
    });
    EXPECT_EQ(AwaitByteOrEnd(c3), 0) << "the third client is closed";
    EXPECT_FALSE(accepted.load());
    p1->Close();
    const int c4 = Connect(socketPath);
    EXPECT_EQ(AwaitByteOrEnd(c4), 1);
    acceptor.join();
    for (int fd : {c1, c2, c3, c4})
        ::close(fd);
}

// A flood of refused clients writes one line, then one count per interval while it goes on; once an
// interval passes without refusals, the next refusal gets its own line again. A further line within the
// flood needs a whole interval without refusals, which only a machine slower than the interval can leave.
TEST_F(NamedPipeTest, RefusalsAreLoggedOnceThenCountedPerInterval)
{
    StandardErrorCapture captured(dir / "stderr.txt");
    io::PipeAccess access;
    access.maxConnections = 1;
    access.refusalLogSeconds = 1;
    io::WinPipeServer* server = MakeServer(access);
    const int held = Connect(socketPath);
    Ref<io::IVCChannel> slot = Ref<io::IVCChannel>::Retained(server->Accept());
    std::thread acceptor([&] {
        base::PoolScope threadPool;
        (void)Raised([&] { server->Accept(); }); // refuses every client until the server closes
    });
    const std::string line = "connections are open";
    // The refusals counted in the count lines ("Refused <n> more connections to <path> in the last 1 seconds").
    auto counted = [&] {
        const std::string text = captured.Text();
        const std::string head = "Refused ";
        const std::string tail = " more connections to " + socketPath + " in the last 1 seconds";
        long total = 0;
        for (std::size_t at = text.find(tail); at != std::string::npos; at = text.find(tail, at + 1)) {
            const std::size_t from = text.rfind(head, at);
            total += std::stol(text.substr(from + head.size(), at - from - head.size()));
        }
        return total;
    };
    constexpr long kFlood = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlood; ++i) {
        const int refused = Connect(socketPath);
        EXPECT_EQ(AwaitByteOrEnd(refused), 0);
        ::close(refused);
    }
    const double flood = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(Eventually([&] { return static_cast<long>(captured.Count(line)) + counted() == kFlood; }))
        << captured.Text();
    const std::size_t lines = captured.Count(line);
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 1 + static_cast<std::size_t>(flood)) << "the flood took " << flood << " s\n" << captured.Text();
    const std::size_t countLines = captured.Count(" more connections");

    std::this_thread::sleep_for(std::chrono::seconds(3)); // an interval with no refusal ends the flood
    const int later = Connect(socketPath);
    EXPECT_EQ(AwaitByteOrEnd(later), 0);
    ::close(later);
    EXPECT_TRUE(Eventually([&] { return captured.Count(line) == lines + 1; })) << captured.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // its interval ends with nothing to count
    EXPECT_EQ(captured.Count(" more connections"), countLines) << captured.Text();

    server->Close();
    acceptor.join();
    ::close(held);
}

TEST_F(NamedPipeTest, TimeoutsCloseThePipe)
{
    io::WinPipeServer* server = MakeServer();
    const int client = Connect(socketPath);
    auto* pipe = base::CheckedCast<io::IVCNamedPipe>(server->Accept());
    EXPECT_EQ(Raised([&] { pipe->SetTimeout(-1); }), "rozozerezeda::base::VCIllegalArgument: timeout < 0");
    pipe->SetTimeout(3000000); // beyond the longest wait: no limit
    ASSERT_EQ(::write(client, "a", 1), 1);
    char c;
    EXPECT_EQ(pipe->Read(&c, 1), 1);
    pipe->SetTimeout(0.05);
    EXPECT_EQ(Raised([&] { pipe->Read(&c, 1); }), "rozozerezeda::io::VCTimeOut: Pipe operation timed out");
    EXPECT_EQ(pipe->NativeHandle(), -1);
    EXPECT_EQ(AwaitByteOrEnd(client), 0);
    ::close(client);
}

// A deadline bounds all transfers together: a peer that trickles bytes in before each wait ends cannot
// stretch it, and removing it leaves the pipe usable.
TEST_F(NamedPipeTest, DeadlineBoundsEveryTransferTogether)
{
    io::WinPipeServer* server = MakeServer();
    const int client = Connect(socketPath);
    auto* pipe = base::CheckedCast<io::IVCNamedPipe>(server->Accept());
    EXPECT_EQ(Raised([&] { pipe->SetDeadline(-1); }), "rozozerezeda::base::VCIllegalArgument: deadline < 0");
    pipe->SetDeadline(60);
    pipe->SetDeadline(0); // removed
    // A byte every 50 ms until the pipe is closed: every wait ends long before the pipe's time-out.
    std::thread trickle([client] {
        do
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (::send(client, "x", 1, MSG_NOSIGNAL) == 1);
    });
    char c;
    pipe->SetTimeout(60); // each wait alone would be short enough
    pipe->SetDeadline(0.25);
    const std::string raised = Raised([&] {
        for (int i = 0; i < 1200 && pipe->Read(&c, 1) == 1; ++i) // a minute of bytes at the least
        {
        }
    });
    ::shutdown(client, SHUT_WR); // ends the trickle at its next byte if the pipe's end is not closed yet
    trickle.join();
    EXPECT_EQ(raised, "rozozerezeda::io::VCTimeOut: Pipe deadline passed");
    EXPECT_EQ(pipe->NativeHandle(), -1);
    ::close(client);

    const int second = Connect(socketPath);
    auto* kept = base::CheckedCast<io::IVCNamedPipe>(server->Accept());
    kept->SetDeadline(0.05);
    kept->SetDeadline(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    ASSERT_EQ(::write(second, "y", 1), 1);
    EXPECT_EQ(kept->Read(&c, 1), 1);
    ::close(second);
}

} // namespace
