/*
 * Runs a runnable on a detached pthread and tracks it through a Thread object. StartThread builds
 * the Thread, retains one reference for the new thread and enters RunEntry through ThreadEntry.
 * RunEntry binds the Thread to the ThreadContext, records the kernel id, runs the runnable inside
 * an autorelease pool and logs what it throws; MarkEnded then wakes Join and JoinFor through
 * endMutex_ and endCv_. CurrentThread gives the calling thread's Thread: the main thread gets a
 * static "Main" and other threads get a new Thread of their own. Priorities are stored as table
 * values and applied as nice values, and WaitableRunnable lets other threads wait until a runnable
 * has run.
 */
#include "rozozerezeda/thread/Thread.h"

#include <cmath>
#include <cxxabi.h>
#include <exception>
#include <limits.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/impl/HashMap.h"
#include "rozozerezeda/thread/Monitor.h"
#include "rozozerezeda/util/Log.h"

namespace rozozerezeda {
namespace thread {

namespace {
// Shared by every thread; fetch_add gives each generated name its own number, so the first name
// ends in 1 and the second in 2.
std::atomic<int32_t> threadCounter{0};
constexpr int kPriorities[8] = {-15, -2, -1, 0, 1, 2, 15, 15};

// The kernel thread id, which SetPriority passes to setpriority as the target.
uint32_t KernelId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

/// The nice value that stands for a priority of the original platform.
int NiceFor(int priority)
{
    // Values outside the table go by sign to the ends of the nice range: 15 gives -20, an unlisted
    // negative gives 19.
    switch (priority) {
    case -15: return 19;
    case -2: return 10;
    case -1: return 5;
    case 0: return 0;
    case 1: return -5;
    case 2: return -10;
    default: return priority > 0 ? -20 : 19;
    }
}

data::IVCString* NextThreadName() { return Format("VCThread-%d", threadCounter.fetch_add(1) + 1); }

/// Marks an adopted thread ended when the thread exits.
struct AdoptedExitNotifier
{
    Thread* thread = nullptr;
    // Runs when the owning thread exits, because the notifier is thread_local; only threads
    // adopted by CurrentThread set it.
    ~AdoptedExitNotifier()
    {
        if (thread)
            thread->MarkEnded();
    }
};
thread_local AdoptedExitNotifier adoptedNotifier;

void* ThreadEntry(void* argument)
{
    static_cast<Thread*>(argument)->RunEntry();
    return nullptr;
}
} // namespace

impl::Runnable* impl::Runnable::Make(std::function<void()> function) { return new Runnable(std::move(function)); }

// Linux allows 15 bytes of thread name plus the terminator. The cut backs up past UTF-8
// continuation bytes (10xxxxxx): 14 ASCII letters followed by a two-byte letter make 16 bytes,
// byte 15 is a continuation byte, so the result is the 14 letters.
std::string KernelThreadName(data::IVCString* name)
{
    std::string utf8 = data::ToUTF8(name);
    std::size_t n = utf8.size() < 15 ? utf8.size() : 15;
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n; // never cut a character in two
    return utf8.substr(0, n);
}

// ---- AbstractThread

AbstractThread::AbstractThread(data::IVCString* name, IVCRunnable* runnable)
    : name_(base::CheckNotNull(name)->Copy()), runnable_(Retain(runnable))
{
}

AbstractThread::AbstractThread(StaticTag tag, data::IVCString* name)
    : IVCThread(tag), name_(base::CheckNotNull(name)->Copy()), runnable_(nullptr)
{
}

AbstractThread::~AbstractThread()
{
    Release(name_);
    Release(runnable_);
    Release(dictionary_);
}

data::IVCString* AbstractThread::Name() const
{
    // Locked so a concurrent SetName cannot swap name_ during the copy; the caller gets an
    // autoreleased copy that later renames leave alone.
    VCSynchronized sync(this);
    return AutoRelease(name_->Copy());
}

void AbstractThread::SetName(data::IVCString* name)
{
    base::CheckNotNull(name);
    {
        VCSynchronized sync(this);
        // Only the identical object is skipped; an equal string in another object still replaces
        // the name and calls NameChanged.
        if (name == name_)
            return;
        data::IVCString* copy = name->Copy();
        // Autoreleased, not released, so a pointer to the old name taken before the swap stays
        // usable until the current pool drains.
        AutoRelease(name_);
        name_ = copy;
    }
    NameChanged();
}

data::MutableMap* AbstractThread::Dictionary()
{
    if (!dictionary_)
        dictionary_ = new data::MutableMap(0);
    return dictionary_;
}

void AbstractThread::ClearDictionary()
{
    if (dictionary_)
        dictionary_->Clear();
}

// ---- Thread

Thread::Thread(data::IVCString* name, IVCRunnable* runnable) : AbstractThread(name, runnable) {}

Thread::Thread(StaticTag tag, data::IVCString* name) : AbstractThread(tag, name) {}

void Thread::MarkStarted(uint32_t tid) noexcept { tid_.store(tid); }

// ended_ is written under endMutex_ so Join, JoinFor and IsAlive see it; the waiters are woken
// after the lock is dropped.
void Thread::MarkEnded() noexcept
{
    {
        std::lock_guard<std::mutex> lock(endMutex_);
        ended_ = true;
    }
    endCv_.notify_all();
}

bool Thread::IsCurrent() const noexcept
{
    try {
        return ThreadContext::Current()->thread == this;
    } catch (...) {
        return false;
    }
}

bool Thread::IsAlive() const
{
    std::lock_guard<std::mutex> lock(endMutex_);
    return !ended_;
}

// Maps the stored value linearly from -15..15 onto 0..1: -15 gives 0.0, 0 gives 0.5, 15 gives 1.0.
double Thread::Priority() const { return (windowsPriority_.load() + 15) / 30.0; }

void Thread::SetPriority(double priority)
{
    if (!(priority >= 0.0 && priority <= 1.0))
        base::RaiseIllegalArgument("Bad priority: %f", priority);
    // Example: 0.3*7 + 0.5 = 2.6, floor 2, value -1, nice 5. The negated range test above also
    // rejects NaN.
    const int value = kPriorities[static_cast<int>(std::floor(priority * 7 + 0.5))];
    windowsPriority_.store(value);
    // Applied to the kernel thread as its nice value where the process may; raising it needs privileges,
    // and without them the kernel's priority stays as it is.
    const uint32_t tid = tid_.load();
    // tid_ stays 0 until the thread has started; the stored value changes in every case, but only
    // a started, live thread gets the nice value.
    if (tid != 0 && IsAlive())
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(value));
}

void Thread::Join()
{
    // A thread joining itself would wait forever, so it returns at once.
    if (IsCurrent())
        return;
    std::unique_lock<std::mutex> lock(endMutex_);
    endCv_.wait(lock, [&] { return ended_; });
}

int32_t Thread::JoinFor(double seconds)
{
    if (IsCurrent())
        return kWaitTimeout;
    // Limits above INT32_MAX ms wait without limit and return 0 (3e6 seconds is 3e9 ms). Negative
    // or NaN limits become a zero wait that only checks ended_. 1.5 seconds waits at most 1500 ms.
    const double ms = seconds * 1000.0;
    std::unique_lock<std::mutex> lock(endMutex_);
    if (ms > 2147483647.0) {
        endCv_.wait(lock, [&] { return ended_; });
        return 0;
    }
    const auto limit = std::chrono::milliseconds(ms > 0 ? static_cast<int64_t>(ms) : 0);
    return endCv_.wait_for(lock, limit, [&] { return ended_; }) ? 0 : kWaitTimeout;
}

void Thread::NameChanged()
{
    // pthread_self can only name the calling thread, so a rename from another thread changes only
    // the stored name.
    if (IsCurrent()) {
        base::PoolScope pool;
        (void)::pthread_setname_np(::pthread_self(), KernelThreadName(Name()).c_str());
    }
}

void Thread::RunEntry()
{
    ThreadContext* ctx = ThreadContext::Current();
    ctx->thread = this; // the running thread's reference now belongs to the context
    // Records the kernel id so SetPriority can reach this thread.
    MarkStarted(KernelId());
    base::AutoReleasePool* pool = nullptr;
    try {
        // One autorelease pool spans the run and is closed on both the normal and the cancellation
        // path.
        pool = base::AcquirePool();
        try {
            try {
                (void)::pthread_setname_np(::pthread_self(), KernelThreadName(NameRef()).c_str());
            } catch (...) {
            }
            if (IVCRunnable* runnable = Runnable())
                runnable->Run();
            ClearDictionary();
        } catch (const base::IVCException& e) {
            util::LogError("IVCException in thread \"%@\"", NameRef());
            e.Log(1);
        } catch (const std::exception& e) {
            util::LogError("std::exception in thread \"%@\": %s", NameRef(), e.what());
        }
    } catch (abi::__forced_unwind&) {
        // abi::__forced_unwind is raised by glibc for pthread_cancel and pthread_exit and must be
        // rethrown, so the pool, the end flag and the context are settled here first.
        if (pool)
            base::ClosePool(pool);
        MarkEnded();
        ThreadContext::CleanupAtThreadExit();
        throw;
    } catch (const base::IVCException&) {
        // Logging the failure failed: there is nothing more to tell.
    } catch (const std::exception&) {
    } catch (...) {
        // Anything that is neither a library nor a standard exception is fatal: it is logged if
        // possible, then the process terminates.
        try {
            util::LogFatal("Unknown uncaught exception in thread \"%@\"", NameRef());
        } catch (...) {
        }
        std::terminate();
    }
    // The pool closes before MarkEnded, so joiners wake only after the thread's autoreleased
    // objects are gone; the context is cleaned up last.
    try {
        if (pool)
            base::ClosePool(pool);
    } catch (...) {
    }
    MarkEnded();
    ThreadContext::CleanupAtThreadExit();
}

Thread* StartThread(IVCRunnable* runnable, data::IVCString* name, std::size_t stackSize)
{
    base::CheckNotNull(runnable);
    base::CheckNotNull(name);
    Ref<Thread> thread(new Thread(name, runnable));
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Rounded up to whole pages and raised to PTHREAD_STACK_MIN: with 4096-byte pages, 5000
    // becomes 8192. Zero keeps the default size.
    if (stackSize > 0) {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::size_t size = (stackSize + page - 1) / page * page;
        if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN))
            size = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        ::pthread_attr_setstacksize(&attr, size);
    }
    Retain(thread.Get()); // the running thread's reference
    pthread_t handle;
    const int error = ::pthread_create(&handle, &attr, ThreadEntry, thread.Get());
    ::pthread_attr_destroy(&attr);
    // On failure the new thread's reference is dropped before raising; the Ref still releases the
    // caller's reference.
    if (error != 0) {
        Release(thread.Get());
        system::RaiseSysError("pthread_create", error);
    }
    // The thread is detached, so callers wait on it through Join, not pthread_join.
    return AutoRelease(thread.Detach());
}

