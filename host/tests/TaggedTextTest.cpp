/*
 * Checks that tagged-text import and export carry a character attribute and escaped characters
 * through a story. SetUp starts the host, registers NoteAttr and offers its class as a tagged-text
 * attribute service provider, so the importer can resolve the "cNote" and "cn" tags. It then makes
 * a document holding an empty story. Text and NoteAt read back the characters and the note on each
 * one.
 */
#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "IAttrImportExport.h"
#include "IAttributeStrand.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TaggedText.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32 kNoteAttrBoss = 0x7E301;
constexpr uint32 kNoteAttrImpl = 0x7E301;

/// A character attribute with a text value that travels in tagged text as "<cNote:value>".
class NoteAttr : public CPMUnknown<IAttrImportExport>
{
public:
    explicit NoteAttr(IPMUnknown* boss) : CPMUnknown<IAttrImportExport>(boss) {}
    PMString GetTagName() const override { return PMString("cNote", PMString::kDontTranslateDuringCall); }
    PMString GetShortTagName() const override { return PMString("cn", PMString::kDontTranslateDuringCall); }
    void BeginImport() override {}
    int32 ImportValue(const PMString& value) override
    {
        // A nonzero result rejects the value; the test shows that a rejected tag adds no note
        // while the import still succeeds.
        if (value.UTF16() == u"bad")
            return 1;
        PreDirty();
        fValue = value.AsWide();
        return 0;
    }
    ImplementationID GetValueImplementation() const override { return ImplementationID(kNoteAttrImpl); }
    ClassID GetAttributeClass() const override { return ClassID(kNoteAttrBoss); }
    void ExportValue(IPMStream* out, int32, void*) const override
    {
        // Writes the bare value as UTF-8; an empty value writes zero bytes, which gives the
        // "<cNote:>" seen in the export.
        std::string bytes = fValue.GetUTF8String();
        out->XferByte(reinterpret_cast<uint8*>(&bytes[0]), static_cast<uint32>(bytes.size()));
    }
    void ReadWrite(IPMStream* s, ImplementationID) { fValue.ReadWrite(s); }
    WideString fValue;
};

class TaggedTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        HostFactories::RegisterPersistent<NoteAttr>(kNoteAttrImpl);
        HostFactories::DefineClass(kNoteAttrBoss, "kNoteAttrBoss", {{IID_IATTRIMPORTEXPORT, kNoteAttrImpl}});
        ObjectModel::Instance().AddServiceProvider(ServiceID(kTaggedTextAttrService), ClassID(kNoteAttrBoss));
        fDoc.reset(DocumentUtils::NewDocument());
        // A new story holds only its final return, so Text reads "\r" when nothing is imported.
        fText = InterfacePtr<ITextModel>(TextUtils::CreateStory(::GetDataBase(fDoc.get())), PMIID(IID_ITEXTMODEL));
    }
    void TearDown() override
    {
        fText.reset();
        DocumentUtils::CloseDocument(fDoc.get());
        fDoc.reset();
        Host::Stop();
    }
    std::string Text() const
    {
        WideString all;
        fText->GetText(0, fText->TotalLength(), all);
        return all.GetUTF8String();
    }
    std::string NoteAt(int32 i) const
    {
        InterfacePtr<IAttributeStrand> strand(static_cast<IAttributeStrand*>(
            fText->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        InterfacePtr<IAttrImportExport> note(static_cast<IAttrImportExport*>(
            strand->QueryAttributeAt(i, ClassID(kNoteAttrBoss), PMIID(IID_IATTRIMPORTEXPORT))));
        return note ? static_cast<NoteAttr*>(note.get())->fValue.GetUTF8String() : "-";
    }

    InterfacePtr<IDocument> fDoc;
    InterfacePtr<ITextModel> fText;
};

TEST_F(TaggedTextTest, AttributesAndEscapedTextRoundTrip)
{
    // Reading: "\\<" is a literal "<" and "<cNote:>" ends the note. The rejected "<cn:bad>" and
    // the unknown "<cUnknown:1>" add nothing, leaving a b < c d e f.
    ASSERT_EQ(TaggedText::Import(fText.get(), 0, "a<cNote:x<0x00E9>>b\\<c<cNote:>d<cn:bad>e<cUnknown:1>f"),
              kSuccess);
    EXPECT_EQ(Text(), "ab<cdef\r");
    // Only b, < and c lie between the note's start and its empty tag, so indices 1 to 3 carry the
    // value, with its escape turned into UTF-8 bytes.
    const std::string notes[] = {"-", "x\xc3\xa9", "x\xc3\xa9", "x\xc3\xa9", "-", "-", "-"};
    for (int32 i = 0; i < 7; ++i)
        EXPECT_EQ(NoteAt(i), notes[i]) << i;

    std::string out;
    // Characters 0 to 5, a through e: the note's end comes out as an empty tag and "<" is escaped
    // again. A range past the story's length fails.
    ASSERT_EQ(TaggedText::Export(fText.get(), 0, 6, kTaggedTextASCII, out), kSuccess);
    EXPECT_EQ(out, "a<cNote:x\xc3\xa9>b\\<c<cNote:>de");
    EXPECT_EQ(TaggedText::Export(fText.get(), 0, 99, kTaggedTextASCII, out), kFailure);
}

TEST_F(TaggedTextTest, MalformedTextInsertsNothing)
{
    for (const char* bad : {"a<cNote:x", "a>b", "a<b", "a\\"}) {
        // Open tags, a stray ">" and a trailing backslash each fail, and none of the text before
        // the fault is inserted.
        EXPECT_EQ(TaggedText::Import(fText.get(), 0, bad), kFailure) << bad;
        EXPECT_EQ(Text(), "\r") << bad;
    }
}

} // namespace
