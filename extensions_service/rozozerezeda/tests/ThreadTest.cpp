// Threads, monitors, the waitable runnable and the run loop.
#include <chrono>
#include <cmath>
#include <thread>

#include "TestSupport.h"

using namespace roztest;

namespace {

// Wraps a lambda in a library runnable and passes it through AutoRelease, so the test never frees
// it; the runnables of a round in the last test go with that round's inner PoolScope.
thread::impl::Runnable* Fn(std::function<void()> f) { return AutoRelease(thread::impl::Runnable::Make(std::move(f))); }

// Returns the number after the nine-character "VCThread-" prefix, e.g. "VCThread-12" gives 12.
// rfind at position 0 can only match at the start, so it is a prefix test. Without the prefix the
// expectation fails, but std::stoi still runs on the rest and may throw.
int NameNumber(data::IVCString* name)
{
    const std::string text = Text(name);
    EXPECT_EQ(text.rfind("VCThread-", 0), 0u) << text;
    return std::stoi(text.substr(9));
}

// The thread that runs the tests gets a static object named "Main" with no runnable, and each
// CurrentThread call gives the same object. A thread joining itself never blocks: Join returns and
// JoinFor answers kWaitTimeout.
TEST_F(PoolTest, MainThreadIsAdoptedAsMain)
{
    thread::Thread* main = thread::CurrentThread();
    EXPECT_EQ(main, thread::CurrentThread());
    EXPECT_EQ(Text(main->Name()), "Main");
    EXPECT_TRUE(main->IsStatic());
    EXPECT_TRUE(main->IsAlive());
    EXPECT_EQ(main->Runnable(), nullptr);
    main->Join(); // a thread joining itself returns at once
    EXPECT_EQ(main->JoinFor(10), thread::IVCThread::kWaitTimeout);
}

// Numbers are checked relative to n1, not fixed, since earlier tests in the process have used
// some. The check holds only while nothing else takes a number between these calls.
TEST_F(PoolTest, UnnamedThreadsAreNumberedInOrder)
{
    std::atomic<int> runs{0};
    thread::Thread* first = thread::StartThread(Fn([&] { ++runs; }));
    thread::Thread* second = thread::StartThread(Fn([&] { ++runs; }));
    const int n1 = NameNumber(first->Name());
    EXPECT_EQ(NameNumber(second->Name()), n1 + 1);
    // A foreign thread that asks for its object takes the next number too.
    std::string foreign;
    std::thread t([&] {
        // A thread the library did not start gets its object on its first CurrentThread call; the
        // PoolScope gives that call a pool to use.
        base::PoolScope pool;
        foreign = Text(thread::CurrentThread()->Name());
    });
    t.join();
    EXPECT_EQ(foreign, "VCThread-" + std::to_string(n1 + 2));
    first->Join();
    second->Join();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(first->IsAlive());
    // A finished thread answers JoinFor(0) with 0 at once, unlike the kWaitTimeout a thread gets
    // when it joins itself.
    EXPECT_EQ(first->JoinFor(0), 0);
}

TEST_F(PoolTest, StartedThreadHasItsNamePoolAndContext)
{
    std::string kernelName, ownName;
    bool hadPool = false, isCurrent = false;
    data::IVCString* name = data::MakeLiteral("NCHost[Delegate - 1] with a long name");
    thread::Thread* started = nullptr;
    // The runnable spins on go until StartThread has returned and started holds the thread, so the
    // comparison with CurrentThread never reads the null it starts with.
    std::atomic<bool> go{false};
    started = thread::StartThread(Fn([&] {
                                      while (!go)
                                          std::this_thread::yield();
                                      char buffer[32] = {};
                                      // The kernel keeps at most 15 bytes of a thread name plus
                                      // the NUL, so the 32-byte buffer holds all of it.
                                      pthread_getname_np(pthread_self(), buffer, sizeof buffer);
                                      kernelName = buffer;
                                      ownName = Text(thread::CurrentThread()->Name());
                                      isCurrent = thread::CurrentThread() == started;
                                      // The started thread has a pool before its runnable runs;
                                      // the autoreleased string below relies on it.
                                      hadPool = ThreadContext::Current()->pool != nullptr;
                                      AutoRelease(data::MakeStringUTF8("released when the runnable returns"));
                                  }),
                                  name, 256 * 1024);
    go = true;
    EXPECT_EQ(started->JoinFor(30), 0);
    EXPECT_EQ(kernelName, "NCHost[Delegate"); // cut to the kernel's 15 bytes
    EXPECT_EQ(ownName, "NCHost[Delegate - 1] with a long name");
    EXPECT_TRUE(isCurrent);
    EXPECT_TRUE(hadPool);
    // A null runnable and a null name both raise VCNullPtr with an empty message.
    EXPECT_EQ(Raised([] { thread::StartThread(nullptr); }), "rozozerezeda::base::VCNullPtr: ");
    EXPECT_EQ(Raised([] { thread::StartThread(Fn([] {}), nullptr); }), "rozozerezeda::base::VCNullPtr: ");
    // The cut keeps whole characters: 14 ASCII bytes plus a two-byte UTF-8 character make 16, over
    // the 15-byte limit, so the character is dropped whole rather than halved.
    EXPECT_EQ(thread::KernelThreadName(data::AutoStringUTF8("abcdefghijklmn\xC3\xA9")), "abcdefghijklmn");
}

// An exception leaving a runnable is caught by its thread and logged to stderr as ERROR lines
// ending in CRLF. A library exception gets a line with the thread name, then its class name and
// message and a trace; a std::exception gets one line with its what() text.
TEST_F(PoolTest, ExceptionsInThreadsAreLogged)
{
    testing::internal::CaptureStderr();
    thread::Thread* t = thread::StartThread(Fn([] { base::RaiseIllegalState("boom"); }), data::MakeLiteral("Worker"));
    t->Join();
    thread::Thread* s = thread::StartThread(Fn([] { throw std::runtime_error("std boom"); }), data::MakeLiteral("Std"));
    s->Join();
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("ERROR IVCException in thread \"Worker\"\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR rozozerezeda::base::VCIllegalState: boom\r\nTrace:"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR std::exception in thread \"Std\": std boom\r\n"), std::string::npos) << out;
}

