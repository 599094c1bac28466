/*
 * Tests ncomm::NCHost over a Unix socket pair. Each test makes a host around a TestDelegate,
 * serves one end of a pair on a background thread and drives the other end with Client, which does
 * the hello and handshake and then sends each request as a list of a name and an empty argument
 * map. Replies come back as "%@" text, so the assertions search for formatted lines. The tests
 * treat a message holding "0 : 2" as a progress report, "0 : 0" as a result and "0 : 1" as a
 * failure. The delegate picks its behavior from the request name and records what handleError saw,
 * so tests can check which errors reached it.
 */
#include "rozozerezeda/ncomm/NCHost.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "rozozerezeda/Rozozerezeda.h"
#include "rozozerezeda/io/BufferedChannels.h"
#include "rozozerezeda/io/Serializer.h"

using namespace rozozerezeda;

namespace {

/// A channel over one end of a socket pair.
class SocketChannel final : public io::IVCChannel
{
public:
    explicit SocketChannel(int fd) : fd_(fd) {}
    ~SocketChannel() override { Close(); }
    int32_t Read(void* buffer, int32_t count) override
    {
        // A failed recv returns 0, the same as end of stream, so readers see a hang-up rather than
        // an error.
        const ssize_t n = ::recv(fd_, buffer, static_cast<std::size_t>(count), 0);
        return n < 0 ? 0 : static_cast<int32_t>(n);
    }
    int32_t Write(const void* buffer, int32_t count) override
    {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE. A short or failed send raises, so callers never get a partial count.
        if (::send(fd_, buffer, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count)
            base::RaiseIllegalState("send failed");
        return count;
    }
    void Flush() override {}
    void Close() override
    {
        // Setting fd_ to -1 makes Close idempotent, so the destructor does nothing after an
        // explicit Close.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    intptr_t NativeHandle() const override { return fd_; }

private:
    int fd_;
};

/// Requests: "progress" (three reports at once), "badProgress", "abort", "ncfail", "selfFail", "crash".
class TestDelegate final : public ncomm::INCHost::IDelegate
{
public:
    data::IVCString* delegateName() const override { return data::MakeLiteral("TestDelegate"); }
    void connectionStarted() override { ++started; }
    void connectionEnded() override { ++ended; }
    void handleError(const base::IVCException& e) override
    {
        // Produces class name, colon and message, e.g. "rozozerezeda::base::VCAbort: stop here",
        // which is the form the tests compare against.
        std::string text = std::string(ClassNameOf(typeid(e))) + ": " + data::ToUTF8(e.Message());
        std::lock_guard<std::mutex> lock(errorMutex_);
        lastError_ = std::move(text);
    }
    void handleRequest(ncomm::INCHost::IRequest* request) override
    {
        const std::string name = data::ToUTF8(request->requestName());
        // "partial" goes into the result map before any branch runs, so a reply without it shows
        // that a failure replaced the results.
        request->resultMap()->Put(data::MakeLiteral("partial"), data::MakeBool(true));
        if (name == "progress") {
            for (double v : {0.0, 0.5, 1.0})
                request->reportProgress(data::MakeLiteral("copying"), v);
        } else if (name == "badProgress") {
            // The first test expects the host to reject 1.5 as a bad progress value and send a
            // failure instead of the result.
            request->reportProgress(data::MakeLiteral("copying"), 1.5);
        } else if (name == "abort") {
            base::RaiseAbort("stop here");
        } else if (name == "ncfail") {
            throw ncomm::NCException(data::MakeLiteral("DiskGone"), data::MakeLiteral("the disk went away"));
        } else if (name == "selfFail") {
            request->fail(base::VCIllegalState(data::MakeLiteral("refused")));
        } else if (name == "crash") {
            throw std::runtime_error("not a library exception");
        }
    }
    /// What the last handleError saw; workers report on threads of their own.
    std::string lastError() const
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        return lastError_;
    }
    void clearLastError()
    {
        std::lock_guard<std::mutex> lock(errorMutex_);
        lastError_.clear();
    }
    // These are atomic because each connection's worker calls the callbacks on its own thread.
    std::atomic<int> started{0};
    std::atomic<int> ended{0};

private:
    mutable std::mutex errorMutex_;
    std::string lastError_;
};

/// The client end: hello, handshake, then values through the library's serializer.
class Client
{
public:
    explicit Client(int fd) : channel_(new SocketChannel(fd))
    {
        // The reader and writer share the one channel, each with a 4096-byte buffer. serializer_
        // is retained by hand and released in the destructor, while the channel is held by Ref.
        serializer_ = Retain(io::Serializer::Make(io::BufferedReader::Make(channel_, 4096),
                                                  io::BufferedWriter::Make(channel_, 4096)));
    }
    ~Client() { Release(serializer_); }
    void Open()
    {
        // Writes the fixed 8-byte hello and reads the host's 8 bytes without checking them. It
        // then sends an empty map as the handshake and requires a map back.
        const char hello[8] = {'V', 'C', 'N', 'C', 0, 0, 1, 0x2C};
        channel_->Write(hello, 8);
        char theirs[8];
        ASSERT_EQ(channel_->Read(theirs, 8), 8);
        Ref<data::MutableMap> handshake(new data::MutableMap(0));
        serializer_->Serialize(handshake);
        serializer_->Flush();
        ASSERT_NE(dynamic_cast<data::IVCMap*>(serializer_->Deserialize()), nullptr);
    }
    void Send(const char* name)
    {
        Ref<data::MutableMap> arguments(new data::MutableMap(0));
        Ref<data::IVCString> text(data::MakeStringUTF8(name));
        // A request is the list [name, empty argument map]. Flushing it at once lets the host see
        // it without waiting for the buffer to fill.
        Ref<data::List> request(data::List::Make({text, arguments}));
        serializer_->Serialize(request);
        serializer_->Flush();
    }
    /// The reply to the last request, as Next gives it, after the progress messages ("0 : 2") before it,
    /// which are counted in `progress` when given.
    std::string Reply(int* progress = nullptr)
    {
        std::string message = Next();
        // Example: if the host sends two progress messages and then the result, progress rises by
        // 2 and the result text is returned.
        for (; message.find("0 : 2\n") != std::string::npos; message = Next())
            if (progress)
                ++*progress;
        return message;
    }
    /// The next message as "%@" text, or the failure that reading met.
    std::string Next()
    {
        try {
            Ref<data::IVCString> text(Format("%@", serializer_->Deserialize()));
            std::string lines;
            // Carriage returns are dropped so assertions can look for lines ending in "\n"
            // whatever line ending the formatter uses.
            for (char c : data::ToUTF8(text))
                if (c != '\r')
                    lines.push_back(c);
            return lines;
        } catch (const base::IVCException& e) {
            // A failed read yields only the exception's class name, e.g.
            // "rozozerezeda::io::VCEndOfFile" once the host has closed its end.
            return std::string(ClassNameOf(typeid(e)));
        }
    }
    io::IVCChannel* Channel() const { return channel_; }

private:
    Ref<SocketChannel> channel_;
    io::IVCSerializer* serializer_;
};

class NCHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delegate = Ref<TestDelegate>(new TestDelegate);
        host = Ref<ncomm::NCHost>::Retained(ncomm::NCHost::Make(delegate));
    }
    /// A connection served in the background and its client, past the handshake.
    std::unique_ptr<Client> Connect(thread::Thread** served = nullptr)
    {
        int fds[2];
        // fds[0] is served by the host on a background thread and fds[1] becomes the client. The
        // handshake runs here, so a returned client is ready for Send.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        Ref<SocketChannel> serverEnd(new SocketChannel(fds[0]));
        thread::Thread* thread = host->serveInBackground(serverEnd);
        // The worker's thread object goes out through served, for tests that join it or read its
        // name.
        if (served)
            *served = thread;
        auto client = std::make_unique<Client>(fds[1]);
        client->Open();
        return client;
    }

