// Saving libraries: a library command whose save fails is rolled back, a library that cannot be saved at
// close stays open with its changes, and a stopping host names what it could not save.
#include "DocumentUtils.h"
#include "Host.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"

#include "FileFaultInjector.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Step = AtomicFileWriter::Step;

using testkit::FileBytes;

// Gives the stored metadata value as a UTF-8 std::string, so MarkOf can be compared with string
// literals.
std::string Utf8(const PMString& s)
{
    return s.AsWide().GetUTF8String();
}

/// A document with a frame, and libraries made in a temporary folder.
class LibrarySavesTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order of declaration, so the temporary folder, declared
    // first, goes after the host and the interface pointers.
    testkit::TempFolder temp{"library-saves"};
    testkit::ScopedHost host;
    InterfacePtr<ILibraryManager> manager{LibraryUtils::QueryLibraryManager()};
    InterfacePtr<ILibraryCmdUtils> utils{LibraryUtils::QueryLibraryCmdUtils()};
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Layout"))};
    // Needs doc, which is declared and so initialized before it.
    UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));

    // The destructor body runs before any member is destroyed, so the document is closed while the
    // host is still running.
    ~LibrarySavesTest() override { DocumentUtils::CloseDocument(doc); }

    /// A new library with one item.
    InterfacePtr<ILibrary> Make(const std::string& name, LibraryAssetID* id)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; a failed create still returns, holding no library.
        ILibrary* made = nullptr;
        EXPECT_EQ(manager->CreateLibrary(IDFile(temp.File(name)), &made), kSuccess);
        InterfacePtr<ILibrary> library(made);
        // The library's one item, named "Card", comes from a new frame, and *id receives its ID.
        EXPECT_EQ(utils->AddPageItems(UIDList(Frame()), library, PMString("Card"), id), kSuccess);
        return library;
    }

    UIDRef Frame() { return PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(0, 0, 10, 10)); }

    static int32 Count(ILibrary* library)
    {
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        // -1 when the library has no item list, which tells that case apart from an empty
        // library's 0.
        return items ? items->CountItems() : -1;
    }

    // This change is not saved by any library command, so the library stays modified until it is
    // closed, as the close test relies on.
    static void Mark(ILibrary* library, const char* value)
    {
        InterfacePtr<ILibraryMetaData> data(library, PMIID(IID_ILIBRARYMETADATA));
        data->SetValue(PMString("Mark"), PMString(value));
    }

    static std::string MarkOf(ILibrary* library)
    {
        InterfacePtr<ILibraryMetaData> data(library, PMIID(IID_ILIBRARYMETADATA));
        PMString value, type;
        return data && data->GetValue(PMString("Mark"), value, type) ? Utf8(value) : "<none>";
    }
};

TEST_F(LibrarySavesTest, ACommandWhoseSaveFailsIsRolledBackAndTheFileKept)
{
    LibraryAssetID first = kInvalidLibraryAssetID, second = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = Make("Source.pglb", &first);
    InterfacePtr<ILibrary> target = Make("Target.pglb", &second);
    // One frame serves the failing "add" case and the successful add after the loop.
    const UIDRef frame = Frame();
    struct Case
    {
        const char* name;
        std::function<ErrorCode(K2Vector<LibraryAssetID>*)> run;
        // The library whose file, objects and item count the checks watch; for "transfer" this is
        // the target, not the source.
        ILibrary* changed;
    };
    const Case cases[] = {
        {"add", [&](K2Vector<LibraryAssetID>* ids) {
             LibraryAssetID id = kInvalidLibraryAssetID;
             const ErrorCode result = utils->AddPageItems(UIDList(frame), library, PMString("New"), &id);
             // The ID is pushed even when the add fails, so the loop can check that a failed add
             // hands back no valid ID.
             ids->push_back(id);
             return result;
         }, library.get()},
        {"remove", [&](K2Vector<LibraryAssetID>*) { return utils->RemoveItems({first}, library); }, library.get()},
        {"transfer", [&](K2Vector<LibraryAssetID>* ids) {
             // The same item is passed twice, so the failing transfer has more than one item to
             // write.
             return utils->TransferItems({first, first}, library, target, ids);
         }, target.get()},
    };
    for (const Case& c : cases) {
        IDataBase* db = ::GetDataBase(c.changed);
        // The file's bytes, its objects, its item count and the returned IDs are all recorded
        // first and checked after the failure.
        const std::string file = c.changed->GetSysFile().GetPath(), previous = FileBytes(file);
        const std::vector<UID> uids = db->GetUIDs();
        const int32 count = Count(c.changed);
        K2Vector<LibraryAssetID> ids;
        {
            // Every write fails with ENOSPC while this object is in scope; leaving the block lets
            // writes through again.
            testkit::FileFaultInjector fault(Step::kWrite, ENOSPC);
            EXPECT_EQ(c.run(&ids), kFailure) << c.name;
            EXPECT_TRUE(fault.Fired()) << c.name;
        }
        EXPECT_TRUE(FileBytes(file) == previous) << c.name << ": the file changed";
        EXPECT_FALSE(db->IsModified()) << c.name << ": the rolled-back command left the library marked changed";
        EXPECT_EQ(Count(c.changed), count) << c.name;
        EXPECT_EQ(db->GetUIDs(), uids) << c.name << ": objects of the failed command stayed";
        for (LibraryAssetID id : ids)
            EXPECT_EQ(id, kInvalidLibraryAssetID) << c.name;
        InterfacePtr<ILibraryItems> items(c.changed, PMIID(IID_ILIBRARYITEMS));
        // The item that was there before the command, "first" in the source or "second" in the
        // target, still resolves to a valid UID.
        EXPECT_TRUE(items->GetItemUID(c.changed == library.get() ? first : second).IsValid()) << c.name;
    }
    // The same commands go through once the disk takes them, and their results are in the files.
    LibraryAssetID added = kInvalidLibraryAssetID;
    ASSERT_EQ(utils->AddPageItems(UIDList(frame), library, PMString("New"), &added), kSuccess);
    K2Vector<LibraryAssetID> moved;
    ASSERT_EQ(utils->TransferItems({first, added}, library, target, &moved), kSuccess);
    // Source then holds 1 + 1 = 2 items; both go to Target, which grows from 1 to 3, and the
    // source keeps its copies.
    EXPECT_EQ(moved.size(), 2u);
    ASSERT_EQ(utils->RemoveItems({first}, library), kSuccess);
    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    ASSERT_EQ(manager->CloseLibrary(target), kSuccess);
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(IDFile(temp.File("Source.pglb")), &opened), kSuccess);
    InterfacePtr<ILibrary> source(opened);
    // Removing "first" leaves the source with only "New": 2 - 1 = 1.
    EXPECT_EQ(Count(source), 1);
    ASSERT_EQ(manager->OpenLibrary(IDFile(temp.File("Target.pglb")), &opened), kSuccess);
    InterfacePtr<ILibrary> again(opened);
    EXPECT_EQ(Count(again), 3);
}

