/*
 * Tests the package data a library item carries through two interfaces: ILibraryExtension holds
 * entries, an old-form shortcut key with modifiers and a time stamp, and ILibraryExtensionExt
 * holds a host key and an upgrade flag. ILibraryExtensionUtils::SetPackageData writes both as one
 * undoable step of the library's database, and GetShortcutKey converts an item still in the old
 * form on first read. The fixture loads the plug-in into a scoped host, builds a two-item library
 * and fixes the host clock at kStamp. DataBaseFile edits the closed library's file so old,
 * versioned or damaged records can be planted before reopening.
 */
#include "AttributeCodeNames.h"
#include "BossObject.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "Host.h"
#include "IAttributeDataList.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionExt.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include "FaultInjector.h"
#include "FileFaultInjector.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace Code = AttributeCodes;

namespace {

// Entry lists in the form SetPackageData takes and GetEntries returns.
typedef K2Vector<AttributeDataEntry> Entries;

// The time the host clock is fixed at in SetUp; a SetPackageData given a null time stores this
// value, as the Expect calls throughout show.
const uint64 kStamp = 132000000000000000ull;

/// The objects of a saved database file, edited record by record (the file form the host writes: magic,
/// version, root, next UID, count, then per object its UID, class and implementation records).
class DataBaseFile
{
public:
    // Parses the whole file up front: 16 header bytes kept verbatim, an int32 object count, then
    // per object its UID, class, record count and each record as implementation id, int32 length
    // and bytes. Records are keyed by implementation id, so tests replace or remove one without
    // touching the rest.
    explicit DataBaseFile(const std::string& path) : fPath(path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        // Save writes these 16 bytes back unchanged.
        fHeader = bytes.substr(0, 16);
        at = 16;
        // Read yields zero for any field past the end of the bytes, so a short file reads as fewer
        // objects or empty records instead of stopping.
        const int32 count = Read<int32>(bytes, at);
        for (int32 i = 0; i < count; ++i) {
            Object o;
            o.uid = Read<uint32>(bytes, at);
            o.cls = Read<uint32>(bytes, at);
            const int32 n = Read<int32>(bytes, at);
            for (int32 k = 0; k < n; ++k) {
                const uint32 impl = Read<uint32>(bytes, at);
                const int32 len = Read<int32>(bytes, at);
                // substr stops at the end of the bytes, so a length running past the end keeps
                // only what is there.
                o.records[impl] = bytes.substr(at, static_cast<size_t>(len));
                at += static_cast<size_t>(len);
            }
            fObjects.push_back(o);
        }
    }

    /// The record of an implementation of an object ("" when it has none).
    std::string Get(UID uid, uint32 impl) const
    {
        // Only the first object with that UID is consulted, and an empty record cannot be told
        // from a missing one.
        for (const Object& o : fObjects)
            if (o.uid == uid.Get() && o.records.count(impl))
                return o.records.at(impl);
        return std::string();
    }
    // Replaces or adds the record on every object with that UID; a UID not in the file changes
    // nothing.
    void Set(UID uid, uint32 impl, const std::string& record)
    {
        for (Object& o : fObjects)
            if (o.uid == uid.Get())
                o.records[impl] = record;
    }
    // Removes the implementation's record, so the object is saved as if it never had that
    // implementation.
    void Drop(UID uid, uint32 impl)
    {
        for (Object& o : fObjects)
            if (o.uid == uid.Get())
                o.records.erase(impl);
    }
    // Rewrites the file in the layout the constructor reads. Records come out in ascending
    // implementation id because of std::map, which may differ from their order in the file.
    void Save() const
    {
        std::string out = fHeader;
        Put(out, static_cast<int32>(fObjects.size()));
        for (const Object& o : fObjects) {
            Put(out, o.uid);
            Put(out, o.cls);
            Put(out, static_cast<int32>(o.records.size()));
            for (const auto& r : o.records) {
                Put(out, r.first);
                Put(out, static_cast<int32>(r.second.size()));
                out += r.second;
            }
        }
        // The temporary stream truncates, writes and closes at the end of this statement, so the
        // file is complete before the next Open.
        std::ofstream(fPath, std::ios::binary | std::ios::trunc) << out;
    }

    // Appends the bytes of v in this machine's order; public so PackageRecord and tests can build
    // records in the file's layout.
    template <class T>
    static void Put(std::string& out, T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T)); // the host's streams are little-endian, as this machine is
        out.append(b, sizeof(T));
    }

private:
    struct Object
    {
        uint32 uid = 0, cls = 0;
        std::map<uint32, std::string> records;
    };
    // Reads a T at at and advances at by sizeof(T) even when the bytes run short, so later reads
    // also fall past the end and return zero.
    template <class T>
    static T Read(const std::string& bytes, size_t& at)
    {
        T v{};
        if (at + sizeof(T) <= bytes.size())
            std::memcpy(&v, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return v;
    }

    std::string fPath;
    std::string fHeader;
    std::vector<Object> fObjects;
};

/// A package record in the stream form of the package data.
std::string PackageRecord(int32 count, const Entries& entries, int16 key, int16 modifiers, uint64 stamp)
{
    // Layout: int32 count, then per entry its code and enabled value, then int16 key, int16
    // modifiers and uint64 stamp. count is written as given, not taken from entries, so tests can
    // make it disagree with the entries that follow.
    std::string r;
    DataBaseFile::Put(r, count);
    for (const AttributeDataEntry& e : entries) {
        DataBaseFile::Put(r, e.code);
        DataBaseFile::Put(r, e.enabled);
    }
    DataBaseFile::Put(r, key);
    DataBaseFile::Put(r, modifiers);
    DataBaseFile::Put(r, stamp);
    return r;
}

