/*
 * Serves and carries byte streams over Unix-domain stream sockets bound to a file path.
 * WinPipeServer::Make builds a server and calls Listen, which creates the socket file owner-only,
 * then sets its group and mode and starts listening. Accept waits in poll on the listening socket
 * and on an eventfd that Close signals, and checks each peer's credentials and the connection
 * limit before wrapping the socket in a WinNamedPipe. Every open connection's fd sits in a
 * PipeRegistry shared by the server and its connections, so a connection can remove itself even
 * after the server is gone. Reads and writes wait in poll only when a timeout or deadline is set.
 */
#include "rozozerezeda/io/NamedPipe.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/system/Environment.h"
#include "rozozerezeda/system/SysCalls.h"
#include "rozozerezeda/thread/Monitor.h"
#include "rozozerezeda/util/Log.h"

#ifndef SO_PEERGROUPS
// Used only when the system headers lack the constant; if getsockopt then fails, PeerGroups
// answers an empty list.
#define SO_PEERGROUPS 59
#endif

namespace rozozerezeda {
namespace io {

namespace impl {
/// The live connections of one server, shared with the connections themselves (which may outlive it).
struct PipeRegistry
{
    // Also guards each connection's fd_, so Close, Accept, ConnectionCount and ShutdownConnections
    // never see a half-removed entry.
    std::mutex mutex;
    // Fds of the connections now open; Accept compares their count with maxConnections.
    std::set<int> fds;
};
} // namespace impl

namespace {

/// The supplementary groups of the socket's peer (empty when the system cannot tell).
std::vector<gid_t> PeerGroups(int fd)
{
    // Starts with room for 32 groups.
    std::vector<gid_t> groups(32);
    // At most four attempts, each one after ERANGE with a larger buffer.
    for (int round = 0; round < 4; ++round) {
        socklen_t size = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &size) == 0) {
            // On success size holds the bytes written, so the vector shrinks to the real group
            // count.
            groups.resize(size / sizeof(gid_t));
            return groups;
        }
        if (errno != ERANGE)
            break;
        // Takes the larger of the reported length and double the current size, so each round at
        // least doubles: with room for 32, a report of 40 groups still grows to 64.
        groups.resize(std::max<std::size_t>(size / sizeof(gid_t), groups.size() * 2));
    }
    // Another error, or still too small after four rounds: no groups, so Admits goes only by the
    // primary group.
    return {};
}

} // namespace

// ---- WinNamedPipe

WinNamedPipe::WinNamedPipe(data::IVCString* name, int fd, std::shared_ptr<impl::PipeRegistry> registry)
    : name_(base::CheckNotNull(name)->Copy()), fd_(fd), registry_(std::move(registry))
{
}

WinNamedPipe::~WinNamedPipe()
{
    // Closing here takes the fd out of the shared registry, so the server's count drops.
    Close();
    Release(name_);
}

void WinNamedPipe::Close()
{
    int fd;
    {
        // fd_ is read and cleared under the registry lock, so two Close calls (a timeout in
        // WaitReady and the destructor) release the fd only once; the second one sees -1 and
        // returns.
        std::lock_guard<std::mutex> lock(registry_->mutex);
        fd = fd_;
        if (fd < 0)
            return;
        registry_->fds.erase(fd);
        fd_ = -1;
    }
    // The close call runs after the lock is dropped, outside the critical section.
    system::Close(fd);
}

void WinNamedPipe::SetTimeout(double seconds)
{
    // The negated test also rejects NaN.
    if (!(seconds >= 0.0))
        base::RaiseIllegalArgument("timeout < 0");
    // Zero means no timeout: WaitReady then skips poll unless a deadline is set.
    timeout_ = seconds;
}

void WinNamedPipe::SetDeadline(double seconds)
{
    if (!(seconds >= 0.0))
        base::RaiseIllegalArgument("deadline < 0");
    // Zero clears the deadline; a positive value fixes an absolute point from now, clamped to 1e9
    // seconds so the conversion stays within the clock's range.
    hasDeadline_ = seconds > 0.0;
    if (hasDeadline_)
        deadline_ = std::chrono::steady_clock::now()
                    + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::min(seconds, 1e9)));
}

