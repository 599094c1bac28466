/*
 * Tests ulmo::TimedMutex through try_lock_for and unlock only. A held lock is refused only after
 * the full wait, and a waiter gets the lock when it is released. Threads that change plain data
 * under the lock lose no change.
 */
#include "ulmo/TimedMutex.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(TimedMutexTest, AHeldLockIsRefusedOnlyAfterTheWholeWait)
{
    ulmo::TimedMutex mutex;
    // A zero wait takes a free lock at once.
    ASSERT_TRUE(mutex.try_lock_for(milliseconds(0)));
    bool taken = true;
    Clock::duration waited{};
    std::thread other([&] {
        const auto start = Clock::now();
        taken = mutex.try_lock_for(milliseconds(150));
        waited = Clock::now() - start;
    });
    // The main thread holds the lock until after this join, so the other thread's attempt always
    // meets a held lock.
    other.join();
    EXPECT_FALSE(taken);
    // The steady clock times the attempt; anything under 150 ms would mean the wait gave up early.
    EXPECT_GE(waited, milliseconds(150));
    mutex.unlock();
    EXPECT_TRUE(mutex.try_lock_for(milliseconds(0))); // free again: no wait needed
    mutex.unlock();
}

TEST(TimedMutexTest, AWaiterTakesTheLockWhenItIsReleased)
{
    ulmo::TimedMutex mutex;
    ASSERT_TRUE(mutex.try_lock_for(milliseconds(0)));
    std::atomic<bool> waiting{false};
    bool taken = false;
    std::thread other([&] {
        waiting = true;
        taken = mutex.try_lock_for(milliseconds(30000));
        if (taken)
            mutex.unlock();
    });
    while (!waiting)
        std::this_thread::yield();
    // The flag is set just before the wait begins. The 50 ms sleep makes it likely that unlock
    // happens while the other thread is waiting. The 30 s limit lies far beyond that, so success
    // means it took the released lock.
    std::this_thread::sleep_for(milliseconds(50));
    mutex.unlock();
    other.join();
    EXPECT_TRUE(taken);
}

// Threads that change plain data under the lock: no change is lost (and a thread checker sees the lock).
TEST(TimedMutexTest, ThreadsThatHoldTheLockExcludeEachOther)
{
    ulmo::TimedMutex mutex;
    constexpr int kThreads = 4, kRounds = 2000;
    long counter = 0;
    std::vector<int> order;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                ASSERT_TRUE(mutex.try_lock_for(milliseconds(30000)));
                ++counter;
                order.push_back(t);
                mutex.unlock();
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Four threads of 2000 rounds give 8000 increments and 8000 pushes; a lost change would leave
    // a smaller count.
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    EXPECT_EQ(order.size(), std::size_t(kThreads) * kRounds);
}

} // namespace