/// Starts the host, loads GildensUI through the host's loader and makes a library with two items (copies
/// of a text frame), "Pkg" and "Other", in a temporary folder.
class LibraryExtensionTest : public ::testing::Test
{
protected:
    // Declared first so it is built before and destroyed after every interface member.
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"gildensui"};
    // Must follow temp, since members initialise in declaration order and this reads temp.Path().
    const std::string folder = temp.Path();
    InterfacePtr<ILibraryManager> manager;
    InterfacePtr<ILibraryExtensionUtils> utils;
    InterfacePtr<ILibrary> library;
    LibraryAssetID item = kInvalidLibraryAssetID;
    LibraryAssetID other = kInvalidLibraryAssetID;

    // The plug-in must load before LibraryUtils and UtilsBoss are queried. Both items are copies
    // of the same text frame, so they differ only in name and id; the document is closed once they
    // are in the library.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(GILDENSUI_MODULE, error)) << error;
        manager.reset(LibraryUtils::QueryLibraryManager());
        utils.reset(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        ASSERT_TRUE(manager && utils);
        InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
        ILibrary* made = nullptr;
        ASSERT_EQ(manager->CreateLibrary(File(), &made), kSuccess);
        library.reset(made);
        InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
        const UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));
        const UIDRef frame =
            PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 50), WideString("Title"), 1, 0);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("Pkg"), &item), kSuccess);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("Other"), &other), kSuccess);
        DocumentUtils::CloseDocument(doc);
        // Fixed last, so everything stamped later in a test gets kStamp unless a time is passed
        // explicitly.
        HostClock::Fix(IDTime(kStamp));
    }
    // Releases the clock, then drops the interfaces in reverse of their acquisition while the host
    // still runs.
    void TearDown() override
    {
        HostClock::Release();
        library.reset();
        utils.reset();
        manager.reset();
    }

    IDFile File() const { return IDFile(folder + "/Packages.pglb"); }
    IDataBase* LibraryDB() const { return ::GetDataBase(library); }

    // Resolves an asset id to the item's UID in the library database; without an ILibraryItems on
    // library the ref carries kInvalidUID.
    UIDRef Ref(LibraryAssetID id) const
    {
        InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
        return UIDRef(LibraryDB(), items ? items->GetItemUID(id) : kInvalidUID);
    }
    InterfacePtr<ILibraryExtension> Data(LibraryAssetID id) const
    {
        return InterfacePtr<ILibraryExtension>(Ref(id), PMIID(IID_ILIBRARYEXTENSION));
    }
    InterfacePtr<ILibraryExtensionExt> DataExt(LibraryAssetID id) const
    {
        return InterfacePtr<ILibraryExtensionExt>(Ref(id), PMIID(IID_ILIBRARYEXTENSIONEXT));
    }

    void Close()
    {
        ASSERT_EQ(manager->CloseLibrary(library), kSuccess);
        library.reset();
    }
    void Open()
    {
        ILibrary* opened = nullptr;
        ASSERT_EQ(manager->OpenLibrary(File(), &opened), kSuccess);
        library.reset(opened);
    }
    void Reopen()
    {
        Close();
        Open();
    }

    /// The package data of an item as one line: entries, old key and modifiers, time, host key, flag.
    std::string Describe(LibraryAssetID id) const
    {
        // An item lacking either interface describes as "<no package data>", which no Expect
        // string matches.
        InterfacePtr<ILibraryExtension> data = Data(id);
        InterfacePtr<ILibraryExtensionExt> ext = DataExt(id);
        if (!data || !ext)
            return "<no package data>";
        std::string out;
        for (const AttributeDataEntry& e : data->GetEntries())
            out += std::to_string(e.code) + "," + std::to_string(e.enabled) + ";";
        // Starts at -1 so a GetShortcut that leaves the out parameter unwritten shows as mod=-1.
        int16 modifiers = -1;
        const int16 key = data->GetShortcut(&modifiers);
        char buf[96];
        // %#x prints 0 as plain 0 and other values with a 0x prefix, so Expect uses the same
        // format string for the two to compare equal.
        std::snprintf(buf, sizeof buf, " key=%#x mod=%d time=%llu host=%#x upgrade=%d", key, modifiers,
                      static_cast<unsigned long long>(data->GetTimeStamp().GetTime()),
                      static_cast<uint32>(ext->GetKey()), ext->NeedsKeyUpgrade() ? 1 : 0);
        return out + buf;
    }
};

// entries is given already in Describe's "code,enabled;" form, for example "71,1;303,1;9,0;".
std::string Expect(const std::string& entries, int key, int mod, uint64 time, uint32 host, int upgrade)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, " key=%#x mod=%d time=%llu host=%#x upgrade=%d", key, mod,
                  static_cast<unsigned long long>(time), host, upgrade);
    return entries + buf;
}

// A fresh item already has both interfaces with everything zero and the upgrade flag set; the
// command boss exposes both interfaces as well.
TEST_F(LibraryExtensionTest, ItemsCarryPackageDataFromTheStartAndTheCommandBossCarriesItToo)
{
    EXPECT_EQ(Describe(item), Expect("", 0, 0, 0, 0, 1));
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kLibExtensionDataCmdBoss)));
    ASSERT_TRUE(cmd);
    EXPECT_TRUE(InterfacePtr<ILibraryExtension>(cmd.get(), PMIID(IID_ILIBRARYEXTENSION)));
    EXPECT_TRUE(InterfacePtr<ILibraryExtensionExt>(cmd.get(), PMIID(IID_ILIBRARYEXTENSIONEXT)));
}

