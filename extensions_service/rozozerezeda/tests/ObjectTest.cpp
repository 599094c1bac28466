// Reference counting, autorelease pools, allocators, the exception family and fatal errors.
#include <thread>
#include <vector>

#include "TestSupport.h"

using namespace roztest;

namespace {

TEST(RefCount, NullAndStaticObjectsAreNeverCounted)
{
    // Null passes through Retain, Release and AutoRelease without effect.
    EXPECT_EQ(Retain(static_cast<IVCType*>(nullptr)), nullptr);
    Release(nullptr);
    EXPECT_EQ(AutoRelease(static_cast<IVCType*>(nullptr)), nullptr);

    // The shared Nil object is static. Extra retains, releases and autoreleases leave its count at
    // INT32_MIN, and it is never destroyed.
    data::Nil* nil = data::TheNil();
    Retain(nil);
    Release(nil);
    Release(nil);
    AutoRelease(nil);
    EXPECT_EQ(nil->RetainCount(), INT32_MIN);
    EXPECT_TRUE(nil->IsStatic());
}

TEST(RefCount, LastReleaseDestroysExactlyOnceAcrossThreads)
{
    std::atomic<int> destroyed{0};
    // Each round gives both threads one reference to release at the same moment. 200 destructions
    // over 200 rounds means no round destroyed its probe twice or missed it.
    for (int round = 0; round < 200; ++round) {
        auto* probe = new Probe(&destroyed);
        Retain(probe); // two references, released by two threads at once
        std::thread a([&] { Release(probe); });
        std::thread b([&] { Release(probe); });
        a.join();
        b.join();
    }
    EXPECT_EQ(destroyed.load(), 200);
}

TEST(AutoReleasePool, ChunkGrowthDrainAndReuse)
{
    std::atomic<int> destroyed{0};
    // Opens a pool on the current thread. AutoRelease puts objects into this pool until it is
    // drained or closed.
    base::AutoReleasePool* pool = base::AcquirePool();
    for (int i = 0; i < 127; ++i)
        AutoRelease(new Probe(&destroyed));
    // ChunkCount counts the entries in the newest chunk, and a chunk holds 127. The 128th object
    // therefore starts a new chunk holding 1, while Total counts all 128.
    EXPECT_EQ(pool->ChunkCount(), 127);
    AutoRelease(new Probe(&destroyed)); // the 128th opens a second chunk
    EXPECT_EQ(pool->ChunkCount(), 1);
    EXPECT_EQ(pool->Total(), 128);
    // Drain releases every entry across all chunks but keeps the pool open for more.
    pool->Drain();
    EXPECT_EQ(destroyed.load(), 128);
    EXPECT_EQ(pool->Total(), 0);
    AutoRelease(new Probe(&destroyed)); // reusable after a drain
    EXPECT_EQ(pool->Total(), 1);
    // Closing the pool releases the one object added after the drain, which brings the count to
    // 129.
    base::ClosePool(pool);
    EXPECT_EQ(destroyed.load(), 129);
}

TEST(AutoReleasePool, OutermostPoolIsReusedNestedPoolsAreDestroyed)
{
    // The test runs on a fresh thread, so no pool is open there and the first pool acquired is the
    // outermost one, with no parent.
    std::thread t([] {
        base::AutoReleasePool* outer = base::AcquirePool();
        EXPECT_EQ(outer->Parent(), nullptr);
        base::AutoReleasePool* inner = base::AcquirePool();
        EXPECT_EQ(inner->Parent(), outer);
        // The thread context always points at the innermost open pool, and closing that pool moves
        // the pointer back to its parent.
        EXPECT_EQ(ThreadContext::Current()->pool, inner);
        base::ClosePool(inner);
        EXPECT_EQ(ThreadContext::Current()->pool, outer);
        base::ClosePool(outer);
        EXPECT_FALSE(outer->InUse());
        // A closed outermost pool is kept for the thread and handed out again, while nested pools
        // are destroyed when closed.
        EXPECT_EQ(base::AcquirePool(), outer); // the closed outermost pool comes back
        base::ClosePool(outer);
    });
    t.join();
}

TEST(AutoReleasePool, DrainingOuterPoolDestroysOpenInnerPoolFirst)
{
    std::atomic<int> destroyed{0};
    base::AutoReleasePool* outer = base::AcquirePool();
    base::AutoReleasePool* middle = base::AcquirePool();
    AutoRelease(new Probe(&destroyed));
    // This innermost pool is deliberately left open.
    base::AcquirePool();
    AutoRelease(new Probe(&destroyed));
    ASSERT_NE(middle, outer);
    // Closing the middle pool first closes the inner pool still open inside it, so both probes are
    // released and the outer pool becomes current again.
    base::ClosePool(middle); // its inner pool goes with it
    EXPECT_EQ(destroyed.load(), 2);
    EXPECT_EQ(ThreadContext::Current()->pool, outer);
    base::ClosePool(outer);
}

/// Autoreleases another probe while it is being destroyed.
class Chain : public IVCType
{
public:
    explicit Chain(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    // This runs while the pool is being closed. afterAutorelease records the destroyed count right
    // after the nested AutoRelease, so the test can tell whether the new probe was released
    // immediately.
    ~Chain() override
    {
        AutoRelease(new Probe(destroyed_));
        afterAutorelease = destroyed_->load();
    }
    // Stays -1 until a Chain destructor has run.
    static int afterAutorelease;

private:
    std::atomic<int>* destroyed_;
};
int Chain::afterAutorelease = -1;

TEST(AutoReleasePool, ObjectAutoreleasedDuringDrainIsReleasedAtOnce)
{
    std::atomic<int> destroyed{0};
    base::AutoReleasePool* pool = base::AcquirePool();
    AutoRelease(new Chain(&destroyed));
    base::ClosePool(pool);
    // A value of 1 shows that an object autoreleased during the close was released at once instead
    // of being left in the pool that is going away.
    EXPECT_EQ(Chain::afterAutorelease, 1);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(AutoReleasePool, WithoutPoolTheObjectLeaksWithAnErrorLine)
{
    std::string line;
    std::atomic<int> destroyed{0};
    Probe* probe = nullptr;
    // A new thread has no pool. There AutoRelease writes an error line to stderr and keeps the
    // object alive, so the count stays 0.
    std::thread t([&] {
        probe = new Probe(&destroyed);
        testing::internal::CaptureStderr();
        AutoRelease(probe);
        line = testing::internal::GetCapturedStderr();
    });
    t.join();
    EXPECT_NE(line.find("ERROR *** IVCAutoReleasePool: Object 0x"), std::string::npos) << line;
    EXPECT_NE(line.find("of class roztest::Probe autoreleased with no pool in place - just leaking"), std::string::npos)
        << line;
    EXPECT_EQ(destroyed.load(), 0);
    // The object was never queued, so the test releases its only reference itself.
    Release(probe);
}

TEST_F(PoolTest, AutoreleasedMemoryIsFreedWithThePool)
{
    // A null allocator raises VCNullPtr before any memory is taken.
    EXPECT_EQ(Raised([] { base::AutoreleasedMemory(8, nullptr); }), "rozozerezeda::base::VCNullPtr: ");
    base::AutoReleasePool* pool = base::AcquirePool();
    // The block is zero-filled and takes one pool entry, and it is freed when the pool closes.
    auto* bytes = static_cast<char*>(base::AutoreleasedMemory(64, base::Malloc::Instance()));
    EXPECT_EQ(bytes[63], 0); // zero-filled
    EXPECT_EQ(pool->Total(), 1);
    base::ClosePool(pool); // the sanitizer build reports a leak otherwise
}

TEST(Allocators, PageAllocatorRefusesReallocate)
{
    // The page allocator allocates and frees, accepts a null Free, and refuses Reallocate with
    // VCUnsupportedOperation naming the method.
    auto* vm = base::WinVMAlloc::Instance();
    void* p = vm->Allocate(10000);
    static_cast<char*>(p)[9999] = 1;
    EXPECT_EQ(Raised([&] { vm->Reallocate(p, 20000); }),
              "rozozerezeda::base::VCUnsupportedOperation: rozozerezeda::base::WinVMAlloc::Reallocate");
    vm->Free(p);
    vm->Free(nullptr);

    // This allocator keeps the existing bytes when it grows a block and zero-fills the new part.
    auto* local = win32::LocalAllocator::Instance();
    auto* q = static_cast<unsigned char*>(local->Allocate(4));
    q[0] = 7;
    q = static_cast<unsigned char*>(local->Reallocate(q, 4096));
    EXPECT_EQ(q[0], 7);
    EXPECT_EQ(q[4095], 0); // growth is zero-filled
    local->Free(q);
    // Reallocating a Malloc block to size 0 returns null.
    EXPECT_EQ(base::Malloc::Instance()->Reallocate(base::Malloc::Instance()->Allocate(4), 0), nullptr);
}

TEST_F(PoolTest, ExceptionClassNamesAndMessages)
{
    struct Case
    {
        std::function<void()> raise;
        const char* expected;
    };
    // CheckIndex fails when index equals count, as in 5 of 5. CheckRange reports start plus
    // length, so 2+4 gives 6 against 5, or the start alone when it is already past 5. A negative
    // length raises IllegalArgument instead.
    const Case cases[] = {
        {[] { base::RaiseError("plain %d", 1); }, "rozozerezeda::base::VCException: plain 1"},
        {[] { base::RaiseIllegalArgument("arg"); }, "rozozerezeda::base::VCIllegalArgument: arg"},
        {[] { base::RaiseIllegalState("state"); }, "rozozerezeda::base::VCIllegalState: state"},
        {[] { base::RaiseOutOfRange("range"); }, "rozozerezeda::base::VCOutOfRange: range"},
        {[] { base::RaiseUnsupported("op"); }, "rozozerezeda::base::VCUnsupportedOperation: op"},
        {[] { base::RaiseAbort("stop"); }, "rozozerezeda::base::VCAbort: stop"},
        {[] { base::RaiseEndOfFile("<End Of File>"); }, "rozozerezeda::io::VCEndOfFile: <End Of File>"},
        {[] { base::RaiseTimeOut("Pipe operation timed out"); }, "rozozerezeda::io::VCTimeOut: Pipe operation timed out"},
        {[] { base::RaiseNullPtr(); }, "rozozerezeda::base::VCNullPtr: "},
        {[] { base::RaiseOutOfMemory(); }, "rozozerezeda::base::VCOutOfMemory: Out of memory"},
        {[] { base::RaiseBadCast(data::MakeInt(3), typeid(data::IVCString)); },
         "rozozerezeda::base::VCBadCast: Cannot cast <rozozerezeda::data::Int> to <rozozerezeda::data::IVCString>"},
        {[] { base::CheckIndex(5, 5); }, "rozozerezeda::base::VCOutOfRange: Index out of bounds 5  [0:5]"},
        {[] { base::CheckRange(2, 4, 5); }, "rozozerezeda::base::VCOutOfRange: Index out of bounds 6  [0:5]"},
        {[] { base::CheckRange(7, 0, 5); }, "rozozerezeda::base::VCOutOfRange: Index out of bounds 7  [0:5]"},
        {[] { base::CheckRange(0, -1, 5); }, "rozozerezeda::base::VCIllegalArgument: length < 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.raise), c.expected);
}

TEST_F(PoolTest, PosixErrorsMapByErrno)
{
    struct Case
    {
        int error;
        const char* className;
    };
    // Errno values map to specific exception classes, and EBADF, which has no class of its own,
    // falls back to VCSysError.
    const Case cases[] = {
        {ENOENT, "rozozerezeda::io::VCFileNotFound"},  {ENOTDIR, "rozozerezeda::io::VCFileNotFound"},
        {EACCES, "rozozerezeda::system::VCAccessDenied"}, {EEXIST, "rozozerezeda::io::VCFileExists"},
        {ENOSPC, "rozozerezeda::io::VCDiskFull"},     {EBADF, "rozozerezeda::system::VCSysError"},
        {ETIMEDOUT, "rozozerezeda::io::VCTimeOut"},
    };
    for (const Case& c : cases) {
        try {
            system::RaisePosixError(c.error, "open('%s') failed", "/x");
            ADD_FAILURE() << "nothing raised";
        } catch (const base::IVCException& e) {
            EXPECT_STREQ(ClassNameOf(typeid(e)), c.className);
            // The message is the formatted text followed by " <errno: strerror text>".
            EXPECT_EQ(Text(e.Message()),
                      "open('/x') failed <" + std::to_string(c.error) + ": " + strerrordesc_np(c.error) + ">");
            // Only the VCSysError family exposes a subsystem and a code, so the check is skipped
            // for other classes.
            if (const auto* sys = dynamic_cast<const system::VCSysError*>(&e)) {
                EXPECT_STREQ(sys->Subsystem(), "Posix");
                EXPECT_EQ(sys->Code(), c.error);
            }
        }
    }
    EXPECT_EQ(Raised([] { system::RaiseSysError("close", EBADF); }),
              "rozozerezeda::system::VCSysError: close() failed <9: Bad file descriptor>");
    // An errno with no known description is shown as "N/A".
    EXPECT_EQ(Raised([] { system::RaisePosixError(100000, "x"); }), "rozozerezeda::system::VCSysError: x <100000: N/A>");
    // CheckCall raises when the call returns -1, and builds the message from errno. close(-1) sets
    // EBADF, which is 9.
    EXPECT_EQ(Raised([] { system::CheckCall(::close(-1), "close"); }),
              "rozozerezeda::system::VCSysError: close() failed <9: Bad file descriptor>");
}

TEST_F(PoolTest, ExceptionCopySharesTraceAndLogsItself)
{
    try {
        base::RaiseIllegalState("Channel Closed");
    } catch (const base::VCException& e) {
        ASSERT_NE(e.StackTrace(), nullptr);
        EXPECT_GT(e.StackTrace()->FrameCount(), 0);
        base::VCException copy(e);
        // A copied exception shares the same stack trace object rather than capturing a new one.
        EXPECT_EQ(copy.StackTrace(), e.StackTrace());
        EXPECT_TRUE(copy.Message()->Equals(e.Message()));

        testing::internal::CaptureStderr();
        // Log writes the level, the class name, the message, then "Trace:" followed by the frames.
        e.Log(util::kLevelError);
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_NE(line.find("ERROR rozozerezeda::base::VCIllegalState: Channel Closed\r\nTrace:    1 0x"), std::string::npos)
            << line;
    }
    // The trace prints one "%4d %#p" line per frame.
    Ref<util::BackTrace> trace(util::BackTrace::Capture(0));
    // Each frame is printed as a four-wide number and its address, one per CRLF-separated line,
    // starting at 1.
    const std::string text = Text(AutoFormat("%@", trace.Get()));
    EXPECT_EQ(text.rfind("   1 0x", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n   2 0x"), std::string::npos) << text;
}

TEST(FatalErrorDeathTest, FatalErrorLogsAndEndsTheProcess)
{
    // The threadsafe style runs each death test in a freshly started process instead of forking
    // this one, which other tests have left with threads.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // FatalError writes a FATAL line naming the place, then the message on the next line, and then
    // ends the process.
    EXPECT_DEATH(base::FatalError("here", "broken"), "FATAL Fatal error in here\r\n - broken");
    EXPECT_DEATH(
        {
            try {
                base::RaiseIllegalArgument("bad");
            } catch (...) {
                // FatalException inside a catch block logs the current exception's class, message
                // and trace before ending the process.
                base::FatalException("there");
            }
        },
        "Fatal error in there\r\nrozozerezeda::base::VCIllegalArgument: bad\r\nTrace:");
}

} // namespace