TEST_F(LibrarySavesTest, ALibraryThatCannotBeSavedAtCloseStaysOpenWithItsChanges)
{
    LibraryAssetID id = kInvalidLibraryAssetID;
    InterfacePtr<ILibrary> library = Make("Kept.pglb", &id);
    const std::string file = library->GetSysFile().GetPath(), previous = FileBytes(file);
    Mark(library, "changed");
    {
        // Only the rename step that would put the new file in place fails, so the library's
        // earlier file stays as it was.
        testkit::FileFaultInjector fault(Step::kRename, EIO);
        EXPECT_EQ(manager->CloseLibrary(library), kFailure);
    }
    EXPECT_TRUE(FileBytes(file) == previous);
    EXPECT_EQ(manager->CountLibraries(), 1);
    InterfacePtr<ILibrary> open(manager->QueryLibraryByFile(IDFile(file)));
    EXPECT_EQ(open.get(), library.get());
    EXPECT_EQ(MarkOf(library), "changed");
    // The change is still unsaved, which is what lets the second close save it.
    EXPECT_TRUE(::GetDataBase(library)->IsModified());

    ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
    EXPECT_EQ(manager->CountLibraries(), 0);
    ILibrary* opened = nullptr;
    ASSERT_EQ(manager->OpenLibrary(IDFile(file), &opened), kSuccess);
    InterfacePtr<ILibrary> again(opened);
    EXPECT_EQ(MarkOf(again), "changed");
}

// A plain test rather than the fixture, because it starts and stops the host itself and needs no
// host running beforehand.
TEST(LibrarySavesAtStop, TheStoppingHostNamesEveryLibraryItCouldNotSave)
{
    const testkit::TempFolder temp("library-saves");
    ASSERT_FALSE(Host::IsRunning());
    Host::Start();
    std::vector<std::string> files, previous;
    {
        // The inner scope releases the manager and the libraries before Host::Stop.
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        for (const char* name : {"One.pglb", "Two.pglb", "Unchanged.pglb"}) {
            ILibrary* made = nullptr;
            ASSERT_EQ(manager->CreateLibrary(IDFile(temp.File(name)), &made), kSuccess);
            InterfacePtr<ILibrary> library(made);
            // "Unchanged.pglb" gets no metadata, so it has nothing to save and is the one library
            // missing from the report.
            if (std::string(name) != "Unchanged.pglb") {
                InterfacePtr<ILibraryMetaData> data(library, PMIID(IID_ILIBRARYMETADATA));
                data->SetValue(PMString("Mark"), PMString(name));
            }
            files.push_back(library->GetSysFile().GetPath());
            previous.push_back(FileBytes(files.back()));
        }
    }
    std::vector<std::string> notSaved;
    {
        // Every write fails with ENOSPC while Stop tries to save the open libraries.
        testkit::FileFaultInjector full(Step::kWrite, ENOSPC, 0);
        notSaved = Host::Stop();
    }
    ASSERT_EQ(notSaved.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The reports follow the order in which the libraries were made, and each names its file
        // and gives the system's text for ENOSPC.
        EXPECT_NE(notSaved[i].find("library " + files[i] + ": "), std::string::npos) << notSaved[i];
        EXPECT_NE(notSaved[i].find("No space left on device"), std::string::npos) << notSaved[i];
    }
    // All three files are byte for byte as they were before Stop, including the unchanged one.
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(FileBytes(files[i]) == previous[i]) << files[i];
    EXPECT_TRUE(Host::Stop().empty()) << "a stopped host has nothing to report";
}

} // namespace