void WinNamedPipe::WaitReady(short events)
{
    // With neither set, no poll is done and recv or send blocks, since accepted sockets are
    // blocking.
    if (timeout_ <= 0.0 && !hasDeadline_)
        return;
    int wait = -1;
    if (timeout_ > 0.0) {
        const uint32_t millis = system::SecondsToMillis(timeout_);
        // A timeout too long for poll's int argument becomes -1, an endless wait.
        wait = millis > static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(millis);
    }
    bool deadlineFirst = false;
    if (hasDeadline_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline_ - std::chrono::steady_clock::now())
                              .count();
        // Rounds the remaining time up so poll does not wake just before the deadline: 2.7 ms left
        // truncates to 2 and becomes 3; a passed deadline gives 0.
        const int untilDeadline = left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left + 1);
        // The shorter of timeout and deadline wins, and deadlineFirst picks the message raised.
        if (wait < 0 || untilDeadline <= wait) {
            wait = untilDeadline;
            deadlineFirst = true;
        }
    }
    pollfd p{fd_, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, wait);
        // Ready also covers POLLERR and POLLHUP; the recv or send that follows reports them.
        if (r > 0)
            return;
        if (r == 0) {
            // A timed-out connection is closed, so later Read or Write calls raise EBADF.
            Close();
            if (deadlineFirst)
                base::RaiseTimeOut("Pipe deadline passed");
            base::RaiseTimeOut("Pipe operation timed out");
        }
        // After EINTR poll is retried with the same full wait.
        if (errno != EINTR)
            system::RaiseSysError("poll", errno);
    }
}

int32_t WinNamedPipe::Read(void* buffer, int32_t count)
{
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    // A closed pipe, also one closed by a timeout, reports EBADF.
    if (fd_ < 0)
        system::RaiseSysError("recv", EBADF);
    // A zero count returns before the buffer check, so a null buffer is accepted with 0.
    if (count == 0)
        return 0;
    base::CheckNotNull(buffer);
    WaitReady(POLLIN);
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, static_cast<std::size_t>(count), 0);
        // Answers whatever recv delivered, possibly fewer than count; 0 means the peer closed.
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno == EINTR)
            continue;
        if (errno == ECONNRESET)
            return 0; // the peer has gone: the end of the stream
        system::RaiseSysError("recv", errno);
    }
}

int32_t WinNamedPipe::Write(const void* buffer, int32_t count)
{
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    if (fd_ < 0)
        system::RaiseSysError("send", EBADF);
    if (count == 0)
        return 0;
    base::CheckNotNull(buffer);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::size_t left = static_cast<std::size_t>(count);
    // Loops until every byte is sent, waiting for POLLOUT before each round, so it returns count
    // in full or raises.
    while (left > 0) {
        WaitReady(POLLOUT);
        // MSG_NOSIGNAL makes a closed peer yield EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(fd_, bytes, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            system::RaiseSysError("send", errno);
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return count;
}

int32_t WinNamedPipe::OutputBufferSize() const
{
    int size = 0;
    socklen_t length = sizeof size;
    // The kernel's send buffer size in bytes; CheckCall raises if getsockopt fails.
    system::CheckCall(::getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, &length), "getsockopt");
    return size;
}

int32_t WinNamedPipe::InputBufferSize() const
{
    int size = 0;
    socklen_t length = sizeof size;
    system::CheckCall(::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, &length), "getsockopt");
    return size;
}

// ---- WinPipeServer

WinPipeServer* WinPipeServer::Make(data::IVCString* name, const PipeAccess& access)
{
    base::CheckNotNull(name);
    // The Ref releases the server if Listen raises.
    Ref<WinPipeServer> server(new WinPipeServer(name, access));
    server->Listen();
    return AutoRelease(server.Detach());
}

WinPipeServer::WinPipeServer(data::IVCString* name, const PipeAccess& access)
    : name_(name->Copy()), access_(access), registry_(std::make_shared<impl::PipeRegistry>())
{
    // Close writes to this counter to wake an Accept blocked in poll; it is never read, so it
    // stays readable.
    closeEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (closeEvent_ < 0) {
        const int error = errno;
        // The destructor does not run when the constructor raises, so the copied name is released
        // here.
        Release(name_);
        system::RaiseSysError("eventfd", error);
    }
}

