/*
 * Checks that a FileLock on a path is exclusive across processes, within one process, and across
 * path spellings that name the same file. It also checks that AtomicFileWriter::Replace refuses a
 * file another process holds, and that a holder's lock stays in force after Replace swaps in a new
 * file. InChild forks a child that tries the lock and reports through its exit status. Holder
 * keeps a lock held in a child until told to let go, so the parent can test against it.
 */
#include "FileLock.h"

#include "AtomicFileWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testkit::FileBytes;

void Put(const std::string& path, const std::string& bytes)
{
    // Truncates, so the file holds exactly bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Runs a function in a child process; its result is the child's exit status (-1 when it did not exit).
int InChild(const std::function<int()>& run)
{
    // The child leaves with _exit, skipping exit handlers and static destructors it holds as
    // copies of the parent's; only the low eight bits of run's result survive as the status.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(run());
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child ended by a signal.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

/// A child process that holds a file's lock until it is told to let go.
class Holder
{
public:
    explicit Holder(const std::string& path)
    {
        // toParent carries one byte from child to parent saying whether the lock was taken;
        // toChild carries nothing, and the child waits on it until the parent closes its end. If a
        // pipe cannot be made no child starts, so Locked stays false and LetGo does nothing.
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            return;
        fPid = ::fork();
        if (fPid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            FileLock lock;
            char byte = lock.Acquire(path) == FileLock::Result::kLocked ? 1 : 0;
            // The read blocks until LetGo closes the write end; the lock goes away with the
            // process on _exit.
            if (::write(toParent[1], &byte, 1) != 1 || ::read(toChild[0], &byte, 1) < 0)
                ::_exit(2);
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        char byte = 0;
        // Blocks until the child has tried the lock, so Locked reflects the result before the
        // constructor returns.
        fLocked = ::read(toParent[0], &byte, 1) == 1 && byte == 1;
        ::close(toParent[0]);
        fGo = toChild[1];
    }
    ~Holder() { LetGo(); }
    bool Locked() const { return fLocked; }
    // Closing fGo wakes the child and waitpid waits for its exit, so the lock is gone when this
    // returns; setting fPid to -1 makes later calls, such as the destructor's, return at once.
    void LetGo()
    {
        if (fPid <= 0)
            return;
        ::close(fGo);
        int status = 0;
        ::waitpid(fPid, &status, 0);
        fPid = -1;
    }

private:
    pid_t fPid = -1;
    int fGo = -1;
    bool fLocked = false;
};

TEST(FileLock, OneHolderAtATimeAcrossProcessesAndSpellings)
{
    const testkit::TempFolder temp("file-lock");
    const std::string target = temp.File("lib.pglb");
    Put(target, "old");
    ASSERT_EQ(::symlink(target.c_str(), temp.File("link").c_str()), 0);
    {
        Holder other(target);
        ASSERT_TRUE(other.Locked());
        // The symlink and the ./ spelling reach the same file, so each one is refused.
        for (const std::string& spelling : {target, temp.File("link"), temp.File("./lib.pglb")}) {
            FileLock lock;
            EXPECT_EQ(lock.Acquire(spelling), FileLock::Result::kHeldElsewhere) << spelling;
            EXPECT_FALSE(lock.IsHeld());
        }
        // A file another writer holds is not replaced.
        std::string why;
        // Replace fails with EBUSY and names the path in why; the bytes stay, and no leftover file
        // appears in the folder.
        EXPECT_EQ(AtomicFileWriter::Replace(target, "new", 3, &why), EBUSY);
        EXPECT_NE(why.find(target), std::string::npos) << why;
        EXPECT_EQ(FileBytes(target), "old");
        EXPECT_EQ(temp.Names(), (std::set<std::string>{"lib.pglb", "link"}));
    }
    FileLock lock;
    ASSERT_EQ(lock.Acquire(temp.File("link")), FileLock::Result::kLocked);
    EXPECT_TRUE(lock.Names(target));
    EXPECT_EQ(lock.Identity(), FileIdentity::Of(target));
    // HeldFor looks up a lock by file identity among this process's holders.
    EXPECT_EQ(FileLock::HeldFor(FileIdentity::Of(target)), &lock);
    FileLock second; // a second holder in the same process
    EXPECT_EQ(second.Acquire(target), FileLock::Result::kHeldElsewhere);
    EXPECT_EQ(InChild([&] {
                  FileLock child;
                  return child.Acquire(target) == FileLock::Result::kHeldElsewhere ? 0 : 1;
              }),
              0);
    lock.Release();
    EXPECT_EQ(FileLock::HeldFor(FileIdentity::Of(target)), nullptr);
    EXPECT_EQ(second.Acquire(target), FileLock::Result::kLocked);
    EXPECT_EQ(FileLock().Acquire(temp.File("missing")), FileLock::Result::kUnavailable);
}

TEST(FileLock, TheLockFollowsTheFileAcrossItsHoldersSaves)
{
    const testkit::TempFolder temp("file-lock");
    const std::string target = temp.File("lib.pglb");
    Put(target, "0");
    FileLock lock;
    ASSERT_EQ(lock.Acquire(target), FileLock::Result::kLocked);
    for (int i = 1; i <= 20; ++i) {
        const std::string bytes = std::to_string(i);
        const FileIdentity before = FileIdentity::Of(target);
        ASSERT_EQ(AtomicFileWriter::Replace(target, bytes.data(), bytes.size()), 0);
        // Each Replace puts a new file at the path, yet the lock still names it and a child still
        // cannot take it, as checked below.
        EXPECT_NE(FileIdentity::Of(target), before) << "a new file";
        EXPECT_TRUE(lock.Names(target)) << i;
        // At no point after a save can another process take the file.
        EXPECT_EQ(InChild([&] {
                      FileLock child;
                      return child.Acquire(target) == FileLock::Result::kHeldElsewhere ? 0 : 1;
                  }),
                  0);
    }
    EXPECT_EQ(FileBytes(target), "20");
    lock.Release();
    EXPECT_EQ(InChild([&] {
                  FileLock child;
                  return child.Acquire(target) == FileLock::Result::kLocked ? 0 : 1;
              }),
              0);
}

} // namespace
