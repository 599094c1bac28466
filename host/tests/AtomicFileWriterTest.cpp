/*
 * Tests AtomicFileWriter, which replaces a file by writing a new file beside it and then renaming
 * that file over the target. Faults are injected at each step: create, write, sync, close and
 * rename. Each fault must return its errno, put the target path in the message, keep the old bytes
 * and leave no stray file, and the same replacement must succeed once the fault is gone. A failed
 * folder sync is reported even though the new bytes are already in place. Further tests cover kept
 * permissions, symlinks, refused targets, a writer that never commits, and the removal of new
 * files left behind by killed saves.
 */
#include "AtomicFileWriter.h"

#include "FileFaultInjector.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Step = AtomicFileWriter::Step;

using testkit::FileBytes;

void Put(const std::string& path, const std::string& bytes)
{
    // Writes the bytes with no error check; the tests compare against them afterwards.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

mode_t Mode(const std::string& path)
{
    struct stat st;
    // Keeps only the permission bits (07777) and returns 0 if stat fails.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFileWriter, AFailureAtAnyStepLeavesThePreviousFileAndRemovesTheNewOne)
{
    struct Case
    {
        const char* name;
        Step step;
        int error;
        testkit::FileFaultInjector::Mode mode;
    };
    // Each case names the step to fail, the errno that Replace must return, and whether the first
    // write is cut short before the error.
    const Case cases[] = {
        {"no file can be made beside", Step::kCreate, EACCES, testkit::FileFaultInjector::kFail},
        {"full disk", Step::kWrite, ENOSPC, testkit::FileFaultInjector::kFail},
        {"short write, then a full disk", Step::kWrite, ENOSPC, testkit::FileFaultInjector::kShortWrite},
        {"write error", Step::kWrite, EIO, testkit::FileFaultInjector::kFail},
        {"file size limit", Step::kWrite, EFBIG, testkit::FileFaultInjector::kFail},
        {"sync error", Step::kSync, EIO, testkit::FileFaultInjector::kFail},
        {"close error", Step::kClose, EIO, testkit::FileFaultInjector::kFail},
        {"rename error", Step::kRename, EIO, testkit::FileFaultInjector::kFail},
    };
    const testkit::TempFolder temp("atomic");
    const std::string target = temp.File("doc.bin"), fresh = temp.File("fresh.bin");
    // Old and new contents differ in both length and bytes, so any partial replacement shows up in
    // the byte comparison.
    const std::string previous(300 * 1024, 'p'), next(700 * 1024, 'n'); // the new bytes take three writes
    for (const Case& c : cases) {
        // Each round restores the target and removes fresh, so no case inherits files from the
        // previous one.
        Put(target, previous);
        ::unlink(fresh.c_str());
        {
            // Every step of the kind fails (the short write: the first write, and every write after it).
            testkit::FileFaultInjector fault(c.step, c.error, c.mode == testkit::FileFaultInjector::kShortWrite ? 1 : 0,
                                             c.mode);
            std::string why;
            // Replace returns the errno of the step that failed and fills why with a message that
            // must contain the target path.
            EXPECT_EQ(AtomicFileWriter::Replace(target, next.data(), next.size(), &why), c.error) << c.name;
            EXPECT_TRUE(fault.Fired()) << c.name;
            EXPECT_NE(why.find(target), std::string::npos) << c.name << ": " << why;
            // fresh does not exist beforehand, so this checks that a failed replacement creates
            // nothing where there was no file.
            EXPECT_EQ(AtomicFileWriter::Replace(fresh, next.data(), next.size()), c.error) << c.name;
        }
        // The injector went out of scope at the closing brace, so from here on the file operations
        // run without faults.
        EXPECT_TRUE(FileBytes(target) == previous) << c.name << ": the previous file changed";
        // Only doc.bin may remain: neither a new file beside it nor fresh.
        EXPECT_EQ(temp.Names(), std::set<std::string>{"doc.bin"}) << c.name << ": a file was left or made";
        // Without the fault the same replacement goes through.
        EXPECT_EQ(AtomicFileWriter::Replace(target, next.data(), next.size()), 0) << c.name;
        EXPECT_TRUE(FileBytes(target) == next) << c.name;
    }
}

TEST(AtomicFileWriter, AFolderSyncFailureIsReportedWithTheNewFileInPlace)
{
    const testkit::TempFolder temp("atomic");
    const std::string target = temp.File("doc.bin");
    Put(target, "old");
    // The folder sync happens after the rename, so the call returns EIO while the target already
    // holds the new bytes.
    testkit::FileFaultInjector fault(Step::kSyncFolder, EIO);
    EXPECT_EQ(AtomicFileWriter::Replace(target, "new", 3), EIO);
    EXPECT_EQ(FileBytes(target), "new");
    EXPECT_EQ(temp.Names(), std::set<std::string>{"doc.bin"});
}

TEST(AtomicFileWriter, TheReplacementKeepsPermissionsLinksAndRefusesWhatCannotBeWritten)
{
    const testkit::TempFolder temp("atomic");
    const std::string target = temp.File("doc.bin");
    Put(target, "old");
    // The old file gets 0640, and the replacement must carry that mode over even though the new
    // file is created separately.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(AtomicFileWriter::Replace(target, "new", 3), 0);
    EXPECT_EQ(FileBytes(target), "new");
    EXPECT_EQ(Mode(target), 0640u);

    // A link stays a link; the file it names is replaced.
    const std::string link = temp.File("link.bin");
    // The relative link target resolves inside the temp folder, so the link names doc.bin.
    ASSERT_EQ(::symlink("doc.bin", link.c_str()), 0);
    ASSERT_EQ(AtomicFileWriter::Replace(link, "linked", 6), 0);
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(FileBytes(target), "linked");

    // A file that cannot be written is not replaced behind its back; a missing folder gives an error.
    EXPECT_EQ(AtomicFileWriter::Replace(temp.File("no/such/file"), "x", 1), ENOENT);
    // Root can write to a 0440 file, so the refusal is only checked when the test does not run as
    // root.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(target.c_str(), 0440), 0);
        EXPECT_EQ(AtomicFileWriter::Replace(target, "locked", 6), EACCES);
        EXPECT_EQ(FileBytes(target), "linked");
    }
    // Passing the temp folder itself as the target gives EISDIR.
    EXPECT_EQ(AtomicFileWriter::Replace(temp.Path(), "x", 1), EISDIR);
    // None of the failing calls left a file behind, and the link is still there.
    EXPECT_EQ(temp.Names(), (std::set<std::string>{"doc.bin", "link.bin"}));
}

TEST(AtomicFileWriter, AWriterThatGoesWithoutCommittingChangesNothing)
{
    const testkit::TempFolder temp("atomic");
    const std::string target = temp.File("doc.bin");
    Put(target, "old");
    {
        // The writer opens its new file when it is constructed; since Commit is never called, its
        // destructor removes that file and the target stays as it was.
        AtomicFileWriter out(target);
        ASSERT_TRUE(out.IsOpen());
        EXPECT_TRUE(out.Write("new", 3));
        // While the writer is open, the folder lists both the target and the new file.
        EXPECT_NE(temp.Names().size(), 1u); // the new file is beside the target
    }
    EXPECT_EQ(FileBytes(target), "old");
    EXPECT_EQ(temp.Names(), std::set<std::string>{"doc.bin"});
}

/// The new files beside a target ("." + name + "." + 8 hex digits + ".tmp").
std::set<std::string> NewFiles(const testkit::TempFolder& temp, const std::string& name)
{
    // The fixed parts add 14 characters: two dots, 8 digits and ".tmp". The match checks only the
    // length, the prefix and the suffix.
    std::set<std::string> found;
    for (const std::string& n : temp.Names())
        if (n.size() == name.size() + 14 && n.compare(0, name.size() + 2, "." + name + ".") == 0 &&
            n.compare(n.size() - 4, 4, ".tmp") == 0)
            found.insert(n);
    return found;
}

TEST(AtomicFileWriter, ALaterSaveRemovesTheNewFilesOfKilledSavesAndLeavesThoseOfLiveWriters)
{
    const testkit::TempFolder temp("atomic");
    const std::string target = temp.File("doc.bin");
    Put(target, "old");
    const std::string big(300 * 1024, 'x'); // more than one write call
    // Thirty rounds with different delays, so the kill lands at different steps of the child's
    // saves.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        // A child that saves over and over, killed at whatever step it has reached.
        int ready[2], go[2];
        // The ready pipe tells the parent that the child has a live new file; the go pipe lets the
        // child carry on.
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child saves in an endless loop and never leaves it; only SIGKILL ends it.
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            bool told = false;
            char byte = 0;
            for (;;) {
                AtomicFileWriter out(target);
                out.Write(big.data(), big.size());
                // Only the first save waits for the parent; later saves run freely until the kill.
                if (!told) {
                    // A new file of a live writer is there now; the saves go on when the parent says so.
                    told = ::write(ready[1], "1", 1) == 1 && ::read(go[0], &byte, 1) == 1;
                }
                out.Commit();
            }
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        // Blocks until the child's first new file exists.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        const std::set<std::string> live = NewFiles(temp, "doc.bin");
        ASSERT_EQ(live.size(), 1u);
        // The live writer's new file stays through another save.
        ASSERT_EQ(AtomicFileWriter::Replace(target, "mine", 4), 0);
        EXPECT_EQ(NewFiles(temp, "doc.bin"), live);
        // Releases the child, then waits round * 97 % 2000 microseconds before the kill (round 3:
        // 291, round 21: 37), so kills land at different points.
        ASSERT_EQ(::write(go[1], "1", 1), 1);
        ::close(go[1]);
        ::usleep(static_cast<useconds_t>(round * 97 % 2000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // This save removes any new file the killed child left behind.
        ASSERT_EQ(AtomicFileWriter::Replace(target, "after", 5), 0);
        EXPECT_EQ(temp.Names(), std::set<std::string>{"doc.bin"});
        EXPECT_EQ(FileBytes(target), "after");
    }
}

TEST(AtomicFileWriter, TheCleanUpRemovesOnlyTheTargetsOwnNewFiles)
{
    const testkit::TempFolder temp("atomic");
    const std::string target = temp.File("doc.bin");
    Put(target, "old");
    // Each name differs from the pattern in one way: a non-hex digit, 7 or 9 digits, uppercase
    // hex, another target's name, no leading dot, an extra suffix, or no pattern at all.
    const std::set<std::string> others = {
        ".doc.bin.0000000g.tmp", ".doc.bin.1234567.tmp", ".doc.bin.123456789.tmp", ".doc.bin.ABCDEF01.tmp",
        ".other.bin.12345678.tmp", "doc.bin.12345678.tmp", ".doc.bin.12345678.tmpx", "other.bin",
    };
    for (const std::string& name : others)
        Put(temp.File(name), "keep");
    // Links and folders named like new files are no files of a writer.
    ASSERT_EQ(::symlink("other.bin", temp.File(".doc.bin.abcdef01.tmp").c_str()), 0);
    ASSERT_EQ(::mkdir(temp.File(".doc.bin.abcdef02.tmp").c_str(), 0755), 0);
    // This is the only entry the save is expected to remove: a regular file that matches the
    // pattern exactly.
    Put(temp.File(".doc.bin.abcdef03.tmp"), "left by a killed save");
    ASSERT_EQ(AtomicFileWriter::Replace(target, "new", 3), 0);
    std::set<std::string> expected = others;
    // The link and the folder stay; the left-over regular file is absent from the expected set.
    expected.insert({"doc.bin", ".doc.bin.abcdef01.tmp", ".doc.bin.abcdef02.tmp"});
    EXPECT_EQ(temp.Names(), expected);
    // other.bin, the target of the link, keeps its bytes.
    EXPECT_EQ(FileBytes(temp.File("other.bin")), "keep");
    ::rmdir(temp.File(".doc.bin.abcdef02.tmp").c_str());
}

} // namespace
