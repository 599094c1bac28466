/*
 * Tests the path helpers, each returning a PlugroveStatus, against real entries made in a
 * TempFolder. Paths are trimmed of ASCII white space first, except by checkDirectoryEmpty, and
 * empty, blank or NUL-holding paths are refused before anything is touched. Tests needing an
 * access error call the helper inside runUnprivileged, and one skips unless running as root. The
 * global operator new is replaced so one test can measure the bytes a helper allocates and check
 * that they grow linearly with the path.
 */
#include "FileOperationHelpers.h"

#include "ScopedEnv.h"
#include "ServiceFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

// Every allocation of the test program is counted, so that a test can tell how much text a helper copies.
namespace {
// A running total only: tests read it before and after a call and use the difference, so relaxed
// ordering suffices and it is never reset.
std::atomic<std::size_t> gBytesAllocated{0};
} // namespace

void* operator new(std::size_t size)
{
    gBytesAllocated.fetch_add(size, std::memory_order_relaxed);
    // operator new must return a non-null pointer even for size 0, while malloc(0) may return
    // null, so zero is rounded up to one byte; a real failure throws bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The pair's own blocks: GCC, once it inlines both, takes free() for a mismatch with operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    // Blocks come from malloc in the replaced operator new, so both delete forms release them with
    // free.
    std::free(p);
}

// The size is ignored, since free needs none.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using namespace std::string_literals;

// Only space, tab, newline, vertical tab, form feed and carriage return are trimmed; an all-blank
// path becomes empty.
TEST(TrimPath, RemovesAsciiWhiteSpaceOnlyAtBothEnds)
{
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"  /a b/c  ", "/a b/c"},
        {" \t\n\v\f\r/x\r\n\t ", "/x"},
        {"\xa0/x\xc2\xa0", "\xa0/x\xc2\xa0"}, // bytes from 0x80 up are never white space
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trimPath(c.in), c.out) << '"' << c.in << '"';
}

// Works on the text alone: "." goes, ".." drops the segment before it or is dropped at the root,
// and leading ".." of a relative path stay. A path ending in "." or ".." keeps a trailing slash,
// so "/a/link/." names the link, not its target; a relative result that would be empty becomes
// "./".
TEST(ResolveDotSegments, ResolvesInTheTextAndKeepsTheRest)
{
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a/./b//c", "/a/b/c"},
        {"/a/link/.", "/a/link/"},
        {"/a/link/./", "/a/link/"},
        {"/a/b/../c", "/a/c"},
        {"/a/b/..", "/a/"},
        {"/a/b/c/", "/a/b/c/"},
        {"/..", "/"},
        {"/../../a", "/a"},
        {"/", "/"},
        {"a/b", "a/b"},
        {"./a", "a"},
        {"a/..", "./"},
        {"../../a/../b", "../../b"},
        {".", "./"},
        {"...", "..."},
        {"/a/..b/.c", "/a/..b/.c"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveDotSegments(c.in), c.out) << '"' << c.in << '"';
}

TEST(FileOperationHelpers, EmptyBlankOrNulPathsTouchNothing)
{
    TempFolder tmp;
    tmp.writeFile("keep", "data");
    // The s literal keeps the NUL and what follows; a system call would see only the path of keep
    // and act on that file, so each helper must refuse the whole path.
    const std::string withNul = (tmp / "keep") + "\0/ignored"s;
    for (const std::string& bad : {""s, "   "s, " \t\r\n"s, withNul})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(checkPathExists(bad), kPlugroveBadPath);
        EXPECT_EQ(checkIsDirectory(bad), kPlugroveBadPath);
        EXPECT_EQ(createDirectoryPath(bad), kPlugroveBadPath);
        EXPECT_EQ(deletePath(bad), kPlugroveBadPath);
        EXPECT_EQ(copyPath(bad, tmp / "copy"), kPlugroveBadPath);
        EXPECT_EQ(copyPath(tmp / "keep", bad), kPlugroveBadPath);
    }
    EXPECT_EQ(checkDirectoryEmpty(""), kPlugroveBadPath);
    EXPECT_EQ(checkDirectoryEmpty("  "), kPlugroveBadPath);
    // checkDirectoryEmpty neither trims nor looks for NUL, so this path gets kPlugroveListFailed,
    // not kPlugroveBadPath.
    EXPECT_EQ(checkDirectoryEmpty(tmp.path() + "\0/x"s), kPlugroveListFailed);
    EXPECT_EQ(readFile(tmp / "keep"), "data");
    EXPECT_FALSE(entryExists(tmp / "copy"));
}

