#pragma once
/// Named library threads, runnables and the waitable runnable.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <string>

#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace data { class IVCString; class MutableMap; }
namespace thread {

class IVCRunnable : public IVCType
{
public:
    using IVCType::IVCType;
    virtual void Run() = 0;
};

namespace impl {
/// A runnable whose Run calls a plain function.
class Runnable final : public IVCRunnable
{
public:
    /// Owned result.
    static Runnable* Make(std::function<void()> function);
    void Run() override { function_(); }

private:
    explicit Runnable(std::function<void()> function) : function_(std::move(function)) {}
    std::function<void()> function_;
};
} // namespace impl

class IVCThread : public IVCType
{
public:
    /// Answer of JoinFor when the time ran out.
    static constexpr int32_t kWaitTimeout = 258;

    using IVCType::IVCType;
    /// An autoreleased Copy of the name.
    virtual data::IVCString* Name() const = 0;
    virtual void SetName(data::IVCString* name) = 0;
    virtual bool IsAlive() const = 0;
    /// 0.0 (idle) to 1.0 (time critical); 0.5 is normal.
    virtual double Priority() const = 0;
    /// Below 0, above 1 or not a number raises "Bad priority: %f".
    virtual void SetPriority(double priority) = 0;
    /// Waits for the thread's end (at once when called by the thread itself).
    virtual void Join() = 0;
    /// 0 when the thread has ended, kWaitTimeout when the time ran out.
    virtual int32_t JoinFor(double seconds) = 0;
    virtual void Wait() = 0;
    /// The runnable, or null for an adopted thread (borrowed).
    virtual IVCRunnable* Runnable() const = 0;
    /// The thread's map, made on first use (borrowed; not guarded).
    virtual data::MutableMap* Dictionary() = 0;
};

class AbstractThread : public IVCThread, public TLS::Base
{
public:
    data::IVCString* Name() const override;
    void SetName(data::IVCString* name) override;
    IVCRunnable* Runnable() const override { return runnable_; }
    data::MutableMap* Dictionary() override;
    void DisposeAtThreadExit() override {}

protected:
    AbstractThread(data::IVCString* name, IVCRunnable* runnable);
    AbstractThread(StaticTag tag, data::IVCString* name);
    ~AbstractThread() override;
    /// The name's Copy (borrowed; read under the monitor).
    data::IVCString* NameRef() const { return name_; }
    /// Clears the dictionary when it exists.
    void ClearDictionary();
    virtual void NameChanged() {}

private:
    data::IVCString* name_;
    IVCRunnable* runnable_;
    data::MutableMap* dictionary_ = nullptr;
};

/// A thread of the process (a pthread), started by the library or adopted.
class Thread final : public AbstractThread
{
public:
    bool IsAlive() const override;
    double Priority() const override;
    void SetPriority(double priority) override;
    void Join() override;
    int32_t JoinFor(double seconds) override;
    void Wait() override { Join(); }
    /// The kernel's id of the thread.
    uint32_t ThreadId() const noexcept { return tid_.load(); }

    // Used by the library's thread start and adoption.
    Thread(data::IVCString* name, IVCRunnable* runnable);
    Thread(StaticTag tag, data::IVCString* name);
    void MarkStarted(uint32_t tid) noexcept;
    void MarkEnded() noexcept;
    /// The calling thread is this thread.
    bool IsCurrent() const noexcept;
    /// The thread entry: runs on the new thread and ends with its cleanup.
    void RunEntry();

protected:
    void NameChanged() override;

private:
    std::atomic<uint32_t> tid_{0};
    std::atomic<int32_t> windowsPriority_{0};
    mutable std::mutex endMutex_;
    std::condition_variable endCv_;
    bool ended_ = false;
};

/// Starts the runnable on a new thread with the name (a Copy is kept) and stack size (0: the default);
/// answers the thread object, autoreleased. A null runnable or name raises base::VCNullPtr; a thread that
/// cannot be started raises system::VCSysError.
Thread* StartThread(IVCRunnable* runnable, data::IVCString* name, std::size_t stackSize = 0);
/// As above with the name "VCThread-%d" and the next number of the process-wide counter.
Thread* StartThread(IVCRunnable* runnable, std::size_t stackSize = 0);
/// The calling thread's object (borrowed); a thread not started by the library is adopted: the main
/// thread as the static thread "Main", any other as "VCThread-%d".
Thread* CurrentThread();
/// The kernel thread name: at most 15 bytes of the UTF-8 name, cut at a character boundary.
std::string KernelThreadName(data::IVCString* name);

class IVCWaitableRunnable : public IVCRunnable
{
public:
    using IVCRunnable::IVCRunnable;
    virtual IVCRunnable* Inner() const = 0;
    /// Waits until the runnable has run; on its own running thread raises "Deadlock prevented".
    virtual void Wait() = 0;
};

/// A runnable that another thread can wait for; it runs at most once ("Already Running").
class WaitableRunnable final : public IVCWaitableRunnable
{
public:
    /// Autoreleased; a null inner runnable raises base::VCNullPtr.
    static WaitableRunnable* Make(IVCRunnable* inner);
    ~WaitableRunnable() override;
    void Run() override;
    IVCRunnable* Inner() const override { return inner_; }
    void Wait() override;
    bool IsDone() const;

private:
    explicit WaitableRunnable(IVCRunnable* inner);
    void MarkDone();
    IVCRunnable* inner_;
    bool done_ = false;
    Thread* running_ = nullptr;
};

} // namespace thread
} // namespace rozozerezeda
