#pragma once
/// The request protocol "ncomm": a hello, a handshake map, then requests [name, arguments] answered in
/// order by [status, results], one worker thread per connection.
#include <atomic>
#include <cstdint>
#include <memory>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/base/Object.h"
#include "rozozerezeda/thread/Thread.h"

namespace rozozerezeda {
namespace data { class IVCString; class IVCList; class IVCMap; class IVCMutableMap; class MutableMap; }
namespace io { class IVCChannel; class IVCChannelServer; class IVCSerializer; class IVCTimeoutChannel; class BufferedReader; class ByteBudget; class Serializer; }
namespace ncomm {

/// The protocol number of the hello and the handshake.
constexpr int32_t kProtocolVersion = 300;
/// The request that is answered [0, {}] without reaching the delegate.
constexpr const char* kPingRequest = "NCOMM_PING";

class INCHost : public IVCType
{
public:
    class IRequest;

    /// What the application supplies; shared by every connection's worker, so handleRequest runs on
    /// several threads at once.
    class IDelegate : public IVCType
    {
    public:
        using IVCType::IVCType;
        virtual data::IVCString* delegateName() const = 0;
        /// Called on the worker thread before the hello.
        virtual void connectionStarted() {}
        /// Handles one request: puts results into the request's resultMap, or raises (or calls fail).
        virtual void handleRequest(IRequest* request) = 0;
        /// Called on the worker thread when the connection has ended, whatever the reason.
        virtual void connectionEnded() {}
        /// A failure that ended the connection. The default ignores io::VCEndOfFile and logs anything
        /// else at ERROR with the thread's name.
        virtual void handleError(const base::IVCException& exception);
        /// A request refused unread (hostile, or beyond the request memory); its failure reply follows and
        /// its connection ends. The default logs one line at WARN with the thread's name.
        virtual void requestRefused(const base::IVCException& exception);
        /// A connection closed for missing one of the host's deadlines (an io::VCTimeOut whose message says
        /// which). The default logs one line at WARN with the thread's name.
        virtual void connectionDropped(const base::IVCException& timeOut);
    };

    /// What a handler sees of one request. Results are borrowed.
    class IRequest : public IVCType
    {
    public:
        using IVCType::IVCType;
        virtual INCHost* host() const = 0;
        virtual data::IVCString* requestName() const = 0;
        virtual data::IVCMap* arguments() const = 0;
        virtual data::IVCMutableMap* resultMap() const = 0;
        virtual bool succeeded() const = 0;
        /// Replaces the results by "errReason" and "errWhy" and marks the request failed.
        virtual void fail(const base::IVCException& exception) = 0;
        /// Sends [2, {"taskname", "progress"}] at most every 0.2 seconds. A null name raises
        /// base::VCNullPtr, a value outside 0 to 1 base::VCIllegalArgument; a client that has gone raises
        /// base::VCAbort, which ends the request and the connection.
        virtual void reportProgress(data::IVCString* taskName, double value) = 0;
        /// Counts bytes that the handler holds for this request (copies of its arguments) against the
        /// host's request memory until the request ends; beyond it raises io::VCBudgetExceeded. The
        /// default counts nothing.
        virtual void holdBytes(int64_t bytes) { (void)bytes; }
    };

    using IVCType::IVCType;
    /// Serves every channel of the list (element 0 on the calling thread) and waits until all are done.
    virtual void serveAll(data::IVCList* channels) = 0;
    /// Serves the channel on the calling thread until its connection ends.
    virtual void serve(io::IVCChannel* channel) = 0;
    /// Serves the channel on a new thread "NCHost[<delegate> - <n>]"; answers the thread (autoreleased).
    virtual thread::Thread* serveInBackground(io::IVCChannel* channel) = 0;
    /// Accepts and serves connections of the server on a new thread until the server closes.
    virtual thread::Thread* serveServer(io::IVCChannelServer* server) = 0;
    /// The number of live workers.
    virtual int32_t activeCount() const = 0;
    /// Waits until no worker is left.
    virtual void waitUntilIdle() = 0;
    /// Waits at most the seconds until no worker is left; answers whether none is.
    virtual bool waitUntilIdleFor(double seconds) = 0;
};

/// The protocol's own failure: its reason, not its class name, becomes the reply's "errReason".
class NCException : public base::VCException
{
public:
    /// Copies of both strings are kept; the reason may not be null.
    NCException(data::IVCString* reason, data::IVCString* message);
    NCException(const NCException& other);
    NCException& operator=(const NCException& other);
    ~NCException() override;
    data::IVCString* Reason() const noexcept { return reason_; }

private:
    data::IVCString* reason_;
};

class NCHost final : public INCHost
{
public:
    /// A host with the delegate (retained; base::VCNullPtr when null). Autoreleased.
    static NCHost* Make(IDelegate* delegate);
    ~NCHost() override;

    void serveAll(data::IVCList* channels) override;
    void serve(io::IVCChannel* channel) override;
    thread::Thread* serveInBackground(io::IVCChannel* channel) override;
    thread::Thread* serveServer(io::IVCChannelServer* server) override;
    int32_t activeCount() const override;
    void waitUntilIdle() override;
    bool waitUntilIdleFor(double seconds) override;

    IDelegate* Delegate() const noexcept { return delegate_; }