TEST(FileOperationHelpers, BlankPathCreatesNoFolderInTheWorkingFolder)
{
    TempFolder tmp;
    const testkit::ScopedWorkingFolder working(tmp.path());
    // With tmp as the working folder, a blank path used untrimmed would make a folder named by its
    // spaces there.
    EXPECT_EQ(createDirectoryPath("   "), kPlugroveBadPath);
    EXPECT_FALSE(entryExists(tmp / "   "));
}

TEST(CheckPathExists, AnswersByWhatIsAtThePath)
{
    TempFolder tmp;
    tmp.makeFolder("dir");
    tmp.writeFile("file", "x");
    tmp.makeLink("dangling", tmp / "nowhere");
    // A dangling link counts as missing, so links are followed; a path through a file counts as
    // missing; a 300-character name is refused as a bad path.
    const struct
    {
        std::string path;
        PlugroveStatus status;
    } cases[] = {
        {"  " + (tmp / "dir") + "  ", kPlugroveOK},
        {tmp / "file", kPlugroveOK},
        {tmp / "missing", kPlugrovePathNotFound},
        {tmp / "file/below", kPlugrovePathNotFound},
        {tmp / "dangling", kPlugrovePathNotFound},
        {tmp / std::string(300, 'n'), kPlugroveBadPath},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkPathExists(c.path), c.status) << c.path;
}

TEST(CheckPathExists, FailedTestIsNotReportedAsMissing)
{
    // Only root can make a folder that the unprivileged user then cannot search.
    if (!runsAsRoot())
        GTEST_SKIP() << "needs a folder of another user";
    TempFolder tmp;
    tmp.makeFolder("closed", 0700);
    tmp.writeFile("closed/inside", "x");
    PlugroveStatus status = kPlugroveOK;
    // The check of inside fails for lack of permission, which must come back as
    // kPlugroveExistenceTestFailed, not as a missing path.
    runUnprivileged([&] { status = checkPathExists(tmp / "closed/inside"); });
    EXPECT_EQ(status, kPlugroveExistenceTestFailed);
}

TEST(CheckIsDirectory, TellsFoldersFromOtherThings)
{
    TempFolder tmp;
    tmp.makeFolder("dir");
    tmp.writeFile("file", "x");
    EXPECT_EQ(checkIsDirectory(" " + (tmp / "dir")), kPlugroveOK);
    EXPECT_EQ(checkIsDirectory(tmp / "file"), kPlugroveNotDirectory);
    EXPECT_EQ(checkIsDirectory(tmp / "missing"), kPlugrovePathNotFound);
}

TEST(CreateDirectoryPath, MakesMissingParentsAndKeepsExistingFolders)
{
    TempFolder tmp;
    tmp.makeFolder("dir");
    tmp.writeFile("dir/content", "kept");

    EXPECT_EQ(createDirectoryPath(tmp / "dir"), kPlugroveOK);
    EXPECT_EQ(readFile(tmp / "dir/content"), "kept");

    EXPECT_EQ(createDirectoryPath("\t" + (tmp / "a/b/c") + " \n"), kPlugroveOK);
    EXPECT_EQ(checkIsDirectory(tmp / "a/b/c"), kPlugroveOK);
}