TEST_F(PoolTest, PriorityMapping)
{
    thread::Thread* t = thread::CurrentThread();
    std::atomic<bool> done{false};
    // The worker sleeps until done, so it is alive for every SetPriority below.
    thread::Thread* worker = thread::StartThread(Fn([&] {
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    struct Case
    {
        double set;
        double read;
    };
    // Each pair is the value set and the value read back. 0 and 1 round-trip exactly, but 0.5
    // reads 16/30 and 3/7 reads 0.5, so Priority returns the level applied, not the value passed.
    for (const Case c : {Case{1.0, 1.0}, Case{0.0, 0.0}, Case{0.5, 16.0 / 30}, Case{3.0 / 7, 0.5}, Case{0.3, 14.0 / 30}})
    {
        worker->SetPriority(c.set);
        EXPECT_DOUBLE_EQ(worker->Priority(), c.read) << c.set;
    }
    // A value outside 0..1 or NaN raises VCIllegalArgument, printed with six decimals as in
    // 1.500000.
    EXPECT_EQ(Raised([&] { worker->SetPriority(1.5); }), "rozozerezeda::base::VCIllegalArgument: Bad priority: 1.500000");
    EXPECT_EQ(Raised([&] { worker->SetPriority(std::nan("")); }), "rozozerezeda::base::VCIllegalArgument: Bad priority: nan");
    EXPECT_DOUBLE_EQ(t->Priority(), 0.5);
    done = true;
    worker->Join();
}

TEST_F(PoolTest, MonitorIsRecursiveAndFreedAfterLastExit)
{
    int object = 0;
    const int32_t before = thread::IVCMonitor::BoundRecordCount();
    {
        thread::VCSynchronized outer(&object);
        // Entering the same object twice on one thread binds a single record, hence before + 1;
        // leaving the outer scope frees it.
        thread::VCSynchronized inner(&object); // the same thread does not block
        EXPECT_EQ(thread::IVCMonitor::BoundRecordCount(), before + 1);
    }
    EXPECT_EQ(thread::IVCMonitor::BoundRecordCount(), before);
    // A null object gives nullptr rather than an exception.
    EXPECT_EQ(thread::IVCMonitor::Enter(nullptr), nullptr);
}

TEST_F(PoolTest, MonitorExcludesOtherThreadsAndWakesWaiters)
{
    int object = 0;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 2000; ++k) {
                thread::VCSynchronized sync(&object);
                thread::VCSynchronized again(&object);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 8000);

    bool ready = false;
    std::thread waiter([&] {
        thread::VCSynchronized sync(&object);
        thread::VCSynchronized nested(&object);
        // Wait must release both levels: if the nested one stayed held, the main thread's lock
        // below would block forever. The loop on ready also covers a wakeup that comes before
        // ready is set.
        while (!ready)
            sync.Wait(); // leaves both levels while it waits
        ++counter;
    });
    // The sleep usually lets the waiter reach Wait first; if ready is set earlier, the waiter sees
    // it and never waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        thread::VCSynchronized sync(&object);
        ready = true;
        // ready is set and NotifyAll called while holding the monitor, so the waiter cannot miss
        // the change between its check and its Wait.
        sync.NotifyAll();
    }
    waiter.join();
    EXPECT_EQ(counter, 8001);
}

TEST_F(PoolTest, WaitableRunnableRunsOnceAndRefusesDeadlock)
{
    thread::WaitableRunnable* waitable = nullptr;
    std::string inside;
    // The runnable calls Wait on its own waitable while Run executes it; instead of blocking
    // forever, Wait raises VCIllegalState.
    waitable = thread::WaitableRunnable::Make(Fn([&] { inside = Raised([&] { waitable->Wait(); }); }));
    waitable->Run();
    EXPECT_EQ(inside, "rozozerezeda::base::VCIllegalState: Deadlock prevented");
    EXPECT_TRUE(waitable->IsDone());
    waitable->Wait(); // done: returns at once
    // A second Run raises even after the first has finished, so a waitable runs at most once.
    EXPECT_EQ(Raised([&] { waitable->Run(); }), "rozozerezeda::base::VCIllegalState: Already Running");

    thread::WaitableRunnable* failing = thread::WaitableRunnable::Make(Fn([] { base::RaiseError("inner"); }));
    // The inner runnable's exception passes out of Run with its class and message.
    EXPECT_EQ(Raised([&] { failing->Run(); }), "rozozerezeda::base::VCException: inner");
    EXPECT_TRUE(failing->IsDone()); // marked also when the inner runnable raises
}

/// A source that stays active until told otherwise.
class Source : public util::IVCDisposable
{
public:
    // A loop holding this source keeps running while IsActive is true; active is atomic because
    // another thread may clear it.
    bool IsActive() const override { return active; }
    std::atomic<bool> active{true};
};

TEST_F(PoolTest, RunLoopResults)
{
    system::WinRunLoop* loop = system::CurrentRunLoop();
    EXPECT_EQ(loop, system::CurrentRunLoop());
    // With nothing queued and no sources, Run returns kFinished at once.
    EXPECT_EQ(loop->Run(), system::IVCRunLoop::kFinished); // nothing pending, no sources
    loop->Stop();                                           // discarded when Run starts
    EXPECT_EQ(loop->RunFor(0.01), system::IVCRunLoop::kFinished);

    auto* source = AutoRelease(new Source());
    loop->AddSource(source);
    // The active source keeps the loop from finishing, so RunFor uses its 0.02 seconds and reports
    // kTimedOut.
    EXPECT_EQ(loop->RunFor(0.02), system::IVCRunLoop::kTimedOut);

    int ran = 0;
    // Waiting on one's own loop from its thread could never end, so Perform with wait there runs
    // the runnable at once.
    loop->Perform(Fn([&] { ++ran; }), true); // its own loop: runs at once
    EXPECT_EQ(ran, 1);
    loop->Perform(Fn([&] { ++ran; }), false);
    // These three queued runnables run in order in the next RunFor: the error is logged and the
    // loop goes on, then the third stops it, so RunFor returns kStopped long before 60 seconds.
    // ran is 3: one at once plus two queued.
    loop->Perform(Fn([&] { base::RaiseError("logged, not fatal"); }), false);
    loop->Perform(Fn([&] {
                      ++ran;
                      loop->Stop();
                  }),
                  false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(loop->RunFor(60), system::IVCRunLoop::kStopped);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ran, 3);
    EXPECT_NE(out.find("ERROR rozozerezeda::base::VCException: logged, not fatal"), std::string::npos) << out;
    source->active = false;
    EXPECT_EQ(loop->RunFor(60), system::IVCRunLoop::kFinished); // the inactive source is dropped
    EXPECT_EQ(Raised([&] { loop->Perform(nullptr, false); }), "rozozerezeda::base::VCNullPtr: ");
}

TEST_F(PoolTest, PerformWithWaitFromAnotherThreadAndStopDuringRun)
{
    std::atomic<system::WinRunLoop*> loop{nullptr};
    std::atomic<int32_t> result{-1};
    auto* source = AutoRelease(new Source());
    // The owner adds a source so its Run does not finish at once, publishes its loop, then blocks
    // in Run.
    thread::Thread* owner = thread::StartThread(Fn([&] {
        system::WinRunLoop* mine = system::CurrentRunLoop();
        mine->AddSource(source);
        loop = mine;
        result = mine->Run();
    }));
    while (!loop)
        std::this_thread::yield();
    std::thread::id ranOn;
    // Perform with wait from another thread blocks until the owner's loop has run the runnable, so
    // ranOn already holds the owner's id.
    loop.load()->Perform(Fn([&] { ranOn = std::this_thread::get_id(); }), true);
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
    // A runnable has run in the loop, so the loop is inside Run and this Stop is not discarded;
    // Run returns kStopped.
    loop.load()->Stop();
    EXPECT_EQ(owner->JoinFor(30), 0);
    EXPECT_EQ(result.load(), system::IVCRunLoop::kStopped);
}

// A loop ended from another thread is freed with its thread's dictionary as soon as its Run returns: the call
// that ended it (Stop, or Perform whose runnable lets the last source go) must be done with the loop by then.
// Each way is tried many times, so that the loop's end falls at every point of that call.
TEST_F(PoolTest, ALoopEndedFromAnotherThreadIsNotTouchedAfterItsEnd)
{
    // Stop ends the loop with kStopped; both Perform ways end it with kFinished because their
    // runnable makes the only source inactive.
    enum class Way { Stop, Perform, PerformAndWait };
    struct Case
    {
        Way way;
        int32_t result;
    };
    const Case cases[] = {{Way::Stop, system::IVCRunLoop::kStopped},
                          {Way::Perform, system::IVCRunLoop::kFinished},
                          {Way::PerformAndWait, system::IVCRunLoop::kFinished}};
    constexpr int kRounds = 100;
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            base::PoolScope inner; // releases the thread object and the runnables of the round
            std::atomic<system::WinRunLoop*> loop{nullptr};
            std::atomic<int32_t> result{-1};
            auto* source = AutoRelease(new Source());
            thread::Thread* owner = thread::StartThread(Fn([&] {
                system::WinRunLoop* mine = system::CurrentRunLoop();
                mine->AddSource(source);
                loop = mine;
                result = mine->Run();
            }));
            while (!loop)
                std::this_thread::yield();
            thread::IVCRunnable* release = Fn([source] { source->active = false; });
            switch (c.way) {
            case Way::Stop:
                // A Stop before Run starts is discarded, as shown earlier; waiting on an empty
                // runnable first makes sure the loop is running.
                loop.load()->Perform(Fn([] {}), true); // the loop runs: a Stop now is not discarded
                loop.load()->Stop();
                break;
            case Way::Perform:
                loop.load()->Perform(release, false);
                break;
            case Way::PerformAndWait:
                loop.load()->Perform(release, true);
                break;
            }
            // ASSERT ends the test at the first failed round, with the way and round in its
            // message.
            ASSERT_EQ(owner->JoinFor(30), 0) << int(c.way) << " round " << round;
            ASSERT_EQ(result.load(), c.result) << int(c.way) << " round " << round;
        }
    }
}

} // namespace
