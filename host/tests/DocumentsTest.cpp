/*
 * Tests the host's object database through two persistent test interfaces. A note holds text and a
 * number. A holder holds a swatch reference, an owned reference and a plain reference. SetUp
 * registers both as boss classes. The tests cover making and deleting objects by UID, counting
 * PreDirty calls, saving and reopening, the front-document order, and refusing damaged files. They
 * also cover running out of UIDs, writing back unreadable and foreign records byte for byte,
 * per-implementation byte storage, session data, cloning, and copying and deleting by reference
 * rules and ownership. SavedFile parses and rewrites the file format, so tests can damage a saved
 * file and reopen it. The last section checks ChunkedSeq and ChunkedIntMap against plain
 * containers.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "FactoryTemplates.h"
#include "Host.h"
#include "HostFactories.h"
#include "IPMStream.h"
#include "IStoryList.h"
#include "InterfacePtr.h"
#include "ObjectCopier.h"
#include "OwnedObjects.h"
#include "ObjectModel.h"
#include "PersistUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

/// A persistent note for these tests: a text and a number.
class IDocTestNote : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E101);
    // Sets both fields in one call. The note implementation below marks itself dirty only when
    // either value differs.
    virtual void Set(const WideString& text, int32 number) = 0;
    virtual WideString GetText() const = 0;
    virtual int32 GetNumber() const = 0;
};

/// A persistent holder for these tests: a reference to a swatch, an owned object and a plain reference.
class IDocTestHolder : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E102);
    // The holder implementation writes swatch and other as plain references and owned as an owned
    // reference. Copying and deleting treat the two kinds differently.
    virtual void Set(UID swatch, UID owned, UID other) = 0;
    virtual UID GetSwatch() const = 0;
    virtual UID GetOwned() const = 0;
    virtual UID GetOther() const = 0;
};

namespace {

const ClassID kNoteBoss(0x7E101);
constexpr uint32 kNoteImpl = 0x7E101;
/// A swatch stands in for a class shared by name: a note whose text is its name.
const ClassID kSwatchBoss(0x7E102);
/// A holder is a note with a holder interface.
const ClassID kHolderBoss(0x7E103);
// Has the same number as kSwatchBoss. The two are registered in separate tables: one as an
// implementation, one as a class.
constexpr uint32 kHolderImpl = 0x7E102;

// Keeps UIDs as raw uint32 fields so ReadWrite can pass them to the stream's Xfer calls by
// reference.
class DocTestHolder : public CPMUnknown<IDocTestHolder>
{
public:
    explicit DocTestHolder(IPMUnknown* boss) : CPMUnknown<IDocTestHolder>(boss) {}
    void Set(UID swatch, UID owned, UID other) override
    {
        // Unlike the note's Set, this calls PreDirty every time, even when the three UIDs are
        // unchanged.
        PreDirty();
        fSwatch = swatch.Get();
        fOwned = owned.Get();
        fOther = other.Get();
    }
    UID GetSwatch() const override { return UID(fSwatch); }
    UID GetOwned() const override { return UID(fOwned); }
    UID GetOther() const override { return UID(fOther); }
    // The same function reads and writes, so the order of the three Xfer calls is the record's
    // byte layout both ways. Only fOwned is marked as owned, which is what ObjectCopier and
    // OwnedObjects follow.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferReference(fSwatch);
        s->XferOwnedReference(fOwned);
        s->XferReference(fOther);
    }

private:
    uint32 fSwatch = 0, fOwned = 0, fOther = 0;
};

WideString TextOf(IDataBase* db, UID uid)
{
    InterfacePtr<IDocTestNote> note(db, uid, PMIID(IDocTestNote::kDefaultIID));
    return note ? note->GetText() : WideString("<none>");
}

/// The copy rule of swatches: the target's swatch of the same name, or a copy.
UID CopySwatch(ObjectCopier& copier, UID source, bool16)
{
    IDataBase* to = copier.GetTarget();
    for (UID uid : to->GetUIDs())
        if (to->GetClass(uid) == kSwatchBoss && TextOf(to, uid) == TextOf(copier.GetSource(), source))
            return uid;
    return copier.Copy(source);
}

class DocTestNote : public CPMUnknown<IDocTestNote>
{
public:
    explicit DocTestNote(IPMUnknown* boss) : CPMUnknown<IDocTestNote>(boss) {}
    void Set(const WideString& text, int32 number) override
    {
        // The early return is what makes a repeated Set with the same values count no PreDirty;
        // the test below relies on that.
        if (text == fText && number == fNumber)
            return;
        PreDirty();
        fText = text;
        fNumber = number;
    }
    WideString GetText() const override { return fText; }
    int32 GetNumber() const override { return fNumber; }
    // Text first, then the 32-bit number. Cutting two bytes off the record's end breaks the
    // number, which the unread-record tests use.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fText.ReadWrite(s);
        s->XferInt32(fNumber);
    }

private:
    WideString fText;
    int32 fNumber = 0;
};

class DocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        HostFactories::RegisterPersistent<DocTestNote>(kNoteImpl);
        // The note class carries only the note interface.
        HostFactories::DefineClass(kNoteBoss.Get(), "kNoteBoss", {{IDocTestNote::kDefaultIID, kNoteImpl}});
        HostFactories::RegisterPersistent<DocTestHolder>(kHolderImpl);
        // The trailing kNoteBoss gives swatches and holders the note interface too, which NewNote
        // relies on when it makes them.
        HostFactories::DefineClass(kSwatchBoss.Get(), "kSwatchBoss", {}, kNoteBoss.Get());
        HostFactories::DefineClass(kHolderBoss.Get(), "kHolderBoss", {{IDocTestHolder::kDefaultIID, kHolderImpl}},
                                   kNoteBoss.Get());
        // The name is kept untranslated, so a reopened copy reports exactly "Doc".
        doc.reset(DocumentUtils::NewDocument(PMString("Doc", PMString::kDontTranslateDuringCall)));
        db = ::GetDataBase(doc);
    }
    void TearDown() override
    {
        // The document is released before Host::Stop, while the host still runs.
        doc.reset();
        Host::Stop();
    }

    // Makes an object of cls in the given database, or the fixture's one, and sets its note. cls
    // must carry the note interface.
    UID NewNote(const char* text, int32 number, ClassID cls = kNoteBoss, IDataBase* in = nullptr)
    {
        in = in ? in : db;
        const UID uid = in->NewUID(cls);
        InterfacePtr<IDocTestNote> note(in, uid, PMIID(IDocTestNote::kDefaultIID));
        note->Set(WideString::FromUTF8(text), number);
        return uid;
    }

    /// A folder of its own for each use, gone with the test.
    std::string TempDir()
    {
        // The vector keeps each folder alive until the fixture is destroyed, so every call gets a
        // new folder.
        fTemps.emplace_back(new testkit::TempFolder("documents"));
        return fTemps.back()->Path();
    }

    std::vector<std::unique_ptr<testkit::TempFolder>> fTemps;
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
};

TEST_F(DocumentsTest, ObjectsLiveByUIDUntilDeleted)
{
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetClass(db->GetRootUID()), ClassID(kDocBoss));
    const UIDRef ws = doc->GetDocWorkSpace();
    EXPECT_TRUE(ws.ExistsInDB());
    EXPECT_EQ(db->GetClass(ws.GetUID()), ClassID(kDocWorkSpaceBoss));

    const UID uid = NewNote("a", 1);
    EXPECT_TRUE(IsValidUID(db, uid));
    InterfacePtr<IDocTestNote> note(UIDRef(db, uid));
    ASSERT_TRUE(note);
    EXPECT_EQ(::GetUIDRef(note), UIDRef(db, uid));
    // A class that was never defined gives kInvalidUID.
    EXPECT_EQ(db->NewUID(ClassID(0x7E1FF)), kInvalidUID) << "an undefined class makes no object";

    // The root object cannot be deleted.
    EXPECT_FALSE(db->DeleteUID(db->GetRootUID()));
    EXPECT_TRUE(db->DeleteUID(uid));
    EXPECT_FALSE(IsValidUID(db, uid));
    // A second delete of the same UID fails, and the dead UID no longer instantiates.
    EXPECT_FALSE(db->DeleteUID(uid));
    EXPECT_EQ(db->Instantiate(uid, PMIID(IDocTestNote::kDefaultIID)), nullptr);
    EXPECT_EQ(::GetUIDRef(nullptr), UIDRef::gNull);
}

TEST_F(DocumentsTest, PreDirtyIsCountedOnlyForRealChanges)
{
    const UID uid = NewNote("a", 1);
    InterfacePtr<IDocTestNote> note(db, uid, PMIID(IDocTestNote::kDefaultIID));
    const int32 objectBefore = GetPreDirtyCount(note), dbBefore = db->GetPreDirtyCount();
    // The second call sets the same values, so both the object's count and the database's count
    // rise by one only.
    note->Set(WideString("b"), 2);
    note->Set(WideString("b"), 2);
    EXPECT_EQ(GetPreDirtyCount(note) - objectBefore, 1);
    EXPECT_EQ(db->GetPreDirtyCount() - dbBefore, 1);
    EXPECT_TRUE(db->IsModified());
}

TEST_F(DocumentsTest, SavedDocumentReopensWithItsObjects)
{
    const UID a = NewNote("first", 7);
    const UID gone = NewNote("gone", 8);
    // Non-ASCII UTF-8 text and a negative number must both survive the round trip.
    const UID b = NewNote("zweite \xC3\xA9", -3);
    // Deleted before the save, so its UID is stored nowhere in the file.
    db->DeleteUID(gone);
    InterfacePtr<IStoryList> stories(doc, PMIID(IID_ISTORYLIST));
    stories->AddStory(a);
    const IDFile file(TempDir() + "/doc.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    EXPECT_FALSE(db->IsModified());

    ErrorCode error = kFailure;
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file, &error));
    ASSERT_TRUE(again);
    EXPECT_EQ(error, kSuccess);
    IDataBase* db2 = ::GetDataBase(again);
    // Reopening makes a new database, not the one still open.
    EXPECT_NE(db2, db);
    EXPECT_EQ(again->GetName().GetUTF8String(), "Doc");
    EXPECT_TRUE(again->GetDocWorkSpace().ExistsInDB());
    EXPECT_FALSE(IsValidUID(db2, gone));
    InterfacePtr<IDocTestNote> na(db2, a, PMIID(IDocTestNote::kDefaultIID));
    InterfacePtr<IDocTestNote> nb(db2, b, PMIID(IDocTestNote::kDefaultIID));
    ASSERT_TRUE(na && nb);
    EXPECT_EQ(na->GetText().GetUTF8String(), "first");
    EXPECT_EQ(na->GetNumber(), 7);
    EXPECT_EQ(nb->GetText().GetUTF8String(), "zweite \xC3\xA9");
    EXPECT_EQ(nb->GetNumber(), -3);
    InterfacePtr<IStoryList> stories2(again, PMIID(IID_ISTORYLIST));
    ASSERT_EQ(stories2->GetUserAccessibleStoryCount(), 1);
    EXPECT_EQ(stories2->GetNthUserAccessibleStoryUID(0), UIDRef(db2, a));
    // New UIDs do not reuse saved ones.
    EXPECT_GT(db2->NewUID(kNoteBoss).Get(), b.Get());
    DocumentUtils::CloseDocument(again);
    // Only the fixture's own document is still open.
    EXPECT_EQ(DocumentUtils::GetOpenDocuments().size(), 1u);
}

TEST_F(DocumentsTest, TheFrontDocumentIsTheLastMadeOpenedOrBroughtToTheFront)
{
    const IDFile file(TempDir() + "/saved.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    InterfacePtr<IDocument> second(DocumentUtils::NewDocument(PMString("Second")));
    InterfacePtr<IDocument> third(DocumentUtils::OpenDocument(file));
    // Opening order at this point: the fixture's document, Second, then the reopened file.
    const std::vector<IDataBase*> opened = DocumentUtils::GetOpenDocuments();
    EXPECT_EQ(DocumentUtils::GetFrontDocument(), third.get());

    ASSERT_EQ(DocumentUtils::BringToFront(doc), kSuccess);
    EXPECT_EQ(DocumentUtils::GetFrontDocument(), doc.get());
    // Bringing a document to the front changes the front but not the order of the open list.
    EXPECT_EQ(DocumentUtils::GetOpenDocuments(), opened) << "still in opening order";
    ASSERT_EQ(DocumentUtils::BringToFront(second), kSuccess);
    // Closed, the front document leaves the one in front before it there.
    DocumentUtils::CloseDocument(second);
    EXPECT_EQ(DocumentUtils::GetFrontDocument(), doc.get());
    EXPECT_EQ(DocumentUtils::BringToFront(second), kFailure) << "a closed document";
    EXPECT_EQ(DocumentUtils::BringToFront(nullptr), kFailure);
    DocumentUtils::CloseDocument(doc);
    // Closing the front document each time gives the front back to the one in front before it:
    // Second to doc, then doc to third, then none.
    EXPECT_EQ(DocumentUtils::GetFrontDocument(), third.get());
    DocumentUtils::CloseDocument(third);
    EXPECT_EQ(DocumentUtils::GetFrontDocument(), nullptr);
}

TEST_F(DocumentsTest, MalformedOrMissingFilesDoNotOpen)
{
    const std::string dir = TempDir();
    const IDFile good(dir + "/good.pmd");
    NewNote("x", 1);
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, good), kSuccess);
    std::ifstream in(good.GetPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Four kinds of bad file: an empty file, four bytes alone, the first half of a good file, and
    // a good file with its first four bytes replaced.
    const std::vector<std::string> bad = {"", "PMDB", bytes.substr(0, bytes.size() / 2), "XXXX" + bytes.substr(4)};
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string path = dir + "/bad" + std::to_string(i);
        std::ofstream(path, std::ios::binary) << bad[i];
        ErrorCode error = kSuccess;
        EXPECT_EQ(DocumentUtils::OpenDocument(IDFile(path), &error), nullptr) << i;
        EXPECT_NE(error, kSuccess) << i;
    }
    ErrorCode error = kSuccess;
    EXPECT_EQ(DocumentUtils::OpenDocument(IDFile(dir + "/missing"), &error), nullptr);
    EXPECT_NE(error, kSuccess);
}

/// A saved database file taken apart: header, then each object with its implementations' records.
struct SavedFile
{
    struct Object
    {
        uint32 uid = 0, cls = 0;
        std::vector<std::pair<uint32, std::string>> records;
    };
    uint32 magic = 0, version = 0, root = 0, next = 0;
    std::vector<Object> objects;

    // Reads four bytes as a little-endian value and moves at past them. Bytes 01 02 03 04 give
    // 0x04030201. bytes.at throws std::out_of_range if the data ends early.
    static uint32 Take(const std::string& bytes, size_t& at)
    {
        uint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32(uint8(bytes.at(at + i))) << (8 * i);
        at += 4;
        return v;
    }
    // The inverse of Take: appends v low byte first.
    static void Put(std::string& bytes, uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
    }
    // Assumes the file is whole and trusts no count beyond what at() checks, so it is used only on
    // files these tests wrote.
    static SavedFile Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SavedFile f;
        size_t at = 0;
        f.magic = Take(bytes, at);
        f.version = Take(bytes, at);
        f.root = Take(bytes, at);
        f.next = Take(bytes, at);
        // n is read once when the loop starts; each object's record count m is read the same way.
        for (uint32 i = 0, n = Take(bytes, at); i < n; ++i) {
            Object o;
            o.uid = Take(bytes, at);
            o.cls = Take(bytes, at);
            for (uint32 k = 0, m = Take(bytes, at); k < m; ++k) {
                const uint32 id = Take(bytes, at), len = Take(bytes, at);
                // substr copies up to len bytes. A short file gives a shorter record instead of
                // throwing at this line.
                o.records.emplace_back(id, bytes.substr(at, len));
                at += len;
            }
            f.objects.push_back(o);
        }
        return f;
    }
    // The counts come from the vectors, so added or removed objects and records are written
    // consistently. An unchanged SavedFile writes the bytes it was read from.
    void Write(const std::string& path) const
    {
        std::string bytes;
        for (uint32 v : {magic, version, root, next, uint32(objects.size())})
            Put(bytes, v);
        for (const Object& o : objects) {
            for (uint32 v : {o.uid, o.cls, uint32(o.records.size())})
                Put(bytes, v);
            for (const auto& r : o.records) {
                Put(bytes, r.first);
                Put(bytes, uint32(r.second.size()));
                bytes += r.second;
            }
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Returns the first object with that UID, or nullptr. The damage lambdas dereference it
    // directly, so the UID must be present.
    Object* Find(UID uid)
    {
        for (Object& o : objects)
            if (o.uid == uid.Get())
                return &o;
        return nullptr;
    }
};

TEST_F(DocumentsTest, FilesWhoseUIDsCannotBeTrustedAreRefused)
{
    const std::string dir = TempDir();
    const UID a = NewNote("a", 1);
    const UID b = NewNote("b", 2);
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(dir + "/good.pmd")), kSuccess);
    const SavedFile good = SavedFile::Read(dir + "/good.pmd");
    // a and b are the only notes made, so next is one past b.
    ASSERT_EQ(good.next, b.Get() + 1);

    struct Case
    {
        const char* name;
        std::function<void(SavedFile&)> damage;
    };
    // Each damage breaks a UID rule the reader checks. Next must lie above every stored UID. No
    // UID may be 0 or 0xFFFFFFFF. Next may not wrap to 0. No UID may appear twice.
    const Case cases[] = {
        {"the next UID is the last stored one", [&](SavedFile& f) { f.next = b.Get(); }},
        {"the next UID lies below a stored one", [&](SavedFile& f) { f.next = a.Get(); }},
        {"the next UID is 0", [](SavedFile& f) { f.next = 0; }},
        {"a UID of 0", [&](SavedFile& f) { f.Find(a)->uid = 0; }},
        {"a UID of 0xFFFFFFFF", [&](SavedFile& f) { f.Find(b)->uid = 0xFFFFFFFF; }},
        {"a UID of 0xFFFFFFFF and a next UID that wraps",
         [&](SavedFile& f) {
             f.Find(b)->uid = 0xFFFFFFFF;
             f.next = 0;
         }},
        {"a UID given twice", [&](SavedFile& f) { f.Find(b)->uid = a.Get(); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the good file, so damages do not pile up.
        SavedFile damaged = good;
        c.damage(damaged);
        const std::string path = dir + "/damaged.pmd";
        damaged.Write(path);
        ErrorCode error = kSuccess;
        IDocument* opened = DocumentUtils::OpenDocument(IDFile(path), &error);
        EXPECT_EQ(opened, nullptr) << c.name;
        EXPECT_EQ(error, kFailure) << c.name;
        // Closes a document that opened when it should not have, so one failing case does not
        // leave it open for the others.
        if (opened)
            DocumentUtils::CloseDocument(opened);
    }
    // The same file put together again opens.
    good.Write(dir + "/again.pmd");
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(IDFile(dir + "/again.pmd")));
    ASSERT_TRUE(again);
    DocumentUtils::CloseDocument(again);
}

TEST_F(DocumentsTest, UIDsThatAreUsedUpMakeNoObjectsAndNeverWrap)
{
    const std::string dir = TempDir();
    const UID a = NewNote("a", 1);
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(dir + "/doc.pmd")), kSuccess);
    SavedFile file = SavedFile::Read(dir + "/doc.pmd");
    // The object takes kLastUID, and next is set to 0xFFFFFFFF. The file opens, but no UID is left
    // to hand out.
    file.Find(a)->uid = DataBase::kLastUID; // the last UID there is, and nothing after it
    file.next = 0xFFFFFFFF;
    file.Write(dir + "/full.pmd");

    InterfacePtr<IDocument> full(DocumentUtils::OpenDocument(IDFile(dir + "/full.pmd")));
    ASSERT_TRUE(full);
    IDataBase* fullDB = ::GetDataBase(full);
    const std::vector<UID> before = fullDB->GetUIDs();
    EXPECT_EQ(TextOf(fullDB, UID(DataBase::kLastUID)).GetUTF8String(), "a");
    // Every try fails the same way, instead of wrapping round to a low UID.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fullDB->NewUID(kNoteBoss), kInvalidUID) << i;
    // Failed calls made no objects, kept the stored one intact and left the database unmodified.
    EXPECT_EQ(fullDB->GetUIDs(), before);
    EXPECT_EQ(TextOf(fullDB, UID(DataBase::kLastUID)).GetUTF8String(), "a");
    EXPECT_FALSE(fullDB->IsModified());
    DocumentUtils::CloseDocument(full);
}

TEST_F(DocumentsTest, ARecordThatCannotBeReadIsReportedAndWrittenBackAsStoredUntilSetAnew)
{
    const std::string dir = TempDir();
    const UID cut = NewNote("kept as stored", 5);
    const UID whole = NewNote("whole", 6);
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(dir + "/doc.pmd")), kSuccess);
    SavedFile file = SavedFile::Read(dir + "/doc.pmd");
    ASSERT_EQ(file.Find(cut)->records.size(), 1u);
    std::string& record = file.Find(cut)->records[0].second;
    // Cutting two bytes leaves the text whole but the number short, so that one record cannot be
    // read.
    record.resize(record.size() - 2); // the number ends early
    const std::string stored = record;
    file.Write(dir + "/cut.pmd");

    testing::internal::CaptureStderr();
    InterfacePtr<IDocument> opened(DocumentUtils::OpenDocument(IDFile(dir + "/cut.pmd")));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened);
    IDataBase* openedDB = ::GetDataBase(opened);
    // The single log line names the file, the object's UID and its class, then says which
    // implementation could not be read.
    EXPECT_NE(log.find("cut.pmd: object " + std::to_string(cut.Get()) + " of class 0x7E101"), std::string::npos) << log;
    EXPECT_NE(log.find("implementation 0x7E101 cannot be read"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    const std::vector<UnreadRecord> unread = openedDB->GetUnreadRecords();
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0].uid, cut);
    EXPECT_EQ(unread[0].cls, kNoteBoss);
    EXPECT_EQ(unread[0].impl, ImplementationID(kNoteImpl));
    // An unreadable record does not stop the other objects from loading.
    EXPECT_EQ(TextOf(openedDB, whole).GetUTF8String(), "whole");

    // Saved again (with another change), the record goes back byte for byte.
    InterfacePtr<IDocTestNote> other(openedDB, whole, PMIID(IDocTestNote::kDefaultIID));
    // Changing another object gives the save something to write, while the cut record's object
    // itself stays untouched.
    other->Set(WideString("changed"), 7);
    ASSERT_EQ(DocumentUtils::SaveDocument(opened, IDFile(dir + "/resaved.pmd")), kSuccess);
    SavedFile resaved = SavedFile::Read(dir + "/resaved.pmd");
    // The unreadable bytes are written back exactly as they were stored.
    EXPECT_EQ(resaved.Find(cut)->records[0].second, stored);

    // Set anew, it is written as set.
    InterfacePtr<IDocTestNote> note(openedDB, cut, PMIID(IDocTestNote::kDefaultIID));
    note->Set(WideString("set anew"), 8);
    // Setting the object anew replaces the stored bytes, so it leaves the unread list.
    EXPECT_TRUE(openedDB->GetUnreadRecords().empty());
    ASSERT_EQ(DocumentUtils::SaveDocument(opened, IDFile(dir + "/set.pmd")), kSuccess);
    DocumentUtils::CloseDocument(opened);
    InterfacePtr<IDocument> set(DocumentUtils::OpenDocument(IDFile(dir + "/set.pmd")));
    ASSERT_TRUE(set);
    InterfacePtr<IDocTestNote> read(::GetDataBase(set), cut, PMIID(IDocTestNote::kDefaultIID));
    EXPECT_EQ(read->GetText().GetUTF8String(), "set anew");
    EXPECT_EQ(read->GetNumber(), 8);
    EXPECT_TRUE(::GetDataBase(set)->GetUnreadRecords().empty());
    DocumentUtils::CloseDocument(set);
}

TEST_F(DocumentsTest, AnUnreadRecordOfTheNewestObjectSurvivesItsDeletionBeingUndoneAndRedone)
{
    const std::string dir = TempDir();
    NewNote("older", 1);
    const UID cut = NewNote("kept as stored", 5); // the newest object
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(dir + "/doc.pmd")), kSuccess);
    SavedFile file = SavedFile::Read(dir + "/doc.pmd");
    std::string& record = file.Find(cut)->records[0].second;
    record.resize(record.size() - 2); // cannot be read
    const std::string stored = record;
    file.Write(dir + "/cut.pmd");

    // Each case deletes the object as one step, then moves through the history: 'u' undo, 'r' redo.
    for (const char* moves : {"u", "uru", "ururu", "urur"}) {
        SCOPED_TRACE(moves);
        testing::internal::CaptureStderr();
        InterfacePtr<IDocument> opened(DocumentUtils::OpenDocument(IDFile(dir + "/cut.pmd")));
        // The captured warning about the cut record is discarded.
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened);
        IDataBase* openedDB = ::GetDataBase(opened);
        ICommandSequence* step = CmdUtils::BeginCommandSequence();
        ASSERT_TRUE(openedDB->DeleteUID(cut));
        ASSERT_EQ(CmdUtils::EndCommandSequence(step), kSuccess);
        for (const char* m = moves; *m; ++m)
            ASSERT_EQ(*m == 'u' ? CmdUtils::Undo(openedDB) : CmdUtils::Redo(openedDB), kSuccess);

        const bool alive = IsValidUID(openedDB, cut);
        EXPECT_EQ(alive, std::string(moves).size() % 2 == 1);
        // The unread record comes back with the object and is not listed while the object is
        // deleted.
        EXPECT_EQ(openedDB->GetUnreadRecords().size(), alive ? 1u : 0u);
        ASSERT_EQ(DocumentUtils::SaveDocument(opened, IDFile(dir + "/saved.pmd")), kSuccess);
        SavedFile saved = SavedFile::Read(dir + "/saved.pmd");
        if (alive) {
            ASSERT_TRUE(saved.Find(cut));
            EXPECT_EQ(saved.Find(cut)->records[0].second, stored) << "the record is written back as stored";
        }
        // Even with the newest object deleted, the next UID is never lowered below the file's.
        EXPECT_GE(saved.next, file.next);
        DocumentUtils::CloseDocument(opened);
    }
}

TEST_F(DocumentsTest, SavesAreByteIdenticalAcrossReopeningAndUndoWithUnreadAndForeignRecords)
{
    const std::string dir = TempDir();
    const UID cut = NewNote("kept as stored", 5);
    const UID holder = NewNote("holder", 6, kHolderBoss);
    {
        InterfacePtr<IDocTestHolder> h(db, holder, PMIID(IDocTestHolder::kDefaultIID));
        h->Set(cut, kInvalidUID, cut);
    }
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(dir + "/doc.pmd")), kSuccess);
    SavedFile file = SavedFile::Read(dir + "/doc.pmd");
    std::string& record = file.Find(cut)->records[0].second;
    record.resize(record.size() - 2); // cannot be read
    // Records of implementations no class has, before and after the holder's own.
    auto& records = file.Find(holder)->records;
    ASSERT_EQ(records.size(), 2u);
    records.insert(records.begin(), {0x7E100, std::string("\x01\x02\x03", 3)});
    records.emplace_back(0x7E1F0, std::string("foreign"));
    file.Write(dir + "/damaged.pmd");
    // Opened (which makes every object) and saved: the file to compare with.
    testing::internal::CaptureStderr();
    InterfacePtr<IDocument> first(DocumentUtils::OpenDocument(IDFile(dir + "/damaged.pmd")));
    ASSERT_TRUE(first);
    ASSERT_EQ(DocumentUtils::SaveDocument(first, IDFile(dir + "/a.pmd")), kSuccess);
    DocumentUtils::CloseDocument(first);
    const std::string a = testkit::FileBytes(dir + "/a.pmd");
    // The foreign records survive in place, in the same order as stored.
    EXPECT_EQ(SavedFile::Read(dir + "/a.pmd").Find(holder)->records, records);

    InterfacePtr<IDocument> opened(DocumentUtils::OpenDocument(IDFile(dir + "/a.pmd")));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened);
    IDataBase* openedDB = ::GetDataBase(opened);
    ASSERT_EQ(DocumentUtils::SaveDocument(opened, IDFile(dir + "/b.pmd")), kSuccess);
    // Opening and saving again gives the same bytes, so the file is stable under reopening.
    EXPECT_EQ(testkit::FileBytes(dir + "/b.pmd"), a) << "saved again after opening";

    // Both objects changed in one step and put back: the file is the same again.
    ChangeRecorder::BeginFrame();
    InterfacePtr<IDocTestNote>(openedDB, cut, PMIID(IDocTestNote::kDefaultIID))->Set(WideString("x"), 1);
    InterfacePtr<IDocTestHolder>(openedDB, holder, PMIID(IDocTestHolder::kDefaultIID))->Set(holder, cut, holder);
    std::unique_ptr<ChangeSet> step = ChangeRecorder::EndFrame(false);
    step->Swap();
    ASSERT_EQ(DocumentUtils::SaveDocument(opened, IDFile(dir + "/c.pmd")), kSuccess);
    EXPECT_EQ(testkit::FileBytes(dir + "/c.pmd"), a) << "saved after undo";
    // Undoing the note's change brings its unread record back, which is why the file matches a
    // byte for byte.
    ASSERT_EQ(openedDB->GetUnreadRecords().size(), 1u);

    // Done again, the changes are saved and the foreign records stay.
    step->Swap();
    EXPECT_TRUE(openedDB->GetUnreadRecords().empty());
    ASSERT_EQ(DocumentUtils::SaveDocument(opened, IDFile(dir + "/d.pmd")), kSuccess);
    SavedFile redone = SavedFile::Read(dir + "/d.pmd");
    const SavedFile::Object* saved = redone.Find(holder);
    ASSERT_TRUE(saved);
    // Four records: the foreign one in front, the note's, the holder's and the foreign one at the
    // end. Only the holder's own record, at index 2, changed.
    ASSERT_EQ(saved->records.size(), 4u);
    EXPECT_EQ(saved->records.front(), records.front());
    EXPECT_EQ(saved->records.back(), records.back());
    EXPECT_NE(saved->records[2], records[2]) << "the holder's new references";
    EXPECT_EQ(TextOf(openedDB, cut).GetUTF8String(), "x");
    DocumentUtils::CloseDocument(opened);
}

TEST_F(DocumentsTest, AWriterMadeWhileAnotherIsBusyLeavesItsBytesAlone)
{
    // The inner writer is made while the outer one still holds bytes.
    const UID a = NewNote("outer", 1), b = NewNote("inner", 2);
    InterfacePtr<IDocTestNote> na(db, a, PMIID(IDocTestNote::kDefaultIID));
    InterfacePtr<IDocTestNote> nb(db, b, PMIID(IDocTestNote::kDefaultIID));
    const ImplementationID impl(kNoteImpl);
    PersistUtils::ImplementationWriter outer;
    ASSERT_TRUE(outer.Write(na, impl));
    {
        PersistUtils::ImplementationWriter inner;
        ASSERT_TRUE(inner.Write(nb, impl));
        // Adding an item to the inner writer must not reach the outer writer's bytes.
        inner.Bytes().Set(ImplementationID(7), std::vector<uint8>(100, 1));
        ImplementationBytes::Item item;
        ASSERT_TRUE(inner.Bytes().Find(impl, item));
        // Each writer's stored bytes equal a direct write of the same implementation.
        EXPECT_EQ(std::vector<uint8>(item.data, item.data + item.size), PersistUtils::WriteImplementation(nb, impl));
    }
    EXPECT_EQ(outer.Bytes().Count(), 1u);
    ImplementationBytes::Item item;
    ASSERT_TRUE(outer.Bytes().Find(impl, item));
    EXPECT_EQ(std::vector<uint8>(item.data, item.data + item.size), PersistUtils::WriteImplementation(na, impl));
    // An implementation that no factory writes gives false and adds nothing.
    EXPECT_FALSE(outer.Write(na, ImplementationID(0x7E1FF))) << "an implementation no factory writes";
    EXPECT_EQ(outer.Bytes().Count(), 1u);
}

TEST(ImplementationBytesTest, SetReplacesOrAddsAndEraseRemovesKeepingTheOthersIntact)
{
    using Items = std::vector<std::pair<uint32, std::string>>;
    struct Step
    {
        const char* what;
        // The 'a' step passes the target a pointer into the store's own bytes. "copy of its own
        // bytes" checks that Set copes when its source lies inside the store it is changing.
        char op; // 's' set, 'e' erase, 'a' set from the bytes of another item
        uint32 id;
        std::string bytes; // to set, or the ID of the item to copy from
        bool found;        // erase: whether there was an item
        Items after;
    };
    // Items stay in the order first set. A set on an existing ID changes it in place, whatever the
    // new size. An erased ID that is set again goes to the end: after erasing 2 and 1, setting 2
    // gives {3, 2}.
    const Step steps[] = {
        {"add", 's', 1, "abc", true, {{1, "abc"}}},
        {"add empty", 's', 2, "", true, {{1, "abc"}, {2, ""}}},
        {"add a third", 's', 3, "xy", true, {{1, "abc"}, {2, ""}, {3, "xy"}}},
        {"grow the first", 's', 1, "abcdefgh", true, {{1, "abcdefgh"}, {2, ""}, {3, "xy"}}},
        {"grow an empty one in the middle", 's', 2, "hello", true, {{1, "abcdefgh"}, {2, "hello"}, {3, "xy"}}},
        {"same size", 's', 1, "ABCDEFGH", true, {{1, "ABCDEFGH"}, {2, "hello"}, {3, "xy"}}},
        {"shrink the middle", 's', 2, "h", true, {{1, "ABCDEFGH"}, {2, "h"}, {3, "xy"}}},
        {"shrink to nothing", 's', 1, "", true, {{1, ""}, {2, "h"}, {3, "xy"}}},
        {"copy of its own bytes", 'a', 4, "3", true, {{1, ""}, {2, "h"}, {3, "xy"}, {4, "xy"}}},
        {"erase the middle", 'e', 2, "", true, {{1, ""}, {3, "xy"}, {4, "xy"}}},
        {"erase again", 'e', 2, "", false, {{1, ""}, {3, "xy"}, {4, "xy"}}},
        {"erase the first", 'e', 1, "", true, {{3, "xy"}, {4, "xy"}}},
        {"erase the last", 'e', 4, "", true, {{3, "xy"}}},
        {"re-add after erasing", 's', 2, "again", true, {{3, "xy"}, {2, "again"}}},
        {"erase all", 'e', 3, "", true, {{2, "again"}}},
        {"empty", 'e', 2, "", true, {}},
    };
    ImplementationBytes bytes;
    for (const Step& step : steps) {
        if (step.op == 's') {
            const auto* data = reinterpret_cast<const uint8*>(step.bytes.data());
            bytes.Set(ImplementationID(step.id), data, step.bytes.size());
        } else if (step.op == 'a') {
            ImplementationBytes::Item from;
            // For 'a', the bytes field holds the decimal ID of the item to copy from.
            ASSERT_TRUE(bytes.Find(ImplementationID(uint32(std::stoul(step.bytes))), from)) << step.what;
            bytes.Set(ImplementationID(step.id), from.data, from.size);
        } else {
            EXPECT_EQ(bytes.Erase(ImplementationID(step.id)), step.found) << step.what;
        }
        Items seen;
        for (const ImplementationBytes::Item& item : bytes)
            seen.emplace_back(item.id.Get(), std::string(reinterpret_cast<const char*>(item.data), item.size));
        EXPECT_EQ(seen, step.after) << step.what;
        EXPECT_EQ(bytes.Count(), step.after.size()) << step.what;
        EXPECT_EQ(bytes.Empty(), step.after.empty()) << step.what;
        // IDs 0 to 5 cover every ID the steps use (1 to 4) plus two that are never set, so Find
        // and Has are checked for both presence and absence.
        for (uint32 id = 0; id < 6; ++id) {
            auto expected = std::find_if(step.after.begin(), step.after.end(),
                                         [id](const std::pair<uint32, std::string>& i) { return i.first == id; });
            ImplementationBytes::Item item;
            const bool has = bytes.Find(ImplementationID(id), item);
            EXPECT_EQ(has, expected != step.after.end()) << step.what << " id " << id;
            EXPECT_EQ(bytes.Has(ImplementationID(id)), has) << step.what << " id " << id;
            if (has && expected != step.after.end()) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.data), item.size), expected->second)
                    << step.what << " id " << id;
            }
        }
    }
}

TEST_F(DocumentsTest, SessionDataRoundTrips)
{
    // Gives the session workspace class the note interface, so session data has a note to save and
    // load.
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kWorkspaceBoss), PMIID(IDocTestNote::kDefaultIID),
                                                ImplementationID(kNoteImpl));
    {
        InterfacePtr<IDocTestNote> note(
            static_cast<IDocTestNote*>(SessionData::QuerySessionWorkSpace(PMIID(IDocTestNote::kDefaultIID))));
        ASSERT_TRUE(note);
        note->Set(WideString("session"), 42);
    }
    const IDFile file(TempDir() + "/session.pmd");
    ASSERT_EQ(SessionData::Save(file), kSuccess);
    {
        InterfacePtr<IDocTestNote> note(
            static_cast<IDocTestNote*>(SessionData::QuerySessionWorkSpace(PMIID(IDocTestNote::kDefaultIID))));
        note->Set(WideString("changed"), 0);
    }
    // Loading a missing file fails.
    EXPECT_NE(SessionData::Load(IDFile(file.GetPath() + ".missing")), kSuccess);
    const IDFile docFile(TempDir() + "/doc.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, docFile), kSuccess);
    // Loading a document file as session data also fails.
    EXPECT_NE(SessionData::Load(docFile), kSuccess) << "a document is no session data";

    // Loading restores the saved values over "changed" and 0.
    ASSERT_EQ(SessionData::Load(file), kSuccess);
    InterfacePtr<IDocTestNote> note(
        static_cast<IDocTestNote*>(SessionData::QuerySessionWorkSpace(PMIID(IDocTestNote::kDefaultIID))));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->GetText().GetUTF8String(), "session");
    EXPECT_EQ(note->GetNumber(), 42);
}

TEST_F(DocumentsTest, ObjectsOutsideDataBasesCloneAndCompareByFields)
{
    InterfacePtr<IDocTestNote> a(CreateObject2<IDocTestNote>(kNoteBoss));
    a->Set(WideString("v"), 5);
    // The clone is a separate object whose fields compare equal, and changing one field makes them
    // differ.
    InterfacePtr<IDocTestNote> b(static_cast<IDocTestNote*>(PersistUtils::CloneBoss(a, PMIID(IDocTestNote::kDefaultIID))));
    ASSERT_TRUE(b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(PersistUtils::BossesEqual(a, b));
    b->Set(WideString("v"), 6);
    EXPECT_FALSE(PersistUtils::BossesEqual(a, b));
    // Objects made this way belong to no database.
    EXPECT_EQ(::GetDataBase(a), nullptr);
}

TEST_F(DocumentsTest, CopiesMapReferencesByTheClassRulesAndOwnership)
{
    // From here on, copying a swatch goes through CopySwatch.
    ObjectCopier::SetRule(kSwatchBoss, &CopySwatch);
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    IDataBase* target = ::GetDataBase(other);
    // The target already has a swatch named "Red", so the copier should reuse it instead of making
    // a new one.
    const UID targetRed = NewNote("Red", 2, kSwatchBoss, target);

    const UID red = NewNote("Red", 1, kSwatchBoss), blue = NewNote("Blue", 1, kSwatchBoss);
    const UID owned = NewNote("inner", 7), unrelated = NewNote("elsewhere", 0);
    const UID holder = NewNote("holder", 3, kHolderBoss);
    InterfacePtr<IDocTestHolder>(db, holder, PMIID(IDocTestHolder::kDefaultIID))->Set(red, owned, unrelated);
    const UID second = NewNote("second", 4, kHolderBoss);
    InterfacePtr<IDocTestHolder>(db, second, PMIID(IDocTestHolder::kDefaultIID))->Set(blue, holder, kInvalidUID);

    ObjectCopier copier(db, target);
    const UID copy = copier.Copy(holder);
    ASSERT_TRUE(target->IsValidUID(copy));
    EXPECT_FALSE(copier.Failed());
    // The copier remembers what it copied, so a second Copy of the same source returns the same
    // target UID.
    EXPECT_EQ(copier.Copy(holder), copy) << "copied once per copier";
    InterfacePtr<IDocTestHolder> copied(target, copy, PMIID(IDocTestHolder::kDefaultIID));
    EXPECT_EQ(TextOf(target, copy).GetUTF8String(), "holder");
    EXPECT_EQ(copied->GetSwatch(), targetRed) << "the rule matched the swatch by name";
    ASSERT_TRUE(target->IsValidUID(copied->GetOwned()));
    EXPECT_EQ(TextOf(target, copied->GetOwned()).GetUTF8String(), "inner");
    // The plain reference pointed at an object that was not copied, so it becomes kInvalidUID in
    // the target.
    EXPECT_EQ(copied->GetOther(), kInvalidUID) << "a reference to an object left behind is dropped";

    // A missing swatch is made; an owned object already copied is not copied again.
    const UID copy2 = copier.Copy(second);
    InterfacePtr<IDocTestHolder> copied2(target, copy2, PMIID(IDocTestHolder::kDefaultIID));
    EXPECT_EQ(target->GetClass(copied2->GetSwatch()), kSwatchBoss);
    EXPECT_EQ(TextOf(target, copied2->GetSwatch()).GetUTF8String(), "Blue");
    // second owns holder, which this copier already copied, so its owned reference names that
    // first copy.
    EXPECT_EQ(copied2->GetOwned(), copy);

    // Within one database, shared objects and references left behind stay as they are.
    ObjectCopier same(db, db);
    InterfacePtr<IDocTestHolder> duplicate(db, same.Copy(holder), PMIID(IDocTestHolder::kDefaultIID));
    EXPECT_EQ(duplicate->GetSwatch(), red);
    EXPECT_EQ(duplicate->GetOther(), unrelated);
    EXPECT_NE(duplicate->GetOwned(), owned);

    // Deleting deletes what is owned, and what that owns, and nothing shared or merely referenced.
    EXPECT_EQ(OwnedObjects::Of(db, second), std::vector<UID>{holder});
    EXPECT_TRUE(OwnedObjects::Delete(db, second));
    for (UID gone : {second, holder, owned})
        EXPECT_FALSE(db->IsValidUID(gone)) << gone.Get();
    for (UID kept : {red, blue, unrelated})
        EXPECT_TRUE(db->IsValidUID(kept)) << kept.Get();
    // Deleting an already deleted object returns false.
    EXPECT_FALSE(OwnedObjects::Delete(db, second));

    // Without the rule a swatch is an object like any other: left behind, its reference is dropped.
    ObjectCopier::SetRule(kSwatchBoss, nullptr);
    // With no rule, copying from target back to db leaves the swatch behind, so its plain
    // reference is dropped.
    ObjectCopier plain(target, db);
    InterfacePtr<IDocTestHolder> back(db, plain.Copy(copy), PMIID(IDocTestHolder::kDefaultIID));
    EXPECT_EQ(back->GetSwatch(), kInvalidUID);
    DocumentUtils::CloseDocument(other);
}

TEST_F(DocumentsTest, OwnershipLoopsAreCopiedAndDeletedOnce)
{
    const UID a = NewNote("a", 1, kHolderBoss), b = NewNote("b", 2, kHolderBoss);
    // a owns b and b owns a, and b also refers to a by plain reference, so ownership forms a loop.
    InterfacePtr<IDocTestHolder>(db, a, PMIID(IDocTestHolder::kDefaultIID))->Set(kInvalidUID, b, kInvalidUID);
    InterfacePtr<IDocTestHolder>(db, b, PMIID(IDocTestHolder::kDefaultIID))->Set(kInvalidUID, a, a);
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    IDataBase* target = ::GetDataBase(other);
    ObjectCopier copier(db, target);
    const UID copyA = copier.Copy(a);
    InterfacePtr<IDocTestHolder> ca(target, copyA, PMIID(IDocTestHolder::kDefaultIID));
    InterfacePtr<IDocTestHolder> cb(target, ca->GetOwned(), PMIID(IDocTestHolder::kDefaultIID));
    ASSERT_TRUE(cb);
    // The copier's record of copied objects stops the loop: b's copy owns a's copy instead of
    // starting another copy of a.
    EXPECT_EQ(cb->GetOwned(), copyA);
    EXPECT_EQ(cb->GetOther(), copyA) << "a reference to an object of the copy names the copy";
    // Deleting a removes both objects of the loop once each.
    EXPECT_TRUE(OwnedObjects::Delete(db, a));
    EXPECT_FALSE(db->IsValidUID(a));
    EXPECT_FALSE(db->IsValidUID(b));

    // A chain deeper than a copy nests (a damaged file's) fails the copy instead of the stack; deleting
    // walks it whole.
    std::vector<UID> chain{NewNote("link", 0, kHolderBoss)};
    // Builds a chain of kMaxCopyDepth + 11 holders, each owning the next.
    for (int32 i = 0; i < ObjectCopier::kMaxCopyDepth + 10; ++i) {
        chain.push_back(NewNote("link", i + 1, kHolderBoss));
        InterfacePtr<IDocTestHolder>(db, chain[chain.size() - 2], PMIID(IDocTestHolder::kDefaultIID))
            ->Set(kInvalidUID, chain.back(), kInvalidUID);
    }
    ObjectCopier deep(db, target);
    deep.Copy(chain.front());
    // The copy reports failure instead of nesting past the limit; deleting the same chain still
    // reaches its last link.
    EXPECT_TRUE(deep.Failed());
    EXPECT_TRUE(OwnedObjects::Delete(db, chain.front()));
    EXPECT_FALSE(db->IsValidUID(chain.back()));
    DocumentUtils::CloseDocument(other);
}

} // namespace

// ---- shared chunks ---------------------------------------------------------------------------------------

#include "HeapBytes.h"
#include "SharedChunks.h"

#include <random>

namespace {

// value is the payload; length is the weight PieceLength gives the sequence for position lookups.
struct Piece
{
    int32 value;
    int32 length;
    bool operator==(const Piece& o) const { return value == o.value && length == o.length; }
};
struct PieceLength
{
    int32 operator()(const Piece& p) const { return p.length; }
};
using Pieces = ChunkedSeq<Piece, PieceLength, 4>;
using BoxedPieces = ChunkedSeq<Piece, PieceLength, 4, true>;
// Groups of two to four chunks: groups and lists of groups split and join all the time.
using NarrowPieces = ChunkedSeq<Piece, PieceLength, 4, false, 2>;

// Reads every element by index and checks that against ToVector, so both read paths must agree.
template <class Pieces>
std::vector<Piece> Flat(const Pieces& seq)
{
    std::vector<Piece> out;
    for (size_t i = 0; i < seq.size(); ++i)
        out.push_back(seq[i]);
    EXPECT_EQ(out, seq.ToVector());
    return out;
}

// Runs 3000 random steps on the sequence and a std::vector side by side and checks after each step
// that reads, total weight and position lookups agree. The fixed seed makes a failure repeat
// exactly. Copies kept along the way are checked at the end: a later change to the sequence must
// not show in any of them.
template <class Pieces>
void FollowAPlainVector()
{
    std::mt19937 random(7);
    Pieces seq;
    std::vector<Piece> model;
    std::vector<std::pair<Pieces, std::vector<Piece>>> kept;
    for (int step = 0; step < 3000; ++step) {
        const size_t n = model.size();
        const int op = static_cast<int>(random() % 5);
        // Operations 0 and 1 insert, so insertion gets two chances in five. An empty sequence
        // always inserts, because the other operations need an element.
        if (op <= 1 || n == 0) { // insert 1-12 pieces
            const size_t at = n ? random() % (n + 1) : 0;
            std::vector<Piece> add(1 + random() % 12);
            for (Piece& p : add)
                p = Piece{static_cast<int32>(random() % 100), static_cast<int32>(random() % 4)};
            seq.insert(at, add.begin(), add.end());
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
        } else if (op == 2) { // erase a range
            // b is capped at n, so an erase never runs past the end and may be empty when a == b.
            const size_t a = random() % n, b = std::min(n, a + random() % 20);
            seq.erase(a, b);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(a), model.begin() + static_cast<std::ptrdiff_t>(b));
        } else if (op == 3) { // change one
            const size_t at = random() % n;
            // Mutable gives write access to one element. The new length changes the weights that
            // Find and TotalWeight must then reflect.
            seq.Mutable(at).length = model[at].length = static_cast<int32>(random() % 5);
        } else { // keep a copy to check later
            kept.emplace_back(seq, model);
        }
        // Reads right after a change see it.
        if (!model.empty()) {
            const size_t read = random() % model.size();
            ASSERT_EQ(seq[read], model[read]) << "step " << step;
        }
        // Positions: the first piece of non-zero length whose range holds the position.
        int64 total = 0;
        for (const Piece& p : model)
            total += p.length;
        ASSERT_EQ(seq.TotalWeight(), total);
        // The modulo would divide by zero with a total of 0, so position is then 0 and no piece is
        // expected to be found.
        const int64 position = total ? static_cast<int64>(random() % static_cast<uint64>(total)) : 0;
        int64 at = 0, start = -1;
        size_t expected = model.size();
        // A piece of length 0 has an empty range and is skipped. With lengths {0, 2, 0, 3},
        // position 2 skips index 0, misses [0,2) and the empty [2,2), and finds index 3 starting
        // at 2.
        for (size_t i = 0; i < model.size(); at += model[i++].length)
            if (position < at + model[i].length) {
                expected = i;
                start = at;
                break;
            }
        int64 found = -1;
        // When no piece holds the position, Find returns size() and found is not checked.
        ASSERT_EQ(seq.Find(position, &found), expected) << "step " << step;
        if (expected < model.size()) {
            EXPECT_EQ(found, start);
            EXPECT_EQ(seq.StartOf(expected), start);
        }
    }
    EXPECT_EQ(Flat(seq), model);
    for (const auto& k : kept)
        ASSERT_EQ(Flat(k.first), k.second) << "a kept copy changed with the sequence";
}

} // namespace

TEST(SharedChunksTest, ChunkedSeqFollowsAPlainVectorAndCopiesStayApart)
{
    FollowAPlainVector<Pieces>();
    FollowAPlainVector<BoxedPieces>();
    FollowAPlainVector<NarrowPieces>();
}

// Measures heap growth per change with 200 kept copies, each change touching one element, at two
// sequence lengths. Kept copies share what the change did not touch, so the cost should not grow
// with length: 500,000 elements may cost at most half again as much per change as 20,000.
TEST(SharedChunksTest, AChangeBesideAKeptCopyCostsTheSameHoweverLongTheSequence)
{
    // As undo keeps a story's runs: a copy is kept before each change, and the change copies what it must.
    using Runs = ChunkedSeq<Piece, PieceLength, 64, true>;
    constexpr int kChanges = 200;
    const auto bytesPerChange = [](size_t length) {
        Runs seq;
        seq.Assign(std::vector<Piece>(length, Piece{1, 2}));
        std::vector<Runs> kept;
        kept.reserve(kChanges);
        std::mt19937 random(3);
        const size_t before = testkit::HeapBytesInUse();
        for (int i = 0; i < kChanges; ++i) {
            kept.push_back(seq);
            const size_t at = random() % seq.size();
            if (i % 2)
                seq.Mutable(at).value = i;
            else
                seq.insert(at, Piece{i, 3});
            // The result is not used; the call is there so the index is rebuilt, and its cost
            // counted, at every step.
            seq.Find(static_cast<int64>(at)); // the index is rebuilt, as a story's lookups rebuild it
        }
        const size_t after = testkit::HeapBytesInUse();
        EXPECT_EQ(kept.front().TotalWeight(), static_cast<int64>(2 * length));
        // Half the 200 changes insert a piece of length 3: 2 × length + 3 × 100.
        EXPECT_EQ(seq.TotalWeight(), static_cast<int64>(2 * length + 3 * kChanges / 2));
        // Guards the unsigned subtraction against a heap that shrank during the run.
        return after > before ? (after - before) / kChanges : 0;
    };
    const size_t shorter = bytesPerChange(20000), longer = bytesPerChange(500000);
    EXPECT_GT(shorter, 0u);
    EXPECT_LE(longer, shorter * 3 / 2) << "bytes per change: " << shorter << " at 20,000 elements, " << longer
                                       << " at 500,000";
}

TEST(SharedChunksTest, ChunkedIntMapKeepsKeyOrderAndCopiesStayApart)
{
    ChunkedIntMap<int> map;
    for (int32 key : {300, 5, 64, 63, 0, -4, 1000})
        map[key] = key * 2;
    const ChunkedIntMap<int> copy = map;
    map.Erase(64);
    map[5] = 1;
    // Removes key 300, whose value 600 is the only one matching.
    map.EraseIf([](int v) { return v == 600; });
    std::vector<std::pair<int32, int>> seen, copied;
    map.ForEach([&](int32 k, int v) { seen.emplace_back(k, v); });
    copy.ForEach([&](int32 k, int v) { copied.emplace_back(k, v); });
    // Keys come out in numeric order, negatives first. Erasing 64 and overwriting 5 did not touch
    // the copy, which still has all seven entries.
    EXPECT_EQ(seen, (std::vector<std::pair<int32, int>>{{-4, -8}, {0, 0}, {5, 1}, {63, 126}, {1000, 2000}}));
    EXPECT_EQ(copied.size(), 7u);
    EXPECT_EQ(*copy.Find(5), 10);
    EXPECT_EQ(map.Size(), 5u);
    EXPECT_EQ(map.LastKey(), 1000);
    EXPECT_EQ(map.Find(64), nullptr);

    // Keys far apart (grid IDs of a large table): order, last key and copies hold across the whole range.
    ChunkedIntMap<int> wide;
    // Keys spread from 12 to 300,000, including pairs on either side of 4096 and 8192.
    for (int32 key : {70000, 4095, 4096, 12, 8191, 8192, 300000})
        wide[key] = key;
    const ChunkedIntMap<int> before = wide;
    wide[4096] = -1;
    wide.Erase(300000);
    wide[150000] = 7;
    std::vector<int32> keys, keptKeys;
    wide.ForEach([&](int32 k, int) { keys.push_back(k); });
    before.ForEach([&](int32 k, int) { keptKeys.push_back(k); });
    // The change to 4096, the erase of 300,000 and the new 150,000 show only in wide. before keeps
    // its own keys, values and last key.
    EXPECT_EQ(keys, (std::vector<int32>{12, 4095, 4096, 8191, 8192, 70000, 150000}));
    EXPECT_EQ(keptKeys, (std::vector<int32>{12, 4095, 4096, 8191, 8192, 70000, 300000}));
    EXPECT_EQ(*before.Find(4096), 4096);
    EXPECT_EQ(*wide.Find(4096), -1);
    EXPECT_EQ(wide.LastKey(), 150000);
    EXPECT_EQ(before.LastKey(), 300000);
    EXPECT_EQ(wide.Find(100000), nullptr);
}