TEST(CreateDirectoryPath, SomethingInTheWayIsAFailure)
{
    TempFolder tmp;
    tmp.writeFile("file", "x");
    tmp.makeLink("dangling", tmp / "target");
    // A file at the path, a file in the way of a parent and a dangling link all fail; the link is
    // not followed to make its target.
    EXPECT_EQ(createDirectoryPath(tmp / "file"), kPlugroveCreateDirectoryFailed);
    EXPECT_EQ(createDirectoryPath(tmp / "file/sub"), kPlugroveCreateDirectoryFailed);
    EXPECT_EQ(createDirectoryPath(tmp / "dangling"), kPlugroveCreateDirectoryFailed);
    EXPECT_FALSE(entryExists(tmp / "target"));
}

TEST(CreateDirectoryPath, AccessDenied)
{
    TempFolder tmp;
    tmp.makeFolder("locked", 0555);
    PlugroveStatus status = kPlugroveOK;
    // The unprivileged user can make nothing under the 0555 folder; no part of the path is left
    // behind.
    runUnprivileged([&] { status = createDirectoryPath(tmp / "locked/new/deeper"); });
    EXPECT_EQ(status, kPlugroveAccessDenied);
    EXPECT_FALSE(entryExists(tmp / "locked/new"));
}

TEST(DeletePath, RemovesFilesTreesAndNothingAtAll)
{
    TempFolder tmp;
    tmp.writeFile("readonly", "x", 0444);
    tmp.makeFolder("tree/a/b");
    tmp.writeFile("tree/a/b/f", "x");
    tmp.writeFile("tree/.hidden", "x");

    // Nothing at the path, or a path through a file, counts as already deleted; a read-only file
    // and a tree with a hidden entry, named with a trailing slash, are removed.
    EXPECT_EQ(deletePath(tmp / "missing"), kPlugroveOK);
    EXPECT_EQ(deletePath(tmp / "readonly/below"), kPlugroveOK);
    EXPECT_EQ(deletePath(" " + (tmp / "readonly")), kPlugroveOK);
    EXPECT_EQ(deletePath(tmp / "tree/"), kPlugroveOK);
    EXPECT_FALSE(entryExists(tmp / "readonly"));
    EXPECT_FALSE(entryExists(tmp / "tree"));
}

TEST(DeletePath, RemovesLinksButNeverWhatTheyPointTo)
{
    TempFolder tmp;
    tmp.makeFolder("target", 0555);
    tmp.writeFile("target/file", "kept", 0444);
    tmp.makeLink("link", tmp / "target");
    tmp.makeLink("slashed", tmp / "target");
    tmp.makeLink("fileLink", tmp / "target/file");
    tmp.makeLink("dangling", tmp / "nowhere");
    tmp.makeLink("dotted", tmp / "target");
    tmp.makeLink("dottedTwice", tmp / "target");
    tmp.makeLink("upAndBack", tmp / "target");

    // "<link>/." names the link as "<link>/" does, not the folder it points to.
    for (const std::string name : {"link", "slashed/", "fileLink", "dangling", "dotted/.", "dottedTwice/./.",
                                   "target/../upAndBack/."})
    {
        // Each form, including "dotted/." and a path through "..", removes only the link entry.
        EXPECT_EQ(deletePath(tmp / name), kPlugroveOK) << name;
        EXPECT_FALSE(entryExists(tmp / name)) << name;
    }
    EXPECT_EQ(readFile(tmp / "target/file"), "kept");
    // The target and its file keep their read-only modes, so nothing changed through the links.
    EXPECT_EQ(modeOf(tmp / "target"), 0555);
    EXPECT_EQ(modeOf(tmp / "target/file"), 0444);
}