// The expected string spells kParagraphStyles, kMatchWidth and kObjectStyle as 71, 303 and 0. Host
// key 0xC0000035 is stored with old key 0x65, the stamp comes from the fixed clock and the flag is
// cleared; all of it must survive a close and reopen.
TEST_F(LibraryExtensionTest, PackageDataComesBackAfterClosingAndReopeningTheLibrary)
{
    // The third entry puts kObjectStyle in the enabled field, so it stores as 9,0 and is left out
    // of GetEnabledCodes.
    const Entries entries{{Code::kParagraphStyles, 1}, {Code::kMatchWidth, 1}, {9, Code::kObjectStyle}};
    ASSERT_EQ(utils->SetPackageData(Ref(item), entries, kTrue, 0xC0000035, 4, nullptr), kSuccess);
    const std::string stored = Expect("71,1;303,1;9,0;", 0x65, 4, kStamp, 0xC0000035, 0);
    EXPECT_EQ(Describe(item), stored);
    EXPECT_EQ(Describe(other), Expect("", 0, 0, 0, 0, 1));

    Reopen();
    EXPECT_EQ(Describe(item), stored);
    InterfacePtr<ILibraryExtension> data = Data(item);
    EXPECT_EQ(data->GetEnabledCodes(), (K2Vector<int32>{Code::kParagraphStyles, Code::kMatchWidth}));
    int16 modifiers = 0;
    EXPECT_EQ(static_cast<uint32>(utils->GetShortcutKey(Ref(item), &modifiers)), 0xC0000035u);
    EXPECT_EQ(modifiers, 4);
    EXPECT_EQ(utils->GetShortcutVirtualKey(Ref(item), nullptr), VirtualKey(0xC0000035u));
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB())) << "reading a converted shortcut writes nothing";
}

// A close whose write fails returns kFailure and leaves the file byte for byte as before, while
// the library stays open with its data and undo history; the next successful close saves it.
TEST_F(LibraryExtensionTest, PackageDataThatCannotBeSavedAtCloseStaysInTheOpenLibrary)
{
    std::ifstream in(File().GetPath(), std::ios::binary);
    const std::string previous((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{Code::kParagraphStyles, 1}}, kTrue, 0xC0000035, 4, nullptr),
              kSuccess);
    const std::string stored = Expect("71,1;", 0x65, 4, kStamp, 0xC0000035, 0);
    {
        testkit::FileFaultInjector full(AtomicFileWriter::Step::kWrite, ENOSPC);
        EXPECT_EQ(manager->CloseLibrary(library), kFailure);
    }
    std::ifstream again(File().GetPath(), std::ios::binary);
    // Compared with == so a mismatch does not print both files' bytes.
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()) == previous);
    EXPECT_EQ(manager->CountLibraries(), 1);
    EXPECT_EQ(Describe(item), stored);
    EXPECT_TRUE(CmdUtils::CanUndo(LibraryDB())) << "the library keeps its history too";

    Reopen();
    EXPECT_EQ(Describe(item), stored);
}

TEST_F(LibraryExtensionTest, EachChangeIsOneStepOfTheLibrarysOwnHistory)
{
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Other document")));
    // An explicit time overrides the fixed clock, so the second step stores kStamp + 500.
    const GlobalTime later(kStamp + 500);
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{1, 1}}, kTrue, 0xC0000031, 0, nullptr), kSuccess);
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{2, 1}, {3, 0}}, kTrue, 0xC0000039, 2, &later), kSuccess);
    const std::string first = Expect("1,1;", 0x61, 0, kStamp, 0xC0000031, 0);
    const std::string second = Expect("2,1;3,0;", 0x69, 2, kStamp + 500, 0xC0000039, 0);
    const std::string fresh = Expect("", 0, 0, 0, 0, 1);
    // Each SetPackageData is one step of the library database named "Set Library Extension Data";
    // the open document gets none.
    EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 2);
    EXPECT_EQ(CmdUtils::GetUndoName(LibraryDB()).AsWide().GetUTF8String(), "Set Library Extension Data");
    EXPECT_FALSE(CmdUtils::CanUndo(::GetDataBase(doc)));

    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), first);
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), fresh);
    ASSERT_EQ(CmdUtils::Redo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), first);
    ASSERT_EQ(CmdUtils::Redo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), second);
    // Leaves the first step in effect; Reopen saves that state and drops the history.
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);

    // What the library holds when it closes is what is saved: the undone step is gone.
    // The item is first read inside the command: undo still finds what the file held.
    Reopen();
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));
    // The only step after Reopen; undoing it must bring back exactly first.
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{4, 1}}, kFalse, 0, 0, nullptr), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), first);
    DocumentUtils::CloseDocument(doc);
}

