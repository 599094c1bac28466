#include "BossObject.h"
#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "FactoryTemplates.h"
#include "Host.h"
#include "HostFactories.h"
#include "IPMStream.h"
#include "IStoryList.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

/// A persistent note for these tests: a text and a number.
class IDocTestNote : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E101);
    virtual void Set(const WideString& text, int32 number) = 0;
    virtual WideString GetText() const = 0;
    virtual int32 GetNumber() const = 0;
};

namespace {

const ClassID kNoteBoss(0x7E101);
constexpr uint32 kNoteImpl = 0x7E101;

class DocTestNote : public CPMUnknown<IDocTestNote>
{
public:
    explicit DocTestNote(IPMUnknown* boss) : CPMUnknown<IDocTestNote>(boss) {}
    void Set(const WideString& text, int32 number) override
    {
        if (text == fText && number == fNumber)
            return;
        PreDirty();
        fText = text;
        fNumber = number;
    }
    WideString GetText() const override { return fText; }
    int32 GetNumber() const override { return fNumber; }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fText.ReadWrite(s);
        s->XferInt32(fNumber);
    }

private:
    WideString fText;
    int32 fNumber = 0;
};

std::string TempDir()
{
    char tmpl[] = "/tmp/documentsXXXXXX";
    return mkdtemp(tmpl);
}

class DocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        HostFactories::RegisterPersistent<DocTestNote>(kNoteImpl);
        HostFactories::DefineClass(kNoteBoss.Get(), "kNoteBoss", {{IDocTestNote::kDefaultIID, kNoteImpl}});
        doc.reset(DocumentUtils::NewDocument(PMString("Doc", PMString::kDontTranslateDuringCall)));
        db = ::GetDataBase(doc);
    }
    void TearDown() override
    {
        doc.reset();
        Host::Stop();
    }

    UID NewNote(const char* text, int32 number)
    {
        const UID uid = db->NewUID(kNoteBoss);
        InterfacePtr<IDocTestNote> note(db, uid, PMIID(IDocTestNote::kDefaultIID));
        note->Set(WideString::FromUTF8(text), number);
        return uid;
    }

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
    EXPECT_EQ(db->NewUID(ClassID(0x7E1FF)), kInvalidUID) << "an undefined class makes no object";

    EXPECT_FALSE(db->DeleteUID(db->GetRootUID()));
    EXPECT_TRUE(db->DeleteUID(uid));
    EXPECT_FALSE(IsValidUID(db, uid));
    EXPECT_FALSE(db->DeleteUID(uid));
    EXPECT_EQ(db->Instantiate(uid, PMIID(IDocTestNote::kDefaultIID)), nullptr);
    EXPECT_EQ(::GetUIDRef(nullptr), UIDRef::gNull);
}

TEST_F(DocumentsTest, PreDirtyIsCountedOnlyForRealChanges)
{
    const UID uid = NewNote("a", 1);
    InterfacePtr<IDocTestNote> note(db, uid, PMIID(IDocTestNote::kDefaultIID));
    const int32 objectBefore = GetPreDirtyCount(note), dbBefore = db->GetPreDirtyCount();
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
    const UID b = NewNote("zweite \xC3\xA9", -3);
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
    EXPECT_EQ(DocumentUtils::GetOpenDocuments().size(), 1u);
}

TEST_F(DocumentsTest, MalformedOrMissingFilesDoNotOpen)
{
    const std::string dir = TempDir();
    const IDFile good(dir + "/good.pmd");
    NewNote("x", 1);
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, good), kSuccess);
    std::ifstream in(good.GetPath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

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

TEST_F(DocumentsTest, SessionDataRoundTrips)
{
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
    EXPECT_NE(SessionData::Load(IDFile(file.GetPath() + ".missing")), kSuccess);
    const IDFile docFile(TempDir() + "/doc.pmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, docFile), kSuccess);
    EXPECT_NE(SessionData::Load(docFile), kSuccess) << "a document is no session data";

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
    InterfacePtr<IDocTestNote> b(static_cast<IDocTestNote*>(PersistUtils::CloneBoss(a, PMIID(IDocTestNote::kDefaultIID))));
    ASSERT_TRUE(b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(PersistUtils::BossesEqual(a, b));
    b->Set(WideString("v"), 6);
    EXPECT_FALSE(PersistUtils::BossesEqual(a, b));
    EXPECT_EQ(::GetDataBase(a), nullptr);
}

} // namespace
