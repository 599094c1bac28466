/*
 * Runs a per-thread loop with a message queue of stop and perform messages, guarded by queueMutex_
 * and queueCv_. It also keeps lists of pending runnables and of sources, guarded by the loop's own
 * monitor through VCSynchronized on this. Perform queues a runnable and posts a perform message.
 * RunUntil drains messages and runs pending work, then drops inactive sources. It returns when
 * stopped, when nothing is pending and no sources remain, or at the deadline. CurrentRunLoop
 * creates one loop per thread on first use and keeps it in the thread's dictionary.
 */
#include "rozozerezeda/system/RunLoop.h"

#include <algorithm>

#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/Collections.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/impl/HashMap.h"
#include "rozozerezeda/thread/Monitor.h"
#include "rozozerezeda/thread/Thread.h"

namespace rozozerezeda {
namespace system {

WinRunLoop::WinRunLoop() : pending_(new data::MutableList(0)) {}

WinRunLoop::~WinRunLoop()
{
    Release(pending_);
    Release(sources_);
}

void WinRunLoop::Post(int32_t message)
{
    // Notified under the lock: once the loop's thread sees the message, its Run may return and the loop be
    // freed with the thread's dictionary, so nothing here may touch the loop after the unlock.
    std::lock_guard<std::mutex> lock(queueMutex_);
    messages_.push_back(message);
    queueCv_.notify_all();
}

void WinRunLoop::Stop() { Post(kMessageStop); }

void WinRunLoop::Signal() { Post(kMessagePerform); }

void WinRunLoop::Perform(thread::IVCRunnable* runnable, bool wait)
{
    base::CheckNotNull(runnable);
    // Fire and forget: the runnable is queued under the monitor and the loop is woken by a perform
    // message.
    if (!wait) {
        {
            thread::VCSynchronized sync(this);
            pending_->Add(runnable);
        }
        Signal();
        return;
    }
    // Waiting on the caller's own loop would block the thread that must run the work, so it runs
    // inline instead.
    if (CurrentRunLoop() == this) {
        runnable->Run();
        return;
    }
    thread::WaitableRunnable* waitable = thread::WaitableRunnable::Make(runnable);
    {
        thread::VCSynchronized sync(this);
        pending_->Add(waitable);
    }
    Signal();
    // Blocks until the loop thread has run the wrapped runnable.
    waitable->Wait();
}

void WinRunLoop::AddSource(IVCType* source)
{
    base::CheckNotNull(source);
    thread::VCSynchronized sync(this);
    // The source list is made on first use; RunUntil treats a null list like an empty one.
    if (!sources_)
        sources_ = new data::MutableList(0);
    sources_->Add(source);
}

void WinRunLoop::PerformPending()
{
    // Runnables autoreleased below are released when this scope ends, after they have run.
    base::PoolScope pool;
    for (;;) {
        thread::IVCRunnable* runnable = nullptr;
        {
            thread::VCSynchronized sync(this);
            if (pending_->Count() == 0)
                break;
            // The extra retain, balanced by autorelease, keeps the runnable alive after RemoveAt
            // drops the list's reference.
            runnable = static_cast<thread::IVCRunnable*>(AutoRelease(Retain(pending_->ObjectAt(0))));
            pending_->RemoveAt(0, 1);
        }
        try {
            // Run is called outside the monitor so the runnable can itself call Perform. Only
            // IVCException is caught and logged; other exceptions leave the loop.
            runnable->Run();
        } catch (const base::IVCException& e) {
            e.Log(1);
        }
    }
}

int32_t WinRunLoop::RunUntil(const Clock::time_point* deadline)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Stop messages left from before this run are discarded so they cannot end it at once.
        messages_.erase(std::remove(messages_.begin(), messages_.end(), kMessageStop), messages_.end());
    }
    for (;;) {
        for (;;) {
            int32_t message;
            {
                std::lock_guard<std::mutex> lock(queueMutex_);
                if (messages_.empty())
                    break;
                message = messages_.front();
                messages_.pop_front();
            }
            if (message == kMessageStop)
                return kStopped;
            if (message == kMessagePerform)
                PerformPending();
        }
        {
            thread::VCSynchronized sync(this);
            if (sources_) {
                // Walking backwards keeps RemoveAt from shifting the indices not yet visited.
                for (int32_t i = sources_->Count() - 1; i >= 0; --i) {
                    auto* source = base::CheckedCast<util::IVCDisposable>(sources_->ObjectAt(i));
                    if (!source->IsActive())
                        sources_->RemoveAt(i, 1);
                }
            }
            // Finished means no queued runnables and no live sources, so nothing could ever wake
            // the loop.
            if (pending_->Count() == 0 && (!sources_ || sources_->Count() == 0))
                return kFinished;
        }
        std::unique_lock<std::mutex> lock(queueMutex_);
        if (deadline) {
            // wait_until returns false only if no message came by the deadline.
            if (!queueCv_.wait_until(lock, *deadline, [&] { return !messages_.empty(); }))
                return kTimedOut;
        } else {
            queueCv_.wait(lock, [&] { return !messages_.empty(); });
        }
    }
}

int32_t WinRunLoop::Run() { return RunUntil(nullptr); }

int32_t WinRunLoop::RunFor(double seconds)
{
    // Zero, negative and NaN seconds all become 0 ms, giving a deadline of now. Infinity or
    // anything at or above 1e15 ms runs with no deadline.
    const double ms = seconds > 0 ? seconds * 1000.0 : 0.0;
    if (!(ms < 1e15)) // far beyond any wait: no deadline
        return RunUntil(nullptr);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(ms));
    return RunUntil(&deadline);
}

WinRunLoop* CurrentRunLoop()
{
    data::IVCString* key = data::MakeLiteral("rozozerezeda::system::IVCRunLoop");
    data::MutableMap* dictionary = thread::CurrentThread()->Dictionary();
    // A value under the key that is not a WinRunLoop raises a bad-cast error rather than being
    // replaced.
    if (IVCType* stored = dictionary->Get(key)) {
        auto* loop = dynamic_cast<WinRunLoop*>(stored);
        if (!loop)
            base::RaiseBadCast(stored, typeid(WinRunLoop));
        return loop;
    }
    Ref<WinRunLoop> loop(new WinRunLoop());
    dictionary->Put(key, loop);
    // The local Ref ends after the return, so the loop's lifetime rests on the dictionary's entry.
    return loop.Get();
}

} // namespace system
} // namespace rozozerezeda