// Renaming through UpdateItem writes at once and leaves no step, so undo and redo of the package
// step change only the package data while each rename stays.
TEST_F(LibraryExtensionTest, APackageStepIsUndoneAndRedoneAfterItsItemIsRenamedAndTheNameStays)
{
    const auto rename = [this](const char* name) {
        InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
        InterfacePtr<IPMUnknown> asset(items->QueryItem(item));
        InterfacePtr<ILibraryItemName>(asset, PMIID(IID_ILIBRARYITEMNAME))->SetName(PMString(name));
        return items->UpdateItem(asset, kTrue, 0); // saves at once, no step
    };
    const auto name = [this] {
        InterfacePtr<ILibraryItemName> itemName(Ref(item), PMIID(IID_ILIBRARYITEMNAME));
        return itemName->GetName().AsWide().GetUTF8String();
    };
    // Captured before any change so the undo can be compared with the item's untouched state.
    const std::string fresh = Describe(item);
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{1, 1}}, kTrue, 0xC0000031, 0, nullptr), kSuccess);
    const std::string set = Describe(item);
    ASSERT_EQ(rename("Renamed"), kSuccess);
    ASSERT_TRUE(CmdUtils::CanUndo(LibraryDB()));
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), fresh);
    EXPECT_EQ(name(), "Renamed");
    ASSERT_EQ(rename("Again"), kSuccess);
    ASSERT_EQ(CmdUtils::Redo(LibraryDB()), kSuccess);
    EXPECT_EQ(Describe(item), set);
    EXPECT_EQ(name(), "Again");
    Reopen();
    EXPECT_EQ(Describe(item), set);
    EXPECT_EQ(name(), "Again");
}

TEST_F(LibraryExtensionTest, AChangeMadeInsideADocumentsStepIsAStepOfTheLibraryAlone)
{
    // Set inside a document's sequence, before or after a frame is made there; then set again at top level.
    for (const bool libraryFirst : {true, false}) {
        SCOPED_TRACE(libraryFirst ? "library first" : "document first");
        InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
        IDataBase* docDB = ::GetDataBase(doc);
        const UIDRef root = PageItemUtils::GetDocumentRoot(docDB);
        // Cleared each pass so the step counts below see only this pass's two library changes.
        CmdUtils::ClearHistory(LibraryDB());
        const std::string before = Describe(item);
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        UIDRef frame;
        if (!libraryFirst)
            frame = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(20, 20, 30, 30));
        // Called while the document's sequence is open; the step still goes to the library's own
        // history.
        ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{1, 1}}, kTrue, 0xC0000031, 0, nullptr), kSuccess);
        if (libraryFirst)
            frame = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(20, 20, 30, 30));
        ASSERT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
        ASSERT_TRUE(docDB->IsValidUID(frame.GetUID()));
        const std::string inside = Describe(item);
        ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{2, 1}}, kTrue, 0xC0000032, 0, nullptr), kSuccess);
        const std::string last = Describe(item);

        // Undoing the document takes the frame away and leaves the library's later change.
        EXPECT_EQ(CmdUtils::CountUndoSteps(docDB), 1);
        ASSERT_EQ(CmdUtils::Undo(docDB), kSuccess);
        EXPECT_FALSE(docDB->IsValidUID(frame.GetUID()));
        EXPECT_EQ(Describe(item), last);
        // The library's history holds its two changes, in order, and nothing of the document.
        EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 2);
        ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
        EXPECT_EQ(Describe(item), inside);
        ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
        EXPECT_EQ(Describe(item), before);
        EXPECT_FALSE(docDB->IsValidUID(frame.GetUID()));
        // Redoing the document brings the frame back and leaves the package data at before, so
        // neither history reaches into the other.
        ASSERT_EQ(CmdUtils::Redo(docDB), kSuccess);
        EXPECT_TRUE(docDB->IsValidUID(frame.GetUID()));
        EXPECT_EQ(Describe(item), before);
        DocumentUtils::CloseDocument(doc);
    }
}

// kFalse drops key, modifiers and time stamp even when a key is passed, and the entries are
// replaced whole; enabled value 2 is stored as given.
TEST_F(LibraryExtensionTest, StoringWithoutShortcutClearsShortcutAndTimeStamp)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{5, 1}}, kTrue, 0xC0000032, 1, nullptr), kSuccess);
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{6, 2}}, kFalse, 0xC0000037, 3, nullptr), kSuccess);
    EXPECT_EQ(Describe(item), Expect("6,2;", 0, 0, 0, 0, 0));
    EXPECT_EQ(utils->GetShortcutKey(Ref(item), nullptr), 0);
}

// Keys other than those shown converted elsewhere (0xC0000030 to 0xC0000039) are kept as host key
// with old key 0; 0xC000003A and 0xC000002F sit one past each end. After reopen the last one, -1,
// reads back as 0xFFFFFFFF.
TEST_F(LibraryExtensionTest, AShortcutOutsideTheKeypadKeepsItsHostKeyWithoutAnOldForm)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{5, 1}}, kTrue, 0xC0000035, 1, nullptr), kSuccess);
    for (int32 key : {0x41, int32(0xC000003A), int32(0xC000002F), -1}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{7, 1}}, kTrue, key, 2, nullptr), kSuccess);
        EXPECT_EQ(Describe(item), Expect("7,1;", 0, 2, kStamp, static_cast<uint32>(key), 0));
        EXPECT_EQ(utils->GetShortcutKey(Ref(item), nullptr), key);
    }
    Reopen();
    EXPECT_EQ(Describe(item), Expect("7,1;", 0, 2, kStamp, 0xFFFFFFFFu, 0));
}

