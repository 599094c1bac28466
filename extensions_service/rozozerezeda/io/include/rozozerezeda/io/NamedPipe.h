#pragma once
/// The local pipe server and its connections. A pipe here is a Unix-domain stream socket whose name is
/// the socket file's path.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <sys/types.h>

#include "rozozerezeda/io/Channel.h"

namespace rozozerezeda {
namespace data { class IVCString; }
namespace io {

class IVCTimeoutChannel : public IVCChannel
{
public:
    using IVCChannel::IVCChannel;
    /// Seconds; 0 waits without limit.
    virtual double Timeout() const = 0;
    /// A negative value raises base::VCIllegalArgument "timeout < 0".
    virtual void SetTimeout(double seconds) = 0;
    /// A limit on all transfers together: once `seconds` from now have passed, a transfer that would
    /// wait closes the channel and raises io::VCTimeOut "Pipe deadline passed". 0 removes the
    /// deadline; a negative value raises base::VCIllegalArgument "deadline < 0".
    virtual void SetDeadline(double seconds) = 0;
};

class IVCNamedPipe : public IVCTimeoutChannel
{
public:
    using IVCTimeoutChannel::IVCTimeoutChannel;
    /// The send buffer size that the system reports for the connection.
    virtual int32_t OutputBufferSize() const = 0;
    /// The receive buffer size that the system reports for the connection.
    virtual int32_t InputBufferSize() const = 0;
    /// The pipe's name (borrowed).
    virtual data::IVCString* Name() const = 0;
};

class IVCChannelServer : public IVCType
{
public:
    using IVCType::IVCType;
    /// Waits for a client and answers its connection (autoreleased).
    virtual IVCChannel* Accept() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

class IVCPipeServer : public IVCChannelServer
{
public:
    using IVCChannelServer::IVCChannelServer;
    /// The pipe's name (borrowed).
    virtual data::IVCString* Name() const = 0;
};

/// Who may connect to a pipe server, and how many at once.
struct PipeAccess
{
    static constexpr gid_t kNoGroup = static_cast<gid_t>(-1);
    /// Permission bits of the socket file.
    mode_t mode = 0600;
    /// The group that owns the socket file and whose members may connect; kNoGroup for none.
    gid_t group = kNoGroup;
    /// Live connections at most; a client beyond that is closed at once.
    int32_t maxConnections = 255;
    /// Refused clients are logged at WARN with one line; further refusals within this many seconds are
    /// only counted, and the count is logged once per interval while they go on.
    double refusalLogSeconds = 10.0;
};

namespace impl { struct PipeRegistry; }

/// One accepted connection. Reads and writes may run on two threads at once; Close belongs to one thread.
class WinNamedPipe final : public IVCNamedPipe
{
public:
    /// Adopts the connected socket; the registry counts the connection until it is closed.
    WinNamedPipe(data::IVCString* name, int fd, std::shared_ptr<impl::PipeRegistry> registry);
    ~WinNamedPipe() override;

    /// Bytes read; 0 when the peer has closed its end (also by a reset). Other failures raise
    /// system::VCSysError for "recv"; a time-out closes the pipe and raises io::VCTimeOut
    /// "Pipe operation timed out".
    int32_t Read(void* buffer, int32_t count) override;
    /// Writes every byte. A peer that has gone raises system::VCSysError for "send" (never a signal).
    int32_t Write(const void* buffer, int32_t count) override;
    void Flush() override {}
    /// Closes the socket once; later calls do nothing.
    void Close() override;
    intptr_t NativeHandle() const override { return fd_; }
    double Timeout() const override { return timeout_; }
    void SetTimeout(double seconds) override;
    void SetDeadline(double seconds) override;
    int32_t OutputBufferSize() const override;
    int32_t InputBufferSize() const override;
    data::IVCString* Name() const override { return name_; }

private:
    void WaitReady(short events);
    data::IVCString* name_;
    double timeout_ = 0.0;
    bool hasDeadline_ = false;
    std::chrono::steady_clock::time_point deadline_;
    int fd_;
    std::shared_ptr<impl::PipeRegistry> registry_;
};

/// Listens on a socket path and hands out each client as a io::WinNamedPipe. Clients whose credentials
/// are not root, the server's own user or a member of the access group are closed before they are
/// handed out, as are clients beyond the connection limit.
class WinPipeServer final : public IVCPipeServer
{
public:
    /// Binds and listens at once, so that a failure surfaces here: a null name raises base::VCNullPtr, a
    /// path too long for a socket base::VCIllegalArgument, a path in use (a live server, a stale socket
    /// or any other file) the system error for "bind". The socket file gets the access's mode and group.
    /// Autoreleased.
    static WinPipeServer* Make(data::IVCString* name, const PipeAccess& access = PipeAccess());
    ~WinPipeServer() override;

    /// The next admitted client. Several threads may call it, one waits at a time. A closed server, or a
    /// Close while waiting, raises base::VCIllegalState "IVCPipeServer already closed"; an accept failure
    /// raises the system error for "accept" (the server stays open).
    IVCChannel* Accept() override;
    bool IsOpen() const override;
    /// Stops listening and removes the socket file; connections handed out stay open.
    void Close() override;
    data::IVCString* Name() const override { return name_; }

    /// Live connections handed out by this server.
    int32_t ConnectionCount() const;
    /// Shuts the reading side of every live connection, so that their readers see the end of the stream
    /// while replies can still be written.
    void ShutdownConnections();

private:
    WinPipeServer(data::IVCString* name, const PipeAccess& access);
    void Listen();
    bool Admits(int fd) const;
    /// Logs a refused client, or counts it while a line was written within the interval.
    template <class... A> void NoteRefusal(const char* format, const A&... a);
    /// Logs the count of the interval that has ended by `now`; ends the interval when nothing was counted.
    void ReportRefusals(std::chrono::steady_clock::time_point now);
    /// Milliseconds until the interval ends (-1 without one), for Accept's wait.
    int RefusalWaitMillis(std::chrono::steady_clock::time_point now) const;

    data::IVCString* name_;
    PipeAccess access_;
    std::atomic<bool> open_{true};
    int closeEvent_ = -1;
    int listenFd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::shared_ptr<impl::PipeRegistry> registry_;
    // Refusals in the current interval (under the monitor, as Accept runs).
    bool refusalInterval_ = false;
    std::chrono::steady_clock::time_point refusalIntervalEnd_;
    int64_t refusalsCounted_ = 0;
};

} // namespace io
} // namespace rozozerezeda