Thread* StartThread(IVCRunnable* runnable, std::size_t stackSize)
{
    base::CheckNotNull(runnable);
    Ref<data::IVCString> name(NextThreadName());
    return StartThread(runnable, name, stackSize);
}

Thread* CurrentThread()
{
    ThreadContext* ctx = ThreadContext::Current();
    if (ctx->thread)
        return ctx->thread;
    if (ThreadContext::IsMainThread()) {
        // Built once for the process; the main thread's context binds it on its first call.
        static StaticObject<Thread> main(data::MakeLiteral("Main"));
        main.Get()->MarkStarted(KernelId());
        ctx->thread = main.Get();
        return ctx->thread;
    }
    Ref<data::IVCString> name(NextThreadName());
    // Any other thread not started by StartThread is adopted here, with a generated name and no
    // runnable.
    auto* thread = new Thread(name, nullptr);
    thread->MarkStarted(KernelId());
    ctx->thread = thread; // the context owns it until the process ends
    // Lets Join from other threads return once this adopted thread exits.
    adoptedNotifier.thread = thread;
    return thread;
}

// ---- WaitableRunnable

WaitableRunnable* WaitableRunnable::Make(IVCRunnable* inner)
{
    base::CheckNotNull(inner);
    return AutoRelease(new WaitableRunnable(inner));
}