// Neither a page item kept under a library item (its first hierarchy child) nor a null ref carries
// package data: reads give 0 and leave modifiers at 77, and SetPackageData reports kSuccess but
// stores nothing and records no step.
TEST_F(LibraryExtensionTest, AnItemWithoutPackageDataHasNoShortcutAndStoringOnItChangesNothing)
{
    InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
    InterfacePtr<IHierarchy> node(Ref(item), PMIID(IID_IHIERARCHY));
    const UIDRef pageItem(LibraryDB(), node->GetChildUID(0)); // a page item kept in the library
    for (const UIDRef& ref : {pageItem, UIDRef::gNull}) {
        int16 modifiers = 77;
        EXPECT_EQ(utils->GetShortcutKey(ref, &modifiers), 0);
        EXPECT_EQ(modifiers, 77);
        EXPECT_EQ(utils->GetShortcutVirtualKey(ref, &modifiers), VirtualKey(0));
        EXPECT_EQ(utils->SetPackageData(ref, Entries{{1, 1}}, kTrue, 0xC0000031, 0, nullptr), kSuccess);
    }
    EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));
    EXPECT_EQ(Describe(item), Expect("", 0, 0, 0, 0, 1));
}

// Each case plants an item with only the old record, whose host key reads 0 and flag 1. The first
// GetShortcutKey converts: Mac 0x5B becomes host key 0xC0000038 with old key 0x68, Windows 0x63
// stays and gets 0xC0000033, and keys mapping to nothing get host key 0 and old key 0. The
// conversion is one step and is saved; a second read adds none.
TEST_F(LibraryExtensionTest, TheOldKeypadFormIsConvertedOnceAndWrittenBack)
{
    struct Case
    {
        int16 oldKey;
        uint32 hostKey;
        int16 oldKeyAfter;
    };
    const Case cases[] = {
        {0x5B, 0xC0000038, 0x68}, // Mac keypad 8 becomes the Windows code
        {0x52, 0xC0000030, 0x60},
        {0x63, 0xC0000033, 0x63}, // Windows keypad 3 stays
        {0x69, 0xC0000039, 0x69},
        {0x5A, 0, 0},             // the gap in the Mac column
        {0x41, 0, 0},
        {0, 0, 0},
    };
    // Taken while open; UIDs live in the file, so the same UID addresses the item after each close
    // and reopen.
    const UID uid = Ref(item).GetUID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldKey);
        Close();
        {
            // An item saved before the host-key form existed: the old record alone.
            DataBaseFile file(File().GetPath());
            file.Set(uid, kLibraryExtensionImpl,
                     PackageRecord(2, Entries{{Code::kParagraphStyles, 1}, {9, Code::kObjectStyle}}, c.oldKey, 6,
                                   kStamp - 9));
            file.Drop(uid, kLibraryExtensionExtImpl);
            file.Save();
        }
        Open();
        EXPECT_EQ(Describe(item), Expect("71,1;9,0;", c.oldKey, 6, kStamp - 9, 0, 1));
        int16 modifiers = 0;
        EXPECT_EQ(static_cast<uint32>(utils->GetShortcutKey(Ref(item), &modifiers)), c.hostKey);
        EXPECT_EQ(modifiers, 6);
        const std::string upgraded = Expect("71,1;9,0;", c.oldKeyAfter, 6, kStamp - 9, c.hostKey, 0);
        EXPECT_EQ(Describe(item), upgraded);
        EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1);
        EXPECT_EQ(static_cast<uint32>(utils->GetShortcutKey(Ref(item), nullptr)), c.hostKey);
        EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1) << "converted once";
        Reopen();
        EXPECT_EQ(Describe(item), upgraded);
    }
}

// With the conversion command made to fail, GetShortcutKey answers the stored host key 0, keeps
// the old modifiers, sets no global error and changes nothing; the next read, without the fault,
// converts as usual.
TEST_F(LibraryExtensionTest, AFailedUpgradeLeavesTheItemAndAnswersTheKeyAsStored)
{
    const UID uid = Ref(item).GetUID();
    const std::pair<int16, uint32> keys[] = {{0x5B, 0xC0000038}, {0x63, 0xC0000033}, {0, 0}};
    for (const auto& key : keys) {
        const int16 oldKey = key.first;
        SCOPED_TRACE(oldKey);
        Close();
        {
            DataBaseFile file(File().GetPath());
            file.Set(uid, kLibraryExtensionImpl, PackageRecord(1, Entries{{Code::kParagraphStyles, 1}}, oldKey, 6, kStamp));
            file.Drop(uid, kLibraryExtensionExtImpl);
            file.Save();
        }
        Open();
        const std::string stored = Expect("71,1;", oldKey, 6, kStamp, 0, 1);
        ASSERT_EQ(Describe(item), stored);
        {
            // The injector aims at kLibExtensionDataCmdBoss, the command this read runs to
            // convert, and its scope covers only this read.
            testkit::FaultInjector fault(ClassID(kLibExtensionDataCmdBoss), 1);
            int16 modifiers = 0;
            EXPECT_EQ(utils->GetShortcutKey(Ref(item), &modifiers), 0) << "never upgraded: no host key";
            EXPECT_TRUE(fault.Fired());
            EXPECT_EQ(modifiers, 6);
        }
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "the failure is not passed on";
        EXPECT_EQ(Describe(item), stored);
        EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 0);
        // The next read upgrades.
        EXPECT_EQ(static_cast<uint32>(utils->GetShortcutKey(Ref(item), nullptr)), key.second);
        EXPECT_EQ(CmdUtils::CountUndoSteps(LibraryDB()), 1);
    }
}

