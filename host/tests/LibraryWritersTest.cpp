// Writers of one library file: a library is one object however its path is spelled, a second process
// opens a library that another has open for writing read-only and says so, and library commands that save
// at once never become part of a document's undo step.
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ILibrary.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"

#include "ScopedEnv.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A document with a frame, and a library file in a temporary folder.
class LibraryWritersTest : public ::testing::Test
{
protected:
    // Declared first, so it is destroyed last, after the host.
    testkit::TempFolder temp{"library-writers"};
    testkit::ScopedHost host;
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Layout"))};
    IDataBase* db = ::GetDataBase(doc);
    // Derived from db, which derives from doc; declaration order makes that order of
    // initialization hold.
    UIDRef root = PageItemUtils::GetDocumentRoot(db);
    const std::string path = temp.File("lib.pglb");

    // Each test starts with an empty library file on disk and no library open.
    void SetUp() override
    {
        ILibrary* made = nullptr;
        ASSERT_EQ(manager->CreateLibrary(IDFile(path), &made), kSuccess);
        ASSERT_EQ(manager->CloseLibrary(made), kSuccess);
        // The pointer handed out by CreateLibrary is released once the library is closed.
        made->Release();
    }
    ~LibraryWritersTest() override { DocumentUtils::CloseDocument(doc); }

    // A new 10 by 10 frame at the origin of the document's root, wrapped for the library commands.
    UIDList Frame() { return UIDList(PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(0, 0, 10, 10))); }

    InterfacePtr<ILibrary> Open(const std::string& spelling)
    {
        ILibrary* opened = nullptr;
        // The spelling goes into the failure message; the returned pointer is empty when the open
        // failed.
        EXPECT_EQ(manager->OpenLibrary(IDFile(spelling), &opened), kSuccess) << spelling;
        return InterfacePtr<ILibrary>(opened);
    }

    static std::set<std::string> Names(ILibrary* library)
    {
        // A set, so order does not matter and equal names count once; "<unnamed>" stands for an
        // item with no name interface.
        std::set<std::string> names;
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        for (int32 i = 0; items && i < items->CountItems(); ++i) {
            InterfacePtr<IPMUnknown> item(items->QueryItem(items->GetNthItemID(i)));
            InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
            names.insert(name ? name->GetName().AsWide().GetUTF8String() : "<unnamed>");
        }
        return names;
    }

    /// The names of the items in the library file now.
    std::set<std::string> NamesInFile()
    {
        // Callers close their own pointer first, because opening a library that is still open
        // hands back that same object instead of reading the file.
        InterfacePtr<ILibrary> library = Open(path);
        const std::set<std::string> names = Names(library);
        EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
        return names;
    }
};

