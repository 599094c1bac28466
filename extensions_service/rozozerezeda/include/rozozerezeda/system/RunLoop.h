#pragma once
/// The run loop: executes runnables on its thread; other threads hand them over with Perform.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace data { class MutableList; }
namespace thread { class IVCRunnable; }
namespace util {
/// A source that keeps a run loop running while it is active.
class IVCDisposable : public IVCType
{
public:
    using IVCType::IVCType;
    virtual bool IsActive() const = 0;
};
} // namespace util

namespace system {

class IVCRunLoop : public IVCType
{
public:
    /// Results of Run and RunFor.
    enum Result : int32_t { kFinished = 0, kStopped = 1, kTimedOut = 2 };

    using IVCType::IVCType;
    /// Makes a running Run answer kStopped (a Stop posted before Run is discarded when Run starts).
    virtual void Stop() = 0;
    /// Asks the loop to perform its pending runnables.
    virtual void Signal() = 0;
    /// Runs the runnable on the loop's thread; with wait, returns after it has run.
    virtual void Perform(thread::IVCRunnable* runnable, bool wait) = 0;
    virtual int32_t RunFor(double seconds) = 0;
    virtual int32_t Run() = 0;
    /// The native window of the original platform; there is none here (null).
    virtual void* NativeWindow() const = 0;
    /// Adds a source (a util::IVCDisposable) that keeps the loop running while active.
    virtual void AddSource(IVCType* source) = 0;
};

class RunLoopBase : public IVCRunLoop
{
public:
    using IVCRunLoop::IVCRunLoop;
};

/// A run loop whose messages travel through a queue with a condition variable (in place of a
/// message-only window). Messages: 0x401 perform pending runnables, 0x402 stop.
class WinRunLoop final : public RunLoopBase
{
public:
    static constexpr int32_t kMessagePerform = 0x401;
    static constexpr int32_t kMessageStop = 0x402;

    /// Owned result.
    WinRunLoop();
    ~WinRunLoop() override;
    void Stop() override;
    void Signal() override;
    void Perform(thread::IVCRunnable* runnable, bool wait) override;
    int32_t RunFor(double seconds) override;
    int32_t Run() override;
    void* NativeWindow() const override { return nullptr; }
    void AddSource(IVCType* source) override;

private:
    using Clock = std::chrono::steady_clock;
    int32_t RunUntil(const Clock::time_point* deadline);
    void Post(int32_t message);
    void PerformPending();

    data::MutableList* pending_;
    data::MutableList* sources_ = nullptr;
    std::mutex queueMutex_;
    std::condition_variable queueCv_;
    std::deque<int32_t> messages_;
};

/// The calling thread's run loop (borrowed), kept in its thread's dictionary under
/// "rozozerezeda::system::IVCRunLoop"; made on first use.
WinRunLoop* CurrentRunLoop();

} // namespace system
} // namespace rozozerezeda