// The host-key record is int16 version, int16 flag and int32 key, 8 bytes; ext[0] is the version's
// low byte. A version of 7 still reads: 0xC0000034 with old key 0x64 comes back as stored.
TEST_F(LibraryExtensionTest, TheHostKeyRecordReadsWhateverItsVersion)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{1, 1}}, kTrue, 0xC0000034, 0, nullptr), kSuccess);
    const UID uid = Ref(item).GetUID();
    Close();
    {
        DataBaseFile file(File().GetPath());
        std::string ext = file.Get(uid, kLibraryExtensionExtImpl);
        ASSERT_EQ(ext.size(), 2u + 2u + 4u);
        EXPECT_EQ(ext[0], 1) << "written as version 1";
        ext[0] = 7;
        file.Set(uid, kLibraryExtensionExtImpl, ext);
        file.Save();
    }
    Open();
    EXPECT_EQ(Describe(item), Expect("1,1;", 0x64, 0, kStamp, 0xC0000034, 0));
}

// With these flag values, a read converts without writing: with a stored host key of 0 the answer
// comes from the old Mac key 0x5B, otherwise from the stored 0xC0000033. No step, no modified
// mark, an unchanged file after close, and a later save keeps the record's bytes, flag included.
TEST_F(LibraryExtensionTest, AnUnknownUpgradeFlagIsReadConvertedAndNothingIsWritten)
{
    struct Case
    {
        int16 flag;
        int16 oldKey;
        int32 hostKey; // as stored in the host-key record
        uint32 read;
    };
    const Case cases[] = {
        {2, 0x5B, 0, 0xC0000038},                  // never converted: the old Mac form
        {-1, 0x5B, 0, 0xC0000038},
        {0x100, 0x63, int32(0xC0000033), 0xC0000033}, // converted: both forms agree
        {0x7FFF, 0x63, int32(0xC0000033), 0xC0000033},
    };
    const UID uid = Ref(item).GetUID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        Close();
        std::string ext;
        // Built in the host-key record's layout: version 1, the case's flag, then the int32 host
        // key.
        DataBaseFile::Put(ext, int16(1));
        DataBaseFile::Put(ext, c.flag);
        DataBaseFile::Put(ext, c.hostKey);
        {
            DataBaseFile file(File().GetPath());
            file.Set(uid, kLibraryExtensionImpl, PackageRecord(1, Entries{{Code::kParagraphStyles, 1}}, c.oldKey, 6, kStamp));
            file.Set(uid, kLibraryExtensionExtImpl, ext);
            file.Save();
        }
        // Captures the planted file so the check after Close shows that opening and reading wrote
        // nothing.
        const std::string saved = testkit::FileBytes(File().GetPath());
        Open();
        int16 modifiers = 0;
        EXPECT_EQ(static_cast<uint32>(utils->GetShortcutKey(Ref(item), &modifiers)), c.read);
        EXPECT_EQ(modifiers, 6);
        EXPECT_FALSE(CmdUtils::CanUndo(LibraryDB()));
        EXPECT_FALSE(LibraryDB()->IsModified());
        Close();
        EXPECT_TRUE(testkit::FileBytes(File().GetPath()) == saved) << "the library is not rewritten";
        // Saved for another change, the record keeps its flag as stored.
        Open();
        // A change to the other item forces a real save, which must carry this item's host-key
        // record through untouched.
        ASSERT_EQ(utils->SetPackageData(Ref(other), Entries{{1, 1}}, kFalse, 0, 0, nullptr), kSuccess);
        Close();
        EXPECT_EQ(DataBaseFile(File().GetPath()).Get(uid, kLibraryExtensionExtImpl), ext);
        Open();
    }
}

// Each damaged old record is paired with a host-key record cut after its version and one flag
// byte. Whatever the damage, the item reads as having no package data, other keeps its data, and a
// fresh SetPackageData on the item works and survives reopen.
TEST_F(LibraryExtensionTest, ADamagedPackageRecordIsRefusedWhole)
{
    const Entries three{{1, 1}, {2, 1}, {3, 1}};
    // A well-formed record is 4 + 3 × 6 + 2 + 2 + 8 = 34 bytes: count, three entries of an int32
    // code and an int16 enabled value, key, modifiers and stamp.
    const std::string good = PackageRecord(3, three, 0x61, 1, kStamp);
    struct Case
    {
        const char* what;
        std::string record;
    };
    // 4 + 6 + 3 keeps the count, the first entry and three bytes of the second; size() - 3 drops
    // the last three bytes of the 8-byte stamp.
    const Case cases[] = {
        {"a count far beyond the bytes", PackageRecord(0x7FFFFFFF, three, 0x61, 1, kStamp)},
        {"a count one too many", PackageRecord(4, three, 0x61, 1, kStamp)},
        {"cut inside the entries", good.substr(0, 4 + 6 + 3)},
        {"cut inside the time stamp", good.substr(0, good.size() - 3)},
        {"only a count", good.substr(0, 4)},
        {"empty", std::string()},
    };
    // other is given data first so the checks can show that damage to one item does not spill onto
    // another.
    ASSERT_EQ(utils->SetPackageData(Ref(other), Entries{{Code::kTextWrap, 1}}, kTrue, 0xC0000036, 0, nullptr),
              kSuccess);
    const std::string otherData = Describe(other);
    const UID uid = Ref(item).GetUID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        {
            DataBaseFile file(File().GetPath());
            file.Set(uid, kLibraryExtensionImpl, c.record);
            file.Set(uid, kLibraryExtensionExtImpl, std::string("\x01\x00\x00", 3)); // cut before the key
            file.Save();
        }
        Open();
        // Nothing of the damaged records is taken: the item reads as one without package data.
        EXPECT_EQ(Describe(item), Expect("", 0, 0, 0, 0, 1));
        EXPECT_EQ(Describe(other), otherData);
        EXPECT_EQ(utils->GetShortcutKey(Ref(item), nullptr), 0);
        // The item can be given package data again.
        ASSERT_EQ(utils->SetPackageData(Ref(item), three, kTrue, 0xC0000031, 1, nullptr), kSuccess);
        Reopen();
        EXPECT_EQ(Describe(item), Expect("1,1;2,1;3,1;", 0x61, 1, kStamp, 0xC0000031, 0));
    }
    // A count of 0 or less reads no entries, and the rest of the record stands.
    Close();
    {
        DataBaseFile file(File().GetPath());
        // Only the old record is replaced; the host-key record from the last SetPackageData
        // (0xC0000031) stays, so the result pairs old key 0x62 with that host key.
        file.Set(uid, kLibraryExtensionImpl, PackageRecord(-5, Entries(), 0x62, 2, kStamp));
        file.Save();
    }
    Open();
    EXPECT_EQ(Describe(item), Expect("", 0x62, 2, kStamp, 0xC0000031, 0));
}