TEST_F(LibraryWritersTest, EverySpellingOfThePathOpensTheOneLibrary)
{
    // A symbolic link, a hard link and a subfolder give more spellings of the same file.
    ASSERT_EQ(::symlink(path.c_str(), temp.File("link.pglb").c_str()), 0);
    ASSERT_EQ(::link(path.c_str(), temp.File("hard.pglb").c_str()), 0);
    ASSERT_EQ(::mkdir(temp.File("sub").c_str(), 0755), 0);
    // Relative spellings such as "lib.pglb" resolve against the temporary folder while this object
    // is in scope.
    testkit::ScopedWorkingFolder here(temp.Path());
    // A hard link names the file until the first save puts a new file in its place.
    const std::string spellings[] = {
        temp.File("hard.pglb"), "lib.pglb", "./lib.pglb", temp.File("link.pglb"), "link.pglb",
        temp.File("sub/../lib.pglb"), temp.Path() + "//lib.pglb",
    };
    InterfacePtr<ILibrary> first = Open(path);
    ASSERT_TRUE(first);
    // Each spelling adds an item named by its count, so the seven spellings leave "1" through "7"
    // in the file.
    int n = 0;
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        InterfacePtr<ILibrary> same = Open(spelling);
        EXPECT_EQ(same.get(), first.get());
        InterfacePtr<ILibrary> byFile(manager->QueryLibraryByFile(IDFile(spelling)));
        EXPECT_EQ(byFile.get(), first.get());
        // Creating over a library that is already open is refused, whatever the spelling.
        EXPECT_EQ(manager->CreateLibrary(IDFile(spelling)), kFailure) << "open already";
        // Items added through any spelling are all kept.
        ASSERT_EQ(utils->AddPageItems(Frame(), same, PMString(std::to_string(++n).c_str())), kSuccess);
    }
    EXPECT_EQ(manager->CountLibraries(), 1);
    // The library keeps the path it was first opened by, not a later spelling.
    EXPECT_EQ(first->GetSysFile().GetPath(), path);
    EXPECT_EQ(manager->CloseLibrary(first), kSuccess);
    EXPECT_EQ(manager->CountLibraries(), 0);
    EXPECT_EQ(NamesInFile(), (std::set<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(LibraryWritersTest, ARelativePathKeepsNamingTheFileItWasOpenedFrom)
{
    InterfacePtr<ILibrary> library;
    {
        testkit::ScopedWorkingFolder here(temp.Path());
        // The working folder is in force only inside this block, during the open.
        library = Open("lib.pglb");
    }
    ASSERT_TRUE(library);
    // The relative spelling was made absolute at the open, so later saves do not depend on the
    // working folder.
    EXPECT_EQ(library->GetSysFile().GetPath(), temp.Path() + "/lib.pglb");
    // Saved from another working folder, the item goes into the file that was opened.
    ASSERT_EQ(utils->AddPageItems(Frame(), library, PMString("Card")), kSuccess);
    EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
    EXPECT_EQ(NamesInFile(), (std::set<std::string>{"Card"}));
}

/// A child process that opens the library, waits for a go, adds an item named after it and closes the
/// library. It reports how it went as its exit status: 0 added, 1 refused as read-only because another
/// writer had the file (the reason kLibraryInUseError), 2 anything else.
struct Writer
{
    // Stays -1 when a pipe could not be made; the tests check that pid is above 0.
    pid_t pid = -1;
    int ready = -1; // read end: one byte once the library is open
    int go = -1;    // write end: one byte starts the add

    // The child opens the library, then, when wait is set, writes a byte to ready and blocks until
    // a byte arrives on go; it then adds the item, reads the read-only reason and closes the
    // library.
    static Writer Start(ILibraryManager* manager, ILibraryCmdUtils* utils, const std::string& path, UIDList frame,
                        const std::string& name, bool wait)
    {
        // toParent carries bytes from child to parent (ready), toChild from parent to child (go).
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            return Writer();
        Writer w;
        // After the fork the child works on its own copy of the parent's memory, including the
        // manager, utils and frame.
        w.pid = ::fork();
        if (w.pid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            ILibrary* library = nullptr;
            // The open comes before the ready byte, so once the parent sees ready, both writers
            // have settled who has write access.
            const ErrorCode opened = manager->OpenLibrary(IDFile(path), &library);
            char byte = 1;
            // A failed handshake ends the child with status 2; without wait, the child goes
            // straight to the add.
            if (wait && (::write(toParent[1], &byte, 1) != 1 || ::read(toChild[0], &byte, 1) != 1))
                ::_exit(2);
            if (opened != kSuccess || !library)
                ::_exit(2);
            const ErrorCode added = utils->AddPageItems(frame, library, PMString(name.c_str()));
            // The reason is read after the add and before the close, while the library is still
            // open.
            const ErrorCode reason = library->GetReadOnlyReason();
            if (manager->CloseLibrary(library) != kSuccess)
                ::_exit(2);
            // _exit ends the child without running exit handlers or static destructors of the
            // copied process.
            if (added == kSuccess && reason == kSuccess)
                ::_exit(0);
            ::_exit(added == kLibraryReadOnlyError && reason == kLibraryInUseError ? 1 : 2);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        // The parent keeps only these two ends; the child's ends were closed in the parent so that
        // end-of-file can be seen.
        w.ready = toParent[0];
        w.go = toChild[1];
        return w;
    }

    bool WaitReady() const
    {
        char byte = 0;
        // When the child exits without writing, read returns 0 at end of file, so this gives false
        // instead of blocking.
        return ::read(ready, &byte, 1) == 1;
    }
    void Go() const
    {
        const char byte = 1;
        // One byte starts the child's add.
        EXPECT_EQ(::write(go, &byte, 1), 1);
    }
    /// The child's exit status (-1 when it did not exit).
    int Finish()
    {
        ::close(ready);
        ::close(go);
        // Closing go first means a child still blocked on its read sees end of file and exits with
        // status 2 instead of hanging; a child killed by a signal gives -1.
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

TEST_F(LibraryWritersTest, TwoProcessesAddingToOneLibraryLoseNoItemTheyWereToldWasAdded)
{
    // One frame serves every child, each of which works on its own copy of it.
    const UIDList frame = Frame();
    // Both open before either adds; then free-running, in whatever order the processes meet.
    for (const bool wait : {true, false}) {
        int added = 0, refused = 0;
        std::set<std::string> reported;
        // Fifteen rounds in each mode, so the two writers meet in more than one order.
        for (int round = 0; round < 15; ++round) {
            SCOPED_TRACE(std::string(wait ? "both open first, round " : "free-running, round ") +
                         std::to_string(round));
            const std::string a = (wait ? "w" : "f") + std::to_string(round) + "a";
            // Names such as "w3b" carry the mode's letter first, so the check at the end can pick
            // out this mode's items.
            const std::string b = (wait ? "w" : "f") + std::to_string(round) + "b";
            Writer first = Writer::Start(manager, utils, path, frame, a, wait);
            Writer second = Writer::Start(manager, utils, path, frame, b, wait);
            ASSERT_GT(first.pid, 0);
            ASSERT_GT(second.pid, 0);
            if (wait) {
                ASSERT_TRUE(first.WaitReady());
                ASSERT_TRUE(second.WaitReady());
                first.Go();
                second.Go();
            }
            const int statusA = first.Finish(), statusB = second.Finish();
            // Status 2 or -1 means the writer failed some other way, and the test stops.
            ASSERT_TRUE(statusA == 0 || statusA == 1) << statusA;
            ASSERT_TRUE(statusB == 0 || statusB == 1) << statusB;
            if (statusA == 0)
                reported.insert(a);
            if (statusB == 0)
                reported.insert(b);
            // Each comparison adds 1 when true, so a round adds 0, 1 or 2 to each count.
            added += (statusA == 0) + (statusB == 0);
            refused += (statusA == 1) + (statusB == 1);
            if (wait) {
                // With both open before either adds, one writer gets status 0 and the other 1, so
                // the sum is 1.
                EXPECT_EQ(statusA + statusB, 1) << "one writer, and one reader that says so";
            }
        }
        // The file keeps the items of earlier rounds and of the first mode, so only names starting
        // with this mode's letter are compared.
        const std::set<std::string> inFile = NamesInFile();
        std::set<std::string> ofThisRun;
        for (const std::string& name : inFile)
            if (name[0] == (wait ? 'w' : 'f'))
                ofThisRun.insert(name);
        // Every add reported done is in the file, and no refused add is.
        EXPECT_EQ(ofThisRun, reported) << added << " added, " << refused << " refused";
    }
}

TEST_F(LibraryWritersTest, AFileAnotherProcessWritesIsNotReplacedByCreatingALibrary)
{
    Writer holder = Writer::Start(manager, utils, path, Frame(), "held", true);
    ASSERT_GT(holder.pid, 0);
    ASSERT_TRUE(holder.WaitReady());
    // While the child holds the file for writing, creating a library at that path is refused
    // rather than replacing the file.
    EXPECT_EQ(manager->CreateLibrary(IDFile(path)), ErrorCode(kLibraryInUseError));
    InterfacePtr<ILibrary> reader = Open(path);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->IsReadOnly());
    EXPECT_EQ(reader->GetReadOnlyReason(), ErrorCode(kLibraryInUseError));
    EXPECT_EQ(manager->CloseLibrary(reader), kSuccess);
    holder.Go();
    // Once go arrives the holder adds "held", saves and exits with 0.
    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_EQ(NamesInFile(), (std::set<std::string>{"held"}));
    // Once the writer has gone, the file opens for writing again.
    InterfacePtr<ILibrary> writer = Open(path);
    // kSuccess as the read-only reason means this open got write access.
    EXPECT_EQ(writer->GetReadOnlyReason(), kSuccess);
    EXPECT_EQ(manager->CloseLibrary(writer), kSuccess);
}

TEST_F(LibraryWritersTest, AFileReplacedByAWriterThatTakesNoLockIsNotSavedOver)
{
    InterfacePtr<ILibrary> library = Open(path);
    ASSERT_EQ(utils->AddPageItems(Frame(), library, PMString("Mine")), kSuccess);
    // Another program puts a file of its own in place, without the lock.
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(IDFile(temp.File("theirs.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> theirs(made);
    ASSERT_EQ(utils->AddPageItems(Frame(), theirs, PMString("Theirs")), kSuccess);
    ASSERT_EQ(manager->CloseLibrary(theirs), kSuccess);
    // The rename puts another library's file in place without taking the lock held by the open
    // library.
    ASSERT_EQ(::rename(temp.File("theirs.pglb").c_str(), path.c_str()), 0);
    const std::string replaced = testkit::FileBytes(path);

    // The add is refused because the file on disk is no longer the one the library read.
    EXPECT_EQ(utils->AddPageItems(Frame(), library, PMString("Later")), ErrorCode(kLibraryFileChangedError));
    // The refused add leaves no "Later" item in the open library.
    EXPECT_EQ(Names(library), (std::set<std::string>{"Mine"}));
    EXPECT_EQ(manager->SaveLibrary(library), ErrorCode(kLibraryFileChangedError));
    EXPECT_TRUE(testkit::FileBytes(path) == replaced);
    // Closing keeps it open with what it holds; marked read-only, it closes without saving.
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IPMUnknown> item(items->QueryItem(items->GetNthItemID(0)));
    InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
    // The rename leaves the library with an unsaved change, so the close below has to try a save.
    name->SetName(PMString("Renamed"));
    // The close fails and the library stays open, as CountLibraries shows.
    EXPECT_EQ(manager->CloseLibrary(library), ErrorCode(kLibraryFileChangedError));
    EXPECT_EQ(manager->CountLibraries(), 1);
    // Read-only, the library closes without saving, so the other program's file stays in place.
    library->SetReadOnly(kTrue);
    EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
    EXPECT_EQ(NamesInFile(), (std::set<std::string>{"Theirs"}));
}

TEST_F(LibraryWritersTest, LibraryCommandsThatSaveAtOnceAreRefusedInsideADocumentsStep)
{
    const std::string otherPath = temp.File("other.pglb");
    {
        InterfacePtr<ILibrary> library = Open(path);
        ASSERT_EQ(utils->AddPageItems(Frame(), library, PMString("Kept")), kSuccess);
        EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
        // Made without an out pointer, the library is left open, so it is looked up by file to be
        // closed.
        ASSERT_EQ(manager->CreateLibrary(IDFile(otherPath)), kSuccess);
        InterfacePtr<ILibrary> other(manager->QueryLibraryByFile(IDFile(otherPath)));
        EXPECT_EQ(manager->CloseLibrary(other), kSuccess);
    }
    typedef std::set<std::string> Names_;
    struct Case
    {
        const char* what;
        std::function<ErrorCode(ILibrary* library, ILibrary* other, LibraryAssetID kept)> run;
        // The names each library would hold if the command had gone through.
        Names_ libraryIfDone, otherIfDone;
    };
    const Case cases[] = {
        {"add", [&](ILibrary* library, ILibrary*, LibraryAssetID) {
             return utils->AddPageItems(Frame(), library, PMString("Inside"));
         }, {"Kept", "Inside"}, {}},
        {"remove", [&](ILibrary* library, ILibrary*, LibraryAssetID kept) {
             return utils->RemoveItems(K2Vector<LibraryAssetID>{kept}, library);
         }, {}, {}},
        {"transfer", [&](ILibrary* library, ILibrary* other, LibraryAssetID kept) {
             return utils->TransferItems(K2Vector<LibraryAssetID>{kept}, library, other);
         }, {"Kept"}, {"Kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterfacePtr<ILibrary> library = Open(path), other = Open(otherPath);
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        ASSERT_EQ(items->CountItems(), 1);
        // An empty history makes the Undo below undo only this case's sequence.
        CmdUtils::ClearHistory(db);
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(20, 20, 30, 30));
        const ErrorCode inside = c.run(library, other, items->GetNthItemID(0));
        // The document's step still ends with kSuccess, even though the library command inside it
        // was refused.
        EXPECT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
        EXPECT_EQ(inside, ErrorCode(kLibraryInCommandError));
        // A change the command reported done stays done when the document's step is undone.
        const Names_ library_ = inside == kSuccess ? c.libraryIfDone : Names_{"Kept"};
        const Names_ other_ = inside == kSuccess ? c.otherIfDone : Names_{};
        // Undoing the document's step removes its frame and leaves the libraries untouched.
        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
        EXPECT_EQ(Names(library), library_);
        EXPECT_EQ(Names(other), other_);
        EXPECT_EQ(manager->CloseLibrary(other), kSuccess);
        EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
        // The file on disk matches what the open library showed.
        EXPECT_EQ(NamesInFile(), library_);
        // The next case starts from the one item again.
        if (library_ != Names_{"Kept"}) {
            // A library changed by the case is made anew at the same path and given one "Kept"
            // item.
            ASSERT_EQ(manager->CreateLibrary(IDFile(path), nullptr), kSuccess);
            InterfacePtr<ILibrary> again(manager->QueryLibraryByFile(IDFile(path)));
            ASSERT_EQ(utils->AddPageItems(Frame(), again, PMString("Kept")), kSuccess);
            EXPECT_EQ(manager->CloseLibrary(again), kSuccess);
        }
    }
    // At top level they go on as before.
    InterfacePtr<ILibrary> library = Open(path);
    EXPECT_EQ(utils->AddPageItems(Frame(), library, PMString("Outside")), kSuccess);
    EXPECT_EQ(manager->CloseLibrary(library), kSuccess);
    // Outside a command sequence the add is saved, and the file holds the earlier item and the new
    // one.
    EXPECT_EQ(NamesInFile(), (Names_{"Kept", "Outside"}));
}

} // namespace