WinPipeServer::~WinPipeServer()
{
    Close();
    // Closed only after Close, since Accept may poll it until then.
    system::Close(closeEvent_);
    Release(name_);
}

void WinPipeServer::Listen()
{
    const std::string path = data::ToUTF8(name_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero in the zeroed sun_path and hold no NUL,
    // because later file calls pass it as a C string.
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos)
        base::RaiseIllegalArgument("Bad pipe name: %@", name_);
    std::memcpy(address.sun_path, path.data(), path.size());

    // Nonblocking, so accept4 answers EAGAIN instead of blocking when a connection seen by poll
    // vanished first.
    const int fd = system::CheckCall(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0), "socket");
    // Closes the socket and raises; it does not return.
    auto fail = [&](int error, const char* call) {
        system::Close(fd);
        system::RaisePosixError(error, "%s('%@') failed", call, name_);
    };
    int result;
    int error;
    {
        // The file is made owner-only, so that nobody can connect before its mode and group are set.
        static std::mutex umaskMutex;
        // umask is process-wide, so servers binding in this process take turns.
        std::lock_guard<std::mutex> lock(umaskMutex);
        // 0177 leaves only owner read and write on the new file.
        const mode_t previous = ::umask(0177);
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // errno is saved before umask is restored.
        error = errno;
        ::umask(previous);
    }
    if (result != 0)
        fail(error, "bind");
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        error = errno;
        fail(error, "lstat");
    }
    // Device and inode let Close recognise this file later.
    device_ = st.st_dev;
    inode_ = st.st_ino;
    // Also removes the bound file; errno is captured first since unlink can change it.
    auto failBound = [&](const char* call) {
        const int e = errno;
        ::unlink(path.c_str());
        fail(e, call);
    };
    // kNoGroup leaves the group as is; uid -1 leaves the owner unchanged.
    if (access_.group != PipeAccess::kNoGroup && ::chown(path.c_str(), static_cast<uid_t>(-1), access_.group) != 0)
        failBound("chown");
    // Only the permission bits of the mode are applied.
    if (::chmod(path.c_str(), access_.mode & 0777) != 0)
        failBound("chmod");
    if (::listen(fd, SOMAXCONN) != 0)
        failBound("listen");
    // Set only after every step succeeds, so a failed Listen leaves Close nothing to clean.
    listenFd_ = fd;
}

bool WinPipeServer::Admits(int fd) const
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A peer whose credentials cannot be read is refused.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    // Root and the server's own effective user are admitted whatever the group settings.
    if (credentials.uid == 0 || credentials.uid == ::geteuid())
        return true;
    if (access_.group == PipeAccess::kNoGroup)
        return false;
    // The primary group is checked first; the supplementary groups need a further getsockopt.
    if (credentials.gid == access_.group)
        return true;
    const std::vector<gid_t> groups = PeerGroups(fd);
    return std::find(groups.begin(), groups.end(), access_.group) != groups.end();
}

// Rate-limits refusal warnings: the first refusal is logged and opens an interval of
// refusalLogSeconds, clamped to 0–1e6; further refusals in it are only counted. With 10 s,
// refusals at 0, 3 and 7 s log once and count two, which ReportRefusals logs at 10 s.
template <class... A> void WinPipeServer::NoteRefusal(const char* format, const A&... a)
{
    const auto now = std::chrono::steady_clock::now();
    ReportRefusals(now);
    if (refusalInterval_) {
        ++refusalsCounted_;
        return;
    }
    util::LogAt(util::kLevelWarn, format, a...);
    refusalInterval_ = true;
    refusalIntervalEnd_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(std::min(std::max(access_.refusalLogSeconds, 0.0), 1e6)));
}

void WinPipeServer::ReportRefusals(std::chrono::steady_clock::time_point now)
{
    // Called from each Accept round and from NoteRefusal; nothing happens before the interval
    // ends.
    if (!refusalInterval_ || now < refusalIntervalEnd_)
        return;
    // A quiet interval simply ends, so the next refusal is logged at once.
    if (refusalsCounted_ == 0) {
        refusalInterval_ = false;
        return;
    }
    util::LogAt(util::kLevelWarn, "Refused %lld more connections to %@ in the last %g seconds",
                static_cast<long long>(refusalsCounted_), name_, access_.refusalLogSeconds);
    refusalsCounted_ = 0;
    // After a summary a new interval starts, so warnings stay at most one per interval.
    refusalIntervalEnd_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(std::min(std::max(access_.refusalLogSeconds, 0.0), 1e6)));
}