// A library opened, renamed and saved in a session without the plug-in still holds the package
// data once the plug-in is back, and the rename made meanwhile stays.
TEST_F(LibraryExtensionTest, ALibraryChangedWhileThePlugInIsAbsentKeepsThePackageData)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{Code::kParagraphStyles, 1}, {9, Code::kObjectStyle}}, kTrue,
                                    0xC0000033, 2, nullptr),
              kSuccess);
    const std::string stored = Describe(item);
    Close();
    // The interfaces are dropped before Host::Stop so none outlives the session it came from.
    utils.reset();
    manager.reset();
    Host::Stop();
    Host::Start(); // a session without GildensUI
    {
        InterfacePtr<ILibraryManager> plain(LibraryUtils::QueryLibraryManager());
        ILibrary* opened = nullptr;
        ASSERT_EQ(plain->OpenLibrary(File(), &opened), kSuccess);
        InterfacePtr<ILibrary> lib(opened);
        InterfacePtr<ILibraryItems> items(lib.get(), PMIID(IID_ILIBRARYITEMS));
        const UIDRef ref(::GetDataBase(lib), items->GetItemUID(item));
        // Without the plug-in the item offers no ILibraryExtension, yet its records are carried
        // through the save.
        EXPECT_FALSE(InterfacePtr<ILibraryExtension>(ref, PMIID(IID_ILIBRARYEXTENSION)));
        InterfacePtr<ILibraryItemName> name(ref, PMIID(IID_ILIBRARYITEMNAME));
        name->SetName(PMString("Renamed"));
        ASSERT_EQ(plain->CloseLibrary(lib), kSuccess);
    }
    Host::Stop();
    Host::Start();
    std::string error;
    ASSERT_TRUE(Host::LoadPlugIn(GILDENSUI_MODULE, error)) << error;
    manager.reset(LibraryUtils::QueryLibraryManager());
    utils.reset(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    Open();
    EXPECT_EQ(Describe(item), stored);
    InterfacePtr<ILibraryItemName> name(Ref(item), PMIID(IID_ILIBRARYITEMNAME));
    EXPECT_EQ(name->GetName().AsWide().GetUTF8String(), "Renamed");
}

// 100000 entries with enabled values cycling 0, 1, 2; the 33334 whose index is a multiple of 3 are
// disabled, leaving 66666 enabled codes. The whole list must survive reopen and come back by undo.
TEST_F(LibraryExtensionTest, ALongEntryListIsStoredAndUndoneWhole)
{
    Entries many;
    for (int32 i = 0; i < 100000; ++i)
        many.push_back({i, static_cast<int16>(i % 3)});
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{1, 1}}, kTrue, 0xC0000031, 0, nullptr), kSuccess);
    ASSERT_EQ(utils->SetPackageData(Ref(item), many, kTrue, 0xC0000032, 0, nullptr), kSuccess);
    Reopen();
    EXPECT_EQ(Data(item)->GetEntries(), many);
    EXPECT_EQ(Data(item)->GetEnabledCodes().size(), 66666u);
    // Clears entries and shortcut in one step, which the undo below reverts to all 100000 entries.
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries(), kFalse, 0, 0, nullptr), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(LibraryDB()), kSuccess);
    EXPECT_EQ(Data(item)->CountEntries(), 100000);
}

// TransferItems copies the item into a second library with its entries, host key 0xC0000030,
// modifiers 8 and the fixed-clock stamp.
TEST_F(LibraryExtensionTest, TransferredItemsTakeTheirPackageDataAlong)
{
    ASSERT_EQ(utils->SetPackageData(Ref(item), Entries{{Code::kNonprinting, 1}, {Code::kTextStyle, 0}}, kTrue,
                                    0xC0000030, 8, nullptr),
              kSuccess);
    ILibrary* made = nullptr;
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/Second.pglb"), &made), kSuccess);
    InterfacePtr<ILibrary> second(made);
    InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
    K2Vector<LibraryAssetID> ids;
    ASSERT_EQ(cmdUtils->TransferItems(K2Vector<LibraryAssetID>{item}, library, second, &ids), kSuccess);
    ASSERT_EQ(ids.size(), 1u);
    InterfacePtr<ILibraryItems> items(second.get(), PMIID(IID_ILIBRARYITEMS));
    const UIDRef copy(::GetDataBase(second), items->GetItemUID(ids[0]));
    InterfacePtr<ILibraryExtension> data(copy, PMIID(IID_ILIBRARYEXTENSION));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetEntries(), (Entries{{Code::kNonprinting, 1}, {Code::kTextStyle, 0}}));
    int16 modifiers = 0;
    EXPECT_EQ(static_cast<uint32>(utils->GetShortcutKey(copy, &modifiers)), 0xC0000030u);
    EXPECT_EQ(modifiers, 8);
    EXPECT_EQ(data->GetTimeStamp(), GlobalTime(kStamp));
}