    base::PoolScope pool;
    Ref<TestDelegate> delegate;
    Ref<ncomm::NCHost> host;
};

TEST_F(NCHostTest, ProgressIsThrottledAndFailuresReplaceTheResults)
{
    auto client = Connect();
    // start is taken before sending, so took covers the handler's run plus the transport.
    const auto start = std::chrono::steady_clock::now();
    client->Send("progress");
    const std::string progress = client->Next();
    EXPECT_NE(progress.find("0 : 2\n"), std::string::npos) << progress;
    EXPECT_NE(progress.find("taskname = copying"), std::string::npos) << progress;
    EXPECT_NE(progress.find("progress = 0\n"), std::string::npos) << progress; // 0.0 travels as the integer 0
    int later = 0;
    const std::string reply = client->Reply(&later);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The later reports fell within 0.2 seconds of the first, unless the machine stalled the handler.
    EXPECT_LE(later, static_cast<int>(took / 0.2)) << took << " s";
    EXPECT_NE(reply.find("0 : 0\n"), std::string::npos) << reply;
    EXPECT_NE(reply.find("partial = true"), std::string::npos) << reply;

    client->Send("badProgress");
    const std::string bad = client->Next();
    EXPECT_NE(bad.find("0 : 1\n"), std::string::npos) << bad;
    EXPECT_NE(bad.find("errWhy = NComm: Bad progress value: 1.500000"), std::string::npos) << bad;
    // The absence of "partial" shows the failure replaced the result map rather than being added
    // to it.
    EXPECT_EQ(bad.find("partial"), std::string::npos) << bad;

    client->Send("ncfail");
    const std::string nc = client->Next();
    EXPECT_NE(nc.find("errReason = DiskGone"), std::string::npos) << nc;
    EXPECT_NE(nc.find("errWhy = the disk went away"), std::string::npos) << nc;

    client->Send("selfFail");
    const std::string self = client->Next();
    EXPECT_NE(self.find("0 : 1\n"), std::string::npos) << self;
    // A failure passed to request->fail carries the exception's class name as errReason.
    EXPECT_NE(self.find("errReason = rozozerezeda::base::VCIllegalState"), std::string::npos) << self;
}