// Poll timeout for Accept: -1 waits forever without an interval, 0 when its end has passed,
// otherwise the rest rounded up, so Accept wakes to log the summary.
int WinPipeServer::RefusalWaitMillis(std::chrono::steady_clock::time_point now) const
{
    if (!refusalInterval_)
        return -1;
    if (now >= refusalIntervalEnd_)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(refusalIntervalEnd_ - now).count() + 1;
    return left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

IVCChannel* WinPipeServer::Accept()
{
    // The monitor lets one Accept run at a time and keeps Close's cleanup out while it runs.
    thread::VCSynchronized sync(this);
    for (;;) {
        if (listenFd_ < 0 || !open_.load())
            base::RaiseIllegalState("IVCPipeServer already closed");
        const auto now = std::chrono::steady_clock::now();
        ReportRefusals(now);
        pollfd waits[2] = {{closeEvent_, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const int ready = ::poll(waits, 2, RefusalWaitMillis(now));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            system::RaiseSysError("poll", errno);
        }
        // poll can time out only while a refusal interval runs.
        if (ready == 0)
            continue; // the refusal interval has ended
        // A readable eventfd means Close was called; it stays readable, so every later Accept also
        // raises.
        if (waits[0].revents != 0 || !open_.load())
            base::RaiseIllegalState("IVCPipeServer already closed");
        // Accepted sockets are blocking; only SOCK_CLOEXEC is set.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // These errors mean no connection is ready now; the loop polls again.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
                continue;
            system::RaiseSysError("accept", errno);
        }
        if (!Admits(fd)) {
            // Credentials are read again only for the log message; if that fails the uid stays 0.
            ucred credentials{};
            socklen_t length = sizeof credentials;
            (void)::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length);
            system::Close(fd);
            NoteRefusal("Refused a connection to %@ from user %u", name_, credentials.uid);
            continue;
        }
        bool full;
        {
            std::lock_guard<std::mutex> lock(registry_->mutex);
            // The limit check and insertion share one lock with connections removing themselves,
            // so the count cannot pass maxConnections.
            full = static_cast<int32_t>(registry_->fds.size()) >= access_.maxConnections;
            if (!full)
                registry_->fds.insert(fd);
        }
        if (full) {
            system::Close(fd);
            NoteRefusal("Refused a connection to %@: %d connections are open", name_, access_.maxConnections);
            continue;
        }
        try {
            // The connection holds the shared registry, so its Close still works after the server
            // is gone.
            return AutoRelease(new WinNamedPipe(name_, fd, registry_));
        } catch (...) {
            {
                // A failed construction drops the registry entry and closes the socket before
                // rethrowing.
                std::lock_guard<std::mutex> lock(registry_->mutex);
                registry_->fds.erase(fd);
            }
            system::Close(fd);
            throw;
        }
    }
}

bool WinPipeServer::IsOpen() const { return open_.load(); }

void WinPipeServer::Close()
{
    // exchange lets only the first Close signal the eventfd.
    if (open_.exchange(false)) {
        const uint64_t one = 1;
        (void)!::write(closeEvent_, &one, sizeof one); // wakes a waiting Accept before the monitor is taken
    }
    thread::VCSynchronized sync(this);
    if (listenFd_ < 0)
        return;
    const std::string path = data::ToUTF8(name_);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(path.c_str()); // only our own socket file, never one that replaced it
    system::Close(listenFd_);
    listenFd_ = -1;
}

int32_t WinPipeServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(registry_->mutex);
    return static_cast<int32_t>(registry_->fds.size());
}

void WinPipeServer::ShutdownConnections()
{
    // SHUT_RD makes blocked and later reads on each connection return end of stream; the fds stay
    // registered until each connection closes.
    std::lock_guard<std::mutex> lock(registry_->mutex);
    for (int fd : registry_->fds)
        (void)::shutdown(fd, SHUT_RD);
}

} // namespace io
} // namespace rozozerezeda