    /// Seconds that a new connection has to finish the hello and the handshake (0: no limit, the
    /// default). Applies to channels that are io::IVCTimeoutChannel; a connection that misses it is
    /// closed and the delegate's connectionDropped hears of it (not its handleError).
    /// A negative value raises base::VCIllegalArgument "deadline < 0".
    void SetOpeningDeadline(double seconds);
    double OpeningDeadline() const noexcept { return openingDeadline_.load(); }
    /// Seconds that an established connection may wait between requests before it is closed (0: no
    /// limit, the default). Same rules as the opening deadline.
    void SetIdleDeadline(double seconds);
    double IdleDeadline() const noexcept { return idleDeadline_.load(); }
    /// Seconds that a request may take to arrive once its first byte has come, and that a reply or a
    /// progress message may take to be taken by the client (0: no limit, the default). The handler's own
    /// work is not limited. Same rules as the opening deadline.
    void SetRequestDeadline(double seconds);
    double RequestDeadline() const noexcept { return requestDeadline_.load(); }
    /// Bytes that the requests being read and handled may hold at once, across all connections of the
    /// host (0: no limit, the default). A request beyond it is answered with a failure whose reason is
    /// rozozerezeda::io::VCBudgetExceeded and its connection is closed (the rest of it is unread); the
    /// others go on. Set it before serving; a negative value raises base::VCIllegalArgument "limit < 0".
    void SetRequestMemory(int64_t bytes);
    /// The shared budget of the request memory; null without a limit.
    std::shared_ptr<io::ByteBudget> RequestBudget() const { return std::atomic_load(&requestBudget_); }

    class Worker;
    class Request;
    class Server;

private:
    explicit NCHost(IDelegate* delegate);
    void WorkerStarted();
    void WorkerEnded();

    IDelegate* delegate_;
    int32_t workers_ = 0; // under the host's monitor
    std::atomic<double> openingDeadline_{0.0};
    std::atomic<double> idleDeadline_{0.0};
    std::atomic<double> requestDeadline_{0.0};
    std::shared_ptr<io::ByteBudget> requestBudget_; // atomic_load and atomic_store only
};

/// One connection: hello, handshake, then the request loop. Destroying it closes the channel.
class NCHost::Worker final : public thread::IVCRunnable
{
public:
    Worker(NCHost* host, io::IVCChannel* channel);
    ~Worker() override;
    void Run() override;

    NCHost* Host() const noexcept { return host_; }
    io::IVCSerializer* Serializer() const noexcept;
    /// Writes one message and flushes it, within the host's request deadline.
    void Send(IVCType* message);

private:
    /// Hello and handshake, within the host's opening deadline (io::VCTimeOut when it passed).
    void Open();
    void Hello();
    void Handshake();
    /// One request and its reply; false at the end of transmission or when the request was refused.
    bool Step();
    /// The next request, read within the idle and the request deadlines.
    IVCType* ReadRequest();
    /// Answers a request that was refused unread with a failure reply.
    void Refuse(const base::IVCException& exception);
    /// Gives back what the last request held to the budget, and its memory to the system after a large one.
    void ReleaseRequestMemory() noexcept;

    NCHost* host_;
    io::IVCChannel* channel_;
    io::Serializer* serializer_ = nullptr;
    io::BufferedReader* reader_ = nullptr;
    io::IVCTimeoutChannel* timed_ = nullptr; // the channel when it takes deadlines (not retained twice)
    data::IVCMap* peerHandshake_ = nullptr;
};

/// One request, made by its worker's step on the step's stack: it is not reference counted (Retain and
/// Release do nothing) and ends with the step. The name and the arguments are retained as they were
/// read; the result map is made when first asked for.
class NCHost::Request final : public INCHost::IRequest
{
public:
    Request(Worker* worker, data::IVCString* name, data::IVCMap* arguments);
    ~Request() override;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    INCHost* host() const override { return worker_->Host(); }
    data::IVCString* requestName() const override { return name_; }
    data::IVCMap* arguments() const override { return arguments_; }
    data::IVCMutableMap* resultMap() const override;
    bool succeeded() const override { return succeeded_; }
    void fail(const base::IVCException& exception) override;
    void reportProgress(data::IVCString* taskName, double value) override;
    void holdBytes(int64_t bytes) override;
    /// The results as the reply carries them: the result map, or the shared empty map when none was made.
    data::IVCMap* Results() const;

private:
    Worker* worker_; // not retained: a request lives inside one step of its worker
    data::IVCString* name_;
    data::IVCMap* arguments_;
    mutable data::MutableMap* results_ = nullptr;
    bool succeeded_ = true;
    double lastSent_ = 0.0;
    data::IVCString* taskName_ = nullptr;
    double progress_ = 0.0;
    std::shared_ptr<io::ByteBudget> budget_; // what holdBytes took from, and gives back to at the end
    int64_t held_ = 0;
};

/// Accepts connections of a channel server while it is open and serves each in the background.
class NCHost::Server final : public thread::IVCRunnable
{
public:
    Server(NCHost* host, io::IVCChannelServer* server);
    ~Server() override;
    void Run() override;

private:
    NCHost* host_;
    io::IVCChannelServer* server_;
};

} // namespace ncomm
} // namespace rozozerezeda
