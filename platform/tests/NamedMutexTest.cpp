/*
 * Tests a lock file shared by path: a second holder cannot take it while the first holds it, even
 * in one process, and a holder killed without unlocking frees it.
 */
#include "NamedMutex.h"
#include "TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A lock file in a new folder under the temporary folder; the folder goes with the object.
class TempLock
{
public:
    std::string Path() const { return fFolder.File("test.lock"); }

private:
    testkit::TempFolder fFolder{"namedmutex"};
};

TEST(NamedMutex, SecondHolderTimesOutUntilFirstReleases)
{
    const TempLock lock;
    const std::string path = lock.Path();
    platform::NamedMutex a(path), b(path);
    ASSERT_TRUE(a.Lock(0));
    // b is a separate object on the same path, so it must wait out its 50 ms and fail.
    EXPECT_FALSE(b.Lock(50));
    a.Unlock();
    EXPECT_TRUE(b.Lock(50));
}

TEST(NamedMutex, HolderThatDiesReleasesTheLock)
{
    const TempLock lock;
    const std::string path = lock.Path();
    int ready[2];
    // The child writes one byte only after it holds the lock, so the parent's first try cannot
    // come too early.
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        platform::NamedMutex m(path);
        m.Lock(-1);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        // The child keeps the lock until it is killed.
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    platform::NamedMutex mine(path);
    EXPECT_FALSE(mine.Lock(20));
    // SIGKILL gives the child no chance to unlock; waitpid makes sure it is gone before the last
    // try.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine.Lock(1000));
}

} // namespace