TEST(DeletePath, ClearsReadOnlyOnTheTopItemOnly)
{
    TempFolder tmp;
    tmp.makeFolder("open");
    tmp.makeFolder("open/ro", 0555);
    tmp.writeFile("open/ro/f", "x");
    tmp.makeFolder("held");
    tmp.makeFolder("held/locked");
    tmp.writeFile("held/locked/f", "kept");
    ::chmod((tmp / "held/locked").c_str(), 0555);
    for (const std::string name : {"open", "open/ro", "open/ro/f", "held"})
        giveToNobody(tmp / name);
    // "held/locked" stays with its creator and read-only, so the unprivileged user cannot empty it.

    PlugroveStatus readOnlyTop = kPlugroveDeleteFailed, lockedInside = kPlugroveOK;
    // The item asked for may be made writable, nothing below it: "open/ro" goes though read-only,
    // while "held" fails with kPlugroveAccessDenied because "held/locked" stays read-only and its
    // file survives.
    runUnprivileged([&] {
        readOnlyTop = deletePath(tmp / "open/ro");
        lockedInside = deletePath(tmp / "held");
    });
    EXPECT_EQ(readOnlyTop, kPlugroveOK);
    EXPECT_FALSE(entryExists(tmp / "open/ro"));
    EXPECT_EQ(lockedInside, kPlugroveAccessDenied);
    EXPECT_EQ(readFile(tmp / "held/locked/f"), "kept");
}

TEST(DeletePath, NeverChangesPermissionsThroughALink)
{
    TempFolder tmp;
    tmp.writeFile("target", "x", 0444);
    tmp.makeFolder("links");
    tmp.makeLink("links/toFile", tmp / "target");
    giveToNobody(tmp / "target");
    giveToNobody(tmp / "links");
    giveToNobody(tmp / "links/toFile");

    PlugroveStatus status = kPlugroveDeleteFailed;
    runUnprivileged([&] { status = deletePath(tmp / "links/toFile"); });
    EXPECT_EQ(status, kPlugroveOK);
    EXPECT_FALSE(entryExists(tmp / "links/toFile"));
    // The target keeps 0444, so deleting the link changed no permission through it.
    EXPECT_EQ(modeOf(tmp / "target"), 0444);
}

TEST(CopyPath, ReplacesWhatIsAtTheDestination)
{
    TempFolder tmp;
    tmp.writeFile("src", "new");
    tmp.writeFile("oldFile", "old");
    tmp.makeFolder("oldTree/sub");
    tmp.writeFile("oldTree/sub/f", "old");
    tmp.makeLink("oldLink", tmp / "linkTarget");

    // The destination is replaced whatever it is: a file, a tree, or a link, which becomes a
    // regular file while its target is never made.
    EXPECT_EQ(copyPath(tmp / "src", tmp / "oldFile"), kPlugroveOK);
    EXPECT_EQ(readFile(tmp / "oldFile"), "new");

    EXPECT_EQ(copyPath(" " + (tmp / "src"), (tmp / "oldTree") + " "), kPlugroveOK);
    EXPECT_EQ(readFile(tmp / "oldTree"), "new");

    EXPECT_EQ(copyPath(tmp / "src", tmp / "oldLink"), kPlugroveOK);
    EXPECT_FALSE(isLinkEntry(tmp / "oldLink"));
    EXPECT_EQ(readFile(tmp / "oldLink"), "new");
    EXPECT_FALSE(entryExists(tmp / "linkTarget"));
}

TEST(CopyPath, CopiesFolderTrees)
{
    TempFolder tmp;
    tmp.makeFolder("src/a/b");
    tmp.makeFolder("src/empty");
    tmp.writeFile("src/a/b/deep", "deep", 0640);
    tmp.writeFile("src/.hidden", "hidden");
    tmp.makeFolder("existing");

    // Missing parents of the destination are made; the copy keeps mode bits, hidden entries and
    // empty folders.
    EXPECT_EQ(copyPath(tmp / "src", tmp / "out/copy"), kPlugroveOK);
    EXPECT_EQ(readFile(tmp / "out/copy/a/b/deep"), "deep");
    EXPECT_EQ(modeOf(tmp / "out/copy/a/b/deep"), 0640);
    EXPECT_EQ(readFile(tmp / "out/copy/.hidden"), "hidden");
    EXPECT_EQ(checkDirectoryEmpty(tmp / "out/copy/empty"), kPlugroveOK);

    // A destination with a trailing separator takes the source under its own name; the folder
    // itself was removed first, so the copy has nowhere to go.
    EXPECT_EQ(copyPath(tmp / "src/.hidden", (tmp / "existing") + "/"), kPlugroveFolderNotFound);
    EXPECT_FALSE(entryExists(tmp / "existing"));
}

