/*
 * Implements the ncomm host: each connection gets a Worker that trades an eight-byte hello and
 * handshake maps with the peer through a Serializer, then loops over Step, which reads a [name,
 * arguments] list, hands it to the delegate as a Request living on the step's stack, and replies
 * [0 or 1, results]. The host counts live workers under its own monitor; the Worker constructor
 * adds one and its destructor removes one, which is what waitUntilIdle waits on. Deadlines apply
 * only to channels that are io::IVCTimeoutChannel: each read or write phase sets one and then
 * resets it to 0. A shared ByteBudget, given to each serializer and used by Request::holdBytes,
 * caps the memory requests hold across all connections.
 */
#include "rozozerezeda/ncomm/NCHost.h"

#include <chrono>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstring>
#include <thread>

#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/data/Collections.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/data/ValueKind.h"
#include "rozozerezeda/data/Values.h"
#include "rozozerezeda/impl/HashMap.h"
#include "rozozerezeda/io/BufferedChannels.h"
#include "rozozerezeda/io/NamedPipe.h"
#include "rozozerezeda/io/Serializer.h"
#include "rozozerezeda/system/Environment.h"
#include "rozozerezeda/thread/Monitor.h"
#include "rozozerezeda/util/Log.h"

namespace rozozerezeda {
namespace ncomm {

namespace {
// Used for both the reader and the writer of each connection.
constexpr int32_t kBufferSize = 32768;
// Throttle for reportProgress, which sends only when more than this has passed since its last
// send: with lastSent_ at 1.0, a call at 1.1 is skipped because 1.1 <= 1.2, and a call at 1.25 is
// sent.
constexpr double kProgressInterval = 0.2;
/// A request that held this much gives its freed memory back to the system when it ends.
constexpr int64_t kTrimAfterBytes = 1 << 20;
// Written first on every connection; Hello checks the peer's eight bytes, not these.
const uint8_t kHello[8] = {'V', 'C', 'N', 'C', 0x00, 0x00, 0x01, 0x2C};

// Process-wide, so background threads of every host get distinct numbers; the pre-increment makes
// the first one 1.
std::atomic<int32_t> gConnectionNumber{0};

/// The handshake of this process: version, protocol, client id "<program>-<pid>", pid.
data::Map* MakeHandshake()
{
    system::IVCEnvironment* environment = system::Environment();
    const uint32_t pid = environment->ProcessId();
    // The module's file name and the pid, so two instances of one program get different ids.
    Ref<data::IVCString> clientId(Format("%@-%d", system::LastPathComponent(environment->ModulePath()), pid));
    Ref<data::IVCNumber> version(data::MakeInt(kProtocolVersion));
    Ref<data::IVCNumber> processId(data::MakeInt64(pid));
    // The pair list ends with a nullptr sentinel; "version" and "protocol" carry the same number
    // object.
    return data::Map::MakeFromPairs({data::MakeLiteral("version"), version, data::MakeLiteral("protocol"), version,
                                     data::MakeLiteral("client-id"), clientId, data::MakeLiteral("pid"), processId,
                                     nullptr});
}
} // namespace

// ---- IDelegate

void INCHost::IDelegate::handleError(const base::IVCException& exception)
{
    // End of stream is treated as a normal end and logs nothing.
    if (dynamic_cast<const io::VCEndOfFile*>(&exception))
        return; // the client closed the connection without saying goodbye
    // Two entries: a header naming the thread, then the exception's own log.
    util::LogError("NComm error in thread \"%@\"", thread::CurrentThread()->Name());
    exception.Log(util::kLevelError);
}

void INCHost::IDelegate::requestRefused(const base::IVCException& exception)
{
    util::LogAt(util::kLevelWarn, "NComm: request refused in thread \"%@\": %@", thread::CurrentThread()->Name(),
                exception.Message());
}

void INCHost::IDelegate::connectionDropped(const base::IVCException& timeOut)
{
    util::LogAt(util::kLevelWarn, "NComm: connection dropped in thread \"%@\": %@", thread::CurrentThread()->Name(),
                timeOut.Message());
}

// ---- NCException

NCException::NCException(data::IVCString* reason, data::IVCString* message)
    : base::VCException(message), reason_(base::CheckNotNull(reason)->Copy())
{
}

// The copy retains the same reason string, which was already copied when the first exception was
// built.
NCException::NCException(const NCException& other) : base::VCException(other), reason_(Retain(other.reason_)) {}

NCException& NCException::operator=(const NCException& other)
{
    base::VCException::operator=(other);
    // Retaining before releasing keeps self-assignment from freeing the string that is about to be
    // stored.
    data::IVCString* reason = Retain(other.reason_);
    Release(reason_);
    reason_ = reason;
    return *this;
}

NCException::~NCException() { Release(reason_); }

// ---- NCHost

NCHost* NCHost::Make(IDelegate* delegate)
{
    // Checked before construction, so a null delegate raises and no host is made.
    base::CheckNotNull(delegate);
    return AutoRelease(new NCHost(delegate));
}

NCHost::NCHost(IDelegate* delegate) : delegate_(Retain(delegate)) {}

NCHost::~NCHost() { Release(delegate_); }

void NCHost::WorkerStarted()
{
    thread::VCSynchronized sync(this);
    ++workers_;
}

void NCHost::WorkerEnded()
{
    thread::VCSynchronized sync(this);
    // Only the transition to zero wakes waiters, because waitUntilIdle only waits for zero.
    if (--workers_ == 0)
        sync.NotifyAll();
}

namespace {
void StoreDeadline(std::atomic<double>& deadline, double seconds)
{
    // The negated test also rejects NaN, since NaN >= 0 is false.
    if (!(seconds >= 0.0))
        base::RaiseIllegalArgument("deadline < 0");
    deadline.store(seconds);
}
} // namespace

void NCHost::SetOpeningDeadline(double seconds) { StoreDeadline(openingDeadline_, seconds); }
void NCHost::SetIdleDeadline(double seconds) { StoreDeadline(idleDeadline_, seconds); }
void NCHost::SetRequestDeadline(double seconds) { StoreDeadline(requestDeadline_, seconds); }

void NCHost::SetRequestMemory(int64_t bytes)
{
    if (bytes < 0)
        base::RaiseIllegalArgument("limit < 0");
    // A limit of 0 stores null, meaning no limit. Hello reads the budget once per connection, so
    // connections already past their hello keep the budget their serializer was given.
    std::atomic_store(&requestBudget_, bytes > 0 ? std::make_shared<io::ByteBudget>(bytes) : nullptr);
}

int32_t NCHost::activeCount() const
{
    thread::VCSynchronized sync(this);
    return workers_;
}

void NCHost::waitUntilIdle()
{
    thread::VCSynchronized sync(this);
    // Loops because a wakeup does not prove the count is still zero.
    while (workers_ > 0)
        sync.Wait();
}

bool NCHost::waitUntilIdleFor(double seconds)
{
    // Polls every 5 ms instead of waiting on the monitor. With zero or negative seconds it answers
    // at once: false if any worker is live, true otherwise.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (activeCount() > 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void NCHost::serve(io::IVCChannel* channel)
{
    base::CheckNotNull(channel);
    // The worker's destructor closes the channel and lowers the count when the last reference
    // goes.
    Ref<Worker> worker(new Worker(this, channel));
    worker->Run();
}

thread::Thread* NCHost::serveInBackground(io::IVCChannel* channel)
{
    base::CheckNotNull(channel);
    const int32_t number = ++gConnectionNumber;
    Ref<data::IVCString> name(Format("NCHost[%@ - %d]", delegate_, number));
    // The worker is counted when constructed here, before its thread runs, so a waitUntilIdle
    // right after this call sees it.
    Ref<Worker> worker(new Worker(this, channel));
    return thread::StartThread(worker, name);
}

thread::Thread* NCHost::serveServer(io::IVCChannelServer* server)
{
    base::CheckNotNull(server);
    Ref<data::IVCString> name(Format("NCHost[%@ - %@]", delegate_, server));
    Ref<Server> runner(new Server(this, server));
    return thread::StartThread(runner, name);
}

void NCHost::serveAll(data::IVCList* channels)
{
    base::CheckNotNull(channels);
    {
        // Drains the autoreleased threads and names before the wait below.
        base::PoolScope pool;
        const int32_t count = channels->Count();
        // Starts at 1: the other channels get their threads first, then element 0 is served on
        // this thread.
        for (int32_t i = 1; i < count; ++i)
            serveInBackground(base::CheckedCast<io::IVCChannel>(channels->ObjectAt(i)));
        serve(base::CheckedCast<io::IVCChannel>(channels->ObjectAt(0)));
    }
    // Waits for every worker of this host, including any started by other calls.
    waitUntilIdle();
}

// ---- Worker

NCHost::Worker::Worker(NCHost* host, io::IVCChannel* channel)
    : host_(Retain(host)), channel_(Retain(channel)), timed_(dynamic_cast<io::IVCTimeoutChannel*>(channel))
{
    // Counting in the constructor pairs with WorkerEnded in the destructor, whatever thread runs
    // the worker.
    host_->WorkerStarted();
}

NCHost::Worker::~Worker()
{
    try {
        // A destructor must not throw, so close failures are dropped.
        channel_->Close();
    } catch (...) {
    }
    // Runs while serializer_ is still held, since it asks the serializer what it holds.
    ReleaseRequestMemory();
    Release(serializer_);
    Release(reader_);
    Release(peerHandshake_);
    Release(channel_);
    // WorkerEnded needs the host alive, so the release that may destroy it comes last.
    NCHost* host = host_;
    host->WorkerEnded();
    Release(host);
}

void NCHost::Worker::Run()
{
    IDelegate* delegate = host_->Delegate();
    // However the connection ends, its channel closes (whoever still holds the thread or the worker) and
    // the delegate hears of it.
    struct EndNotice
    {
        IDelegate* delegate;
        io::IVCChannel* channel;
        ~EndNotice()
        {
            try {
                channel->Close();
            } catch (...) {
            }
            try {
                delegate->connectionEnded();
            } catch (...) {
            }
        }
    } endNotice{delegate, channel_};
    // Declared after endNotice, so the pool drains before endNotice's destructor closes the
    // channel and calls connectionEnded.
    base::PoolScope pool;
    try {
        // If this raises, the handler below gets it and Open is skipped.
        delegate->connectionStarted();
        Open();
        while (Step()) {
        }
    } catch (const io::VCTimeOut& e) {
        // A client that holds its connection without using it would otherwise keep the slot for good.
        delegate->connectionDropped(e);
    } catch (const base::IVCException& e) {
        // Timeouts are caught first above, so deadline misses reach connectionDropped and never
        // this handler.
        delegate->handleError(e);
    }
}

io::IVCSerializer* NCHost::Worker::Serializer() const noexcept { return serializer_; }

void NCHost::Worker::Open()
{
    // Read once, so a change during the opening does not affect this connection's opening.
    const double deadline = host_->OpeningDeadline();
    // Without a deadline, or on a channel that takes none, the opening runs unlimited.
    io::IVCTimeoutChannel* timed = deadline > 0.0 ? timed_ : nullptr;
    if (!timed) {
        Hello();
        Handshake();
        return;
    }
    timed->SetDeadline(deadline);
    try {
        Hello();
        Handshake();
    } catch (const io::VCTimeOut&) {
        // Rewords the miss to name the opening deadline, for example "no hello and handshake
        // within 5 seconds".
        base::RaiseTimeOut("no hello and handshake within %g seconds", deadline);
    }
    // Reset so later phases start with no limit and set their own.
    timed->SetDeadline(0.0);
}

void NCHost::Worker::Hello()
{
    io::BufferedReader* reader = io::BufferedReader::Make(channel_, kBufferSize);
    io::BufferedWriter* writer = io::BufferedWriter::Make(channel_, kBufferSize);
    // Flushed before reading the peer's hello, so neither side waits on the other to speak first.
    writer->Write(kHello, sizeof kHello);
    writer->Flush();
    uint8_t peer[8];
    reader->ReadFully(peer, sizeof peer);
    if (std::memcmp(peer, "VCNC", 4) != 0)
        base::RaiseError("Bad ncomm stream (missing 'VCNC' tag)");
    // Bytes 4 to 7 as a big-endian number: 00 00 01 00 gives 256, which differs from
    // kProtocolVersion and is refused.
    const auto protocol =
        static_cast<int32_t>((uint32_t(peer[4]) << 24) | (uint32_t(peer[5]) << 16) | (uint32_t(peer[6]) << 8) | peer[7]);
    if (protocol != kProtocolVersion)
        base::RaiseError("Connection handshake failed (protocol: %d)", protocol);
    serializer_ = Retain(io::Serializer::Make(reader, writer));
    // Requests this serializer reads are counted against the shared budget; null means no limit.
    serializer_->SetSharedBudget(host_->RequestBudget());
    reader_ = Retain(reader);
}

void NCHost::Worker::Handshake()
{
    Ref<data::Map> own(MakeHandshake());
    serializer_->Serialize(own); // within the opening deadline
    serializer_->Flush();
    IVCType* peer = serializer_->Deserialize();
    // Anything but a map raises, which ends the connection through Run's handler.
    auto* map = dynamic_cast<data::IVCMap*>(peer);
    if (!map)
        base::RaiseError("Bad handshake: %@", util::DescribeForLog(peer));
    // A copy is kept so it outlives the pool of Run.
    peerHandshake_ = map->Copy();
}

void NCHost::Worker::Send(IVCType* message)
{
    // The request deadline also bounds replies and progress messages, but only on channels that
    // take deadlines.
    const double deadline = timed_ ? host_->RequestDeadline() : 0.0;
    if (deadline > 0.0)
        timed_->SetDeadline(deadline);
    try {
        serializer_->Serialize(message);
        serializer_->Flush();
    } catch (const io::VCTimeOut&) {
        // Names the request deadline; the rethrown VCTimeOut ends the connection through
        // connectionDropped.
        base::RaiseTimeOut("the client took no message within %g seconds", deadline);
    }
    if (deadline > 0.0)
        timed_->SetDeadline(0.0);
}

IVCType* NCHost::Worker::ReadRequest()
{
    const double idle = timed_ ? host_->IdleDeadline() : 0.0;
    const double request = timed_ ? host_->RequestDeadline() : 0.0;
    // Bytes already buffered mean the next request has begun, so only its own deadline applies.
    // Otherwise the wait for the first byte gets the idle deadline, which may be 0, meaning no
    // limit.
    if ((idle > 0.0 || request > 0.0) && reader_->Buffered() == 0) {
        // The request's own deadline starts with its first byte.
        timed_->SetDeadline(idle);
        try {
            reader_->Fill(); // nothing at the end of the stream: the read below reports it
        } catch (const io::VCTimeOut&) {
            base::RaiseTimeOut("no request within %g seconds", idle);
        }
    }
    if (timed_)
        timed_->SetDeadline(request);
    IVCType* message;
    try {
        message = serializer_->Deserialize();
    } catch (const io::VCTimeOut&) {
        base::RaiseTimeOut("a request not complete within %g seconds", request);
    }
    if (timed_)
        timed_->SetDeadline(0.0);
    return message;
}

void NCHost::Worker::Refuse(const base::IVCException& exception)
{
    host_->Delegate()->requestRefused(exception);
    // An empty name and the shared empty map: the request exists only to build the failure
    // results.
    Request refused(this, data::MakeLiteral(""), data::TheEmptyMap());
    refused.fail(exception);
    // Status 1 marks failure, the same status Step uses for a failed request.
    IVCType* reply[2] = {data::MakeInt(1), refused.Results()};
    Ref<data::List> answer(data::List::Make(2, reply));
    Send(answer);
}

void NCHost::Worker::ReleaseRequestMemory() noexcept
{
    if (!serializer_)
        return;
    // Read before ReleaseHeld, since the amount decides the trim below. Without a serializer (the
    // hello never finished) nothing was held.
    const int64_t held = serializer_->Held();
    serializer_->ReleaseHeld();
#ifdef __GLIBC__
    // The allocator keeps freed pages for later; after a large request they go back at once.
    if (held >= kTrimAfterBytes)
        ::malloc_trim(0);
#else
    (void)held;
#endif
}

bool NCHost::Worker::Step()
{
    ReleaseRequestMemory(); // what the last request held went with its step's pool
    base::PoolScope pool;
    IVCType* message;
    try {
        message = ReadRequest();
    } catch (const base::VCHostileInput& e) {
        // The rest of the request stays unread, so the connection cannot go on after the reply.
        Refuse(e);
        // False ends the loop, and Run's return closes the channel through EndNotice.
        return false;
    } catch (const io::VCBudgetExceeded& e) {
        Refuse(e);
        return false;
    }
    const data::ValueKind kind = data::KindOf(message);
    // A null message ends the connection normally, without reaching handleError.
    if (kind == data::ValueKind::kNull) {
        util::LogInfo("VCNative received 'End of Transmission'.");
        return false;
    }
    if (kind != data::ValueKind::kList)
        base::RaiseError("VCNative bad request: %@", util::DescribeForLog(message));
    auto* list = static_cast<data::IVCList*>(message);
    data::IVCString* name = nullptr;
    data::IVCMap* arguments = nullptr;
    // Elements past the second are ignored: ["open", {}, 7] is served, while ["open", []] raises.
    if (list->Count() >= 2) {
        IVCType* first = list->ObjectAt(0);
        IVCType* second = list->ObjectAt(1);
        if (data::KindOf(first) == data::ValueKind::kString)
            name = static_cast<data::IVCString*>(first);
        if (data::KindOf(second) == data::ValueKind::kMap)
            arguments = static_cast<data::IVCMap*>(second);
    }
    if (!name || !arguments)
        base::RaiseError("VCNative bad request: %@", util::DescribeForLog(list));
    // The request was read for this step alone, so its argument map is taken as it is, not copied.
    Request request(this, name, arguments);

    // Compared by value; a ping skips the delegate, and Results gives the empty map, so the reply
    // is [0, {}].
    static data::IVCString* const ping = data::MakeLiteral("NCOMM_PING");
    if (!name->Equals(ping)) {
        try {
            host_->Delegate()->handleRequest(&request);
        } catch (const base::VCAbort&) {
            throw;
        } catch (const base::IVCException& e) {
            request.fail(e);
        }
    }

    // The request is destroyed only after Send returns, so the bytes it held go back to the budget
    // after the reply.
    IVCType* reply[2] = {data::MakeInt(request.succeeded() ? 0 : 1), request.Results()};
    Ref<data::List> answer(data::List::Make(2, reply));
    Send(answer);
    return true;
}

// ---- Request

NCHost::Request::Request(Worker* worker, data::IVCString* name, data::IVCMap* arguments)
    : IRequest(StaticTag{}), worker_(worker), name_(Retain(name)), arguments_(Retain(arguments))
{
}

NCHost::Request::~Request()
{
    // Gives back only what holdBytes took; memory counted by the serializer is released in
    // ReleaseRequestMemory.
    if (budget_ && held_ > 0)
        budget_->Give(held_);
    Release(name_);
    Release(arguments_);
    Release(results_);
    Release(taskName_);
}

data::IVCMutableMap* NCHost::Request::resultMap() const
{
    // Created lazily, which is why results_ is mutable under a const method; a request that never
    // asks replies with the shared empty map.
    if (!results_)
        results_ = new data::MutableMap(0);
    return results_;
}

data::IVCMap* NCHost::Request::Results() const
{
    if (!results_)
        return data::TheEmptyMap();
    return results_;
}

void NCHost::Request::fail(const base::IVCException& exception)
{
    Ref<data::IVCString> reason;
    // An NCException supplies its reason; any other exception gets its dynamic class name, for
    // example "rozozerezeda::io::VCBudgetExceeded".
    if (auto* nc = dynamic_cast<const NCException*>(&exception))
        reason = Ref<data::IVCString>::Retained(nc->Reason());
    else
        reason = Ref<data::IVCString>(data::MakeStringUTF8(ClassNameOf(typeid(exception))));
    data::IVCString* message = exception.Message();
    // A null message becomes an empty errWhy.
    Ref<data::IVCString> why(message ? message->Copy() : data::MakeStringUTF8(std::string()));
    data::IVCMutableMap* results = resultMap();
    // Clearing drops any partial results from the handler, so the two additions below always take
    // effect.
    results->Clear();
    results->AddIfAbsent(data::MakeLiteral("errReason"), reason);
    results->AddIfAbsent(data::MakeLiteral("errWhy"), why);
    succeeded_ = false;
}

void NCHost::Request::reportProgress(data::IVCString* taskName, double value)
{
    base::CheckNotNull(taskName);
    if (!(value >= 0.0 && value <= 1.0))
        base::RaiseIllegalArgument("NComm: Bad progress value: %f", value);
    // Compared by pointer: the same object is not copied again, but an equal string at another
    // address is.
    if (taskName != taskName_) {
        data::IVCString* copy = taskName->Copy();
        Release(taskName_);
        taskName_ = copy;
    }
    // Stored even when the send is skipped.
    progress_ = value;
    const double now = system::NowSeconds();
    if (now <= lastSent_ + kProgressInterval)
        return;
    lastSent_ = now;
    // Any send failure, a missed deadline included, becomes VCAbort, which Step rethrows to end
    // the connection.
    try {
        base::PoolScope pool;
        Ref<data::IVCNumber> two(data::MakeInt(2));
        Ref<data::IVCNumber> progress(data::MakeDouble(progress_));
        Ref<data::Map> detail(data::Map::MakeFromPairs(
            {data::MakeLiteral("taskname"), taskName_, data::MakeLiteral("progress"), progress, nullptr}));
        Ref<data::List> message(data::List::Make({two, detail}));
        worker_->Send(message);
    } catch (const base::IVCException&) {
        base::RaiseAbort("Ncomm call '%@' cancelled", util::DescribeForLog(name_));
    }
}

void NCHost::Request::holdBytes(int64_t bytes)
{
    if (bytes <= 0)
        return;
    // Fetched at the first call and kept, so the destructor gives back to the same budget even if
    // the host's budget is replaced later.
    if (!budget_)
        budget_ = worker_->Host()->RequestBudget();
    if (!budget_)
        return;
    // When refused, nothing is taken and held_ is unchanged.
    if (!budget_->TryTake(bytes)) {
        Ref<data::IVCString> message(Format("Requests in flight would take more than %lld bytes",
                                            static_cast<long long>(budget_->Limit())));
        throw io::VCBudgetExceeded(message.Get());
    }
    held_ += bytes;
}

// ---- Server

NCHost::Server::Server(NCHost* host, io::IVCChannelServer* server) : host_(Retain(host)), server_(Retain(server)) {}

NCHost::Server::~Server()
{
    Release(server_);
    Release(host_);
}

void NCHost::Server::Run()
{
    // Each accepted channel gets its own worker thread; the loop ends once the server reports
    // itself closed.
    while (server_->IsOpen()) {
        base::PoolScope pool;
        try {
            host_->serveInBackground(server_->Accept());
        } catch (const base::IVCException& e) {
            // A failure after the server closed is taken as the loop's end, not logged.
            if (!server_->IsOpen())
                break;
            e.Log(util::kLevelError);
            std::this_thread::sleep_for(std::chrono::milliseconds(10)); // no busy loop on a lasting failure
        }
    }
}

} // namespace ncomm
} // namespace rozozerezeda