WaitableRunnable::WaitableRunnable(IVCRunnable* inner) : inner_(Retain(inner)) {}

WaitableRunnable::~WaitableRunnable() { Release(inner_); }

void WaitableRunnable::Run()
{
    {
        VCSynchronized sync(this);
        // Runs once only: a second Run, while running or after finishing, raises.
        if (running_ || done_)
            base::RaiseIllegalState("Already Running");
        // Records the runner so Wait can refuse to wait on its own thread.
        running_ = CurrentThread();
    }
    // MarkDone runs on both paths, so waiters wake even when the inner runnable throws.
    try {
        inner_->Run();
    } catch (...) {
        MarkDone();
        throw;
    }
    MarkDone();
}

void WaitableRunnable::MarkDone()
{
    VCSynchronized sync(this);
    running_ = nullptr;
    done_ = true;
    sync.NotifyAll();
}

void WaitableRunnable::Wait()
{
    VCSynchronized sync(this);
    // A wait from the thread running the inner runnable could never end.
    if (running_ && running_ == CurrentThread())
        base::RaiseIllegalState("Deadlock prevented");
    while (!done_)
        sync.Wait();
}

bool WaitableRunnable::IsDone() const
{
    VCSynchronized sync(this);
    return done_;
}

} // namespace thread
} // namespace rozozerezeda