TEST(CopyPath, MissingSourceStillRemovesTheDestination)
{
    TempFolder tmp;
    tmp.writeFile("dest", "old");
    // The destination is removed before the source is found missing, so the old destination is
    // gone although the call fails.
    EXPECT_EQ(copyPath(tmp / "missing", tmp / "dest"), kPlugrovePathNotFound);
    EXPECT_FALSE(entryExists(tmp / "dest"));
}

TEST(CopyPath, NeverDeletesItsOwnSource)
{
    TempFolder tmp;
    tmp.makeFolder("tree/inner");
    tmp.writeFile("tree/inner/f", "kept");
    tmp.makeLink("alias", tmp / "tree");
    // Each destination is the source, one of its ancestors, or the same file through a link; as
    // the destination is removed before copying, the copy would delete its source, so each is
    // refused and the file stays.
    const struct
    {
        std::string source, destination;
    } cases[] = {
        {tmp / "tree/inner/f", tmp / "tree/inner/f"},
        {tmp / "tree/inner/f", tmp / "tree"},
        {tmp / "tree/inner/f", (tmp / "tree/inner") + "/"},
        {tmp / "alias/inner/f", tmp / "tree/inner/f"},
        {tmp / "tree", tmp / "tree"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(copyPath(c.source, c.destination), kPlugroveCopyFailed) << c.source << " -> " << c.destination;
        EXPECT_EQ(readFile(tmp / "tree/inner/f"), "kept");
    }
}

// Where a copy would land is judged with links resolved and missing folders kept by name, also for
// relative paths that start with "..".
TEST(CopyPath, RefusesCopiesIntoTheirOwnSource)
{
    TempFolder tmp;
    tmp.makeFolder("tree/sub");
    tmp.makeFolder("tree2");
    tmp.makeLink("alias", tmp / "tree");
    // With tree/sub as the working folder, ".." is tree and "../.." is tmp.
    const testkit::ScopedWorkingFolder working(tmp / "tree/sub");
    // Each refused case lands inside tree, by a link, missing folders or relative paths:
    // "./missing/../missing" resolves to tree/sub/missing, inside ".." which is tree. The last two
    // copy tree into tree2 and succeed.
    const struct
    {
        std::string source, destination;
        PlugroveStatus status;
    } cases[] = {
        {tmp / "tree", tmp / "tree/sub/missing/deeper", kPlugroveCopyFailed},
        {tmp / "tree", tmp / "alias/missing/deeper/", kPlugroveCopyFailed},
        {tmp / "alias/sub", tmp / "tree/sub/missing", kPlugroveCopyFailed},
        {"../../tree", "../missing/deeper", kPlugroveCopyFailed},
        {"..", "missing", kPlugroveCopyFailed},
        {"../", "./missing/../missing", kPlugroveCopyFailed},
        {tmp / "tree", tmp / "tree2/missing/deeper", kPlugroveOK},
        {"../../tree", "../../tree2/other", kPlugroveOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copyPath(c.source, c.destination), c.status) << c.source << " -> " << c.destination;
    EXPECT_FALSE(entryExists(tmp / "tree/missing"));
    EXPECT_FALSE(entryExists(tmp / "tree/sub/missing"));
    // The copies of tree bring its sub folder along.
    EXPECT_TRUE(entryExists(tmp / "tree2/missing/deeper/sub"));
    EXPECT_TRUE(entryExists(tmp / "tree2/other/sub"));
}

TEST(CopyPath, AccessDenied)
{
    TempFolder tmp;
    tmp.writeFile("src", "x");
    tmp.makeFolder("locked", 0555);
    PlugroveStatus status = kPlugroveOK;
    runUnprivileged([&] { status = copyPath(tmp / "src", tmp / "locked/copy"); });
    EXPECT_EQ(status, kPlugroveAccessDenied);
}

// What a helper copies and allocates grows with its path, never faster: four times the components cost
// at most six times the bytes (a helper that copies the path once per component costs sixteen times).
TEST(FileOperationHelpers, WorkGrowsInProportionToThePath)
{
    TempFolder tmp;
    tmp.makeFolder("tree");
    tmp.writeFile("file", "x");
    const struct
    {
        const char* what;
        const char* start;   // the existing or missing item the path starts with
        const char* segment; // repeated after it
        std::function<void(const std::string&)> run;
    } cases[] = {
        {"copy from missing folders", "missing", "/missing-folder",
         [&](const std::string& p) { EXPECT_EQ(copyPath(p, tmp / "copy"), kPlugrovePathNotFound); }},
        {"copy into its own source", "tree", "/missing-folder",
         [&](const std::string& p) { EXPECT_EQ(copyPath(tmp / "tree", p), kPlugroveCopyFailed); }},
        {"copy into its own source, dot segments", "tree", "/missing-folder/../missing-folder",
         [&](const std::string& p) { EXPECT_EQ(copyPath(tmp / "tree", p), kPlugroveCopyFailed); }},
        {"copy past a file", "file", "/missing-folder",
         [&](const std::string& p) { EXPECT_LT(copyPath(tmp / "tree", p), 0); }},
        {"delete", "missing", "/missing-folder", [](const std::string& p) { EXPECT_EQ(deletePath(p), kPlugroveOK); }},
        {"make past a file", "file", "/missing-folder",
         [](const std::string& p) { EXPECT_LT(createDirectoryPath(p), 0); }},
        {"exists", "missing", "/missing-folder",
         [](const std::string& p) { EXPECT_LT(checkPathExists(" " + p + " "), 0); }},
        {"is a folder", "missing", "/missing-folder", [](const std::string& p) { EXPECT_LT(checkIsDirectory(p), 0); }},
        {"is empty", "missing", "/missing-folder",
         [](const std::string& p) { EXPECT_EQ(checkDirectoryEmpty(p), kPlugroveListFailed); }},
    };
    // The path is built before the counter is read, so only the helper call's own allocations are
    // counted.
    const auto bytesFor = [&tmp](const auto& c, int components) {
        std::string path = tmp / c.start;
        for (int i = 0; i < components; ++i)
            path += c.segment;
        const std::size_t before = gBytesAllocated.load();
        c.run(path);
        return gBytesAllocated.load() - before;
    };
    for (const auto& c : cases)
    {
        // The start entry decides the case: under "missing" nothing exists, under "file" the path
        // passes a file, and under "tree" the destination lies inside the source, so each call
        // fails before creating anything.
        const std::size_t fewer = bytesFor(c, 1000);
        const std::size_t more = bytesFor(c, 4000);
        EXPECT_LE(more, 6 * fewer) << c.what << ": " << fewer << " bytes for 1,000 components";
    }
    // None of the calls left anything behind.
    EXPECT_FALSE(entryExists(tmp / "tree/missing-folder"));
    EXPECT_FALSE(entryExists(tmp / "copy"));
}

// A file or a missing path gives kPlugroveListFailed rather than a more specific status, and a
// hidden entry makes a folder not empty.
TEST(CheckDirectoryEmpty, AnswersForFoldersOnly)
{
    TempFolder tmp;
    tmp.makeFolder("empty");
    tmp.makeFolder("hidden");
    tmp.writeFile("hidden/.dot", "");
    tmp.writeFile("file", "x");
    const struct
    {
        std::string path;
        PlugroveStatus status;
    } cases[] = {
        {tmp / "empty", kPlugroveOK},
        {tmp / "hidden", kPlugroveDirectoryNotEmpty},
        {tmp / "file", kPlugroveListFailed},
        {tmp / "missing", kPlugroveListFailed},
        {" " + (tmp / "empty"), kPlugroveListFailed}, // used untrimmed
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkDirectoryEmpty(c.path), c.status) << c.path;
}

} // namespace