// GetEnabledCodes keeps order and duplicates and drops only entries whose enabled value is 0, so 2
// and -1 count as enabled. Copying from itself or from null marks nothing, while ClearEntries
// marks.
TEST_F(LibraryExtensionTest, DataOperationsMarkChangesAndCopyWholly)
{
    // The command boss's data objects live outside any database: their marks are counted on the boss.
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kLibExtensionDataCmdBoss)));
    InterfacePtr<ILibraryExtension> data(cmd.get(), PMIID(IID_ILIBRARYEXTENSION));
    InterfacePtr<ILibraryExtensionExt> ext(cmd.get(), PMIID(IID_ILIBRARYEXTENSIONEXT));
    ASSERT_TRUE(data && ext);
    data->SetEntries(Entries{{1, 1}, {2, 0}, {3, 1}, {4, 2}, {3, -1}});
    EXPECT_EQ(data->GetEnabledCodes(), (K2Vector<int32>{1, 3, 4, 3}));
    data->AddEntry({1, 1});
    EXPECT_EQ(data->CountEntries(), 6);
    data->SetShortcut(0x53, 2);
    EXPECT_EQ(data->GetShortcut(nullptr), 0x53);
    // GetPreDirtyCount counts change marks on the boss; taken here so the copies below can be
    // checked against it.
    const int32 marks = GetPreDirtyCount(data);
    data->CopyFrom(data);
    ext->CopyFrom(ext);
    data->CopyFrom(nullptr);
    EXPECT_EQ(GetPreDirtyCount(data), marks) << "copying from itself or from nothing marks nothing";
    data->ClearEntries();
    EXPECT_EQ(data->CountEntries(), 0);
    EXPECT_GT(GetPreDirtyCount(data), marks);

    // A copy takes everything, and the host-key copy clears the upgrade flag whatever the source's is.
    data->SetEntries(Entries{{9, 1}});
    data->SetTimeStamp(GlobalTime(kStamp));
    InterfacePtr<ILibraryExtension> target(Data(item));
    InterfacePtr<ILibraryExtensionExt> targetExt(DataExt(item));
    EXPECT_TRUE(ext->NeedsKeyUpgrade());
    // Copied straight into the item's interfaces, outside any command: the target gets the boss's
    // entries, shortcut 0x53 with modifiers 2 and the stamp, and the host-key copy leaves host key
    // 0 with the flag cleared although the source's flag is set.
    target->CopyFrom(data);
    targetExt->CopyFrom(ext);
    EXPECT_EQ(Describe(item), Expect("9,1;", 0x53, 2, kStamp, 0, 0));
}

// UpdateEntry with kTrue moves the entry with the given code to the end of the list and with
// kFalse removes it; a new code with kTrue is appended and an unknown code with kFalse changes
// nothing. None of it marks the list changed.
TEST_F(LibraryExtensionTest, TheDialogsEntryListKeepsTheOrderOfTheLastUpdate)
{
    // The list lives on the package dialog's tree widget; here a plain boss carries it.
    InterfacePtr<ICommand> holder(CmdUtils::CreateCommand(ClassID(kLibExtensionDataCmdBoss)));
    BossObject::FromInterface(holder)->AddInterface(PMIID(IID_IATTRIBUTEDATALIST), ImplementationID(kAttributeDataListImpl));
    InterfacePtr<IAttributeDataList> list(holder.get(), PMIID(IID_IATTRIBUTEDATALIST));
    ASSERT_TRUE(list);
    const Entries start{{Code::kMatchWidthOfColumns, 1}, {Code::kMatchWidth, 1}, {Code::kMatchWidthOfGutter, 1}};
    list->SetEntries(start);
    list->UpdateEntry({Code::kMatchWidth, Code::kStrokeSettings}, kTrue);
    EXPECT_EQ(list->GetEntries(),
              (Entries{{Code::kMatchWidthOfColumns, 1}, {Code::kMatchWidthOfGutter, 1}, {Code::kMatchWidth, 1}}));
    list->SetEntries(start);
    list->UpdateEntry({Code::kMatchWidth, Code::kStrokeSettings}, kFalse);
    EXPECT_EQ(list->GetEntries(), (Entries{{Code::kMatchWidthOfColumns, 1}, {Code::kMatchWidthOfGutter, 1}}));
    list->UpdateEntry({Code::kFillEffects, Code::kStrokeColor}, kTrue);
    list->UpdateEntry({999, 1}, kFalse);
    EXPECT_EQ(list->CountEntries(), 3);
    EXPECT_EQ(GetPreDirtyCount(list), 0);
    list->ClearEntries();
    EXPECT_EQ(list->CountEntries(), 0);
}

} // namespace
