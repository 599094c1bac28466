#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ForeignPlugIns.h"
#include "Host.h"
#include "ISession.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// A reader's text-type value: a name and a flag, "Undefined" by default.
class TextType
{
public:
    TextType() = default;
    TextType(const WideString& name, bool16 flag) : fName(name), fFlag(flag) {}
    virtual ~TextType() = default;
    const WideString& GetName() const { return fName; }
    bool16 GetFlag() const { return fFlag; }
    // Reads or writes the name first and the flag second, so a stream written by this method reads
    // back through it. A default-constructed value stands for "Undefined" with kFalse.
    void ReadWrite(IPMStream* s)
    {
        fName.ReadWrite(s);
        s->XferBool(fFlag);
    }

private:
    WideString fName{"Undefined"};
    bool16 fFlag = kFalse;
};

/// The reader's declaration of the other plug-in's interface.
class ITextTypeReader : public IPMUnknown
{
public:
    virtual void SetTextType(const TextType& type) = 0;
    virtual TextType GetTextType() const = 0;
};

std::string NameOf(const UIDRef& item)
{
    InterfacePtr<ITextTypeReader> face(item, PMIID(testkit::kForeignTextTypeIID));
    return face ? face->GetTextType().GetName().GetUTF8String() : "<none>";
}

TEST(ForeignPlugIns, TextTypeStandInIsKeptWithThePageItem)
{
    testkit::ScopedHost host;
    testkit::DefineTextTypeStandIn<ITextTypeReader, TextType>();
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Types")));
    IDataBase* db = ::GetDataBase(doc);
    const UIDRef root = PageItemUtils::GetDocumentRoot(db);
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 10, 10), WideString("t"));
    EXPECT_EQ(NameOf(frame), "Undefined");
    EXPECT_EQ(NameOf(root), "<none>") << "only page items carry it";

    {
        // The set runs inside a sequence so that it forms one undo step. The Undo below then
        // restores "Undefined", and Redo brings back "Body" before the save.
        CmdUtils::SequenceContext seq;
        ASSERT_TRUE((testkit::SetTextType<ITextTypeReader, TextType>(frame, TextType(WideString("Body"), kTrue))));
    }
    EXPECT_EQ(NameOf(frame), "Body");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(NameOf(frame), "Undefined");
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);

    const testkit::TempFolder folder("foreign");
    const std::string path = folder.File("doc.pgmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess);
    DocumentUtils::CloseDocument(doc);
    doc.reset(DocumentUtils::OpenDocument(IDFile(path)));
    ASSERT_TRUE(doc);
    // The reopened database keeps the frame's UID, so the old UID finds the item in the new
    // database.
    const UIDRef reopened(::GetDataBase(doc), frame.GetUID());
    EXPECT_EQ(NameOf(reopened), "Body");
    InterfacePtr<ITextTypeReader> face(reopened, PMIID(testkit::kForeignTextTypeIID));
    // The flag is checked as well, showing that both fields written by ReadWrite went through the
    // file.
    EXPECT_TRUE(face->GetTextType().GetFlag());
    DocumentUtils::CloseDocument(doc);
}

TEST(ForeignPlugIns, SessionInterfaceIsPresentForTheScopeOnly)
{
    testkit::ScopedHost host;
    auto present = [] {
        // Looks for the foreign ID on the execution-context session; the cast reduces the
        // InterfacePtr to presence alone.
        InterfacePtr<IPMUnknown> face(GetExecutionContextSession(), PMIID(testkit::kForeignSessionIID));
        return static_cast<bool>(face);
    };
    EXPECT_FALSE(present());
    {
        testkit::ScopedSessionInterface session;
        EXPECT_TRUE(present());
    }
    EXPECT_FALSE(present());
}

} // namespace