TEST_F(NCHostTest, AbortAndForeignExceptionsEndTheConnectionWithoutAReply)
{
    struct Case
    {
        const char* request;
        const char* error; // what handleError saw
    };
    // An abort reaches handleError. A non-library exception must leave lastError empty, so
    // handleError must not be called for it.
    const Case cases[] = {{"abort", "rozozerezeda::base::VCAbort: stop here"}, {"crash", ""}};
    for (const Case& c : cases) {
        base::PoolScope inner; // the thread object is released with it, and with it the worker
        delegate->clearLastError();
        thread::Thread* served = nullptr;
        auto client = Connect(&served);
        client->Send(c.request);
        // Neither case gets a reply: the host closes the connection, and the client's next read
        // ends in end of file.
        EXPECT_EQ(client->Next(), "rozozerezeda::io::VCEndOfFile") << c.request;
        // Joining the worker ensures its handleError call has finished before lastError is read.
        served->Join();
        EXPECT_EQ(delegate->lastError(), c.error) << c.request;
    }
    ASSERT_TRUE(host->waitUntilIdleFor(60));
    // The counts are read only after the host reports idle. Each of the two connections must have
    // called both callbacks once.
    EXPECT_EQ(delegate->started.load(), 2);
    EXPECT_EQ(delegate->ended.load(), 2);
}

TEST_F(NCHostTest, WorkersAreCountedAndNamedInOrder)
{
    std::unique_ptr<Client> a;
    std::unique_ptr<Client> b;
    {
        base::PoolScope inner; // holds the thread objects, and through them the workers
        thread::Thread* first = nullptr;
        thread::Thread* second = nullptr;
        a = Connect(&first);
        b = Connect(&second);
        // Both workers are live here because neither client has closed yet.
        EXPECT_EQ(host->activeCount(), 2);
        const std::string firstName = data::ToUTF8(first->Name());
        const std::string secondName = data::ToUTF8(second->Name());
        ASSERT_EQ(firstName.rfind("NCHost[", 0), 0u) << firstName;
        // The number after the last " - " is the worker's sequence number. Example: a first name
        // ending " - 7]" requires the second to end " - 8]".
        const int n = std::stoi(firstName.substr(firstName.rfind(" - ") + 3));
        EXPECT_EQ(secondName.substr(secondName.rfind(" - ")), " - " + std::to_string(n + 1) + "]");
    }
    // Closing a's channel while no request is pending makes its worker meet end of file.
    a->Channel()->Close(); // a hang-up between messages
    b->Send("progress");
    b->Reply();
    // Destroying b releases its serializer and channel, closing the socket so its worker ends too.
    b.reset();
    host->waitUntilIdle();
    EXPECT_EQ(host->activeCount(), 0);
    EXPECT_EQ(delegate->lastError(), "rozozerezeda::io::VCEndOfFile: <End Of File>"); // the hang-up, nothing worse
}

} // namespace
