/*
 * Tests paragraph and character styles on a one-story document: inheritance of attributes through
 * parents, refused styles and parents, how styles and overrides split and merge the runs of the
 * character and paragraph attribute strands, undo and redo, and save and reopen. Attributes are
 * two test value classes, a size and a color; Attrs builds them and Show prints them as
 * "size,color". SetUp starts the host and registers those classes, then builds the document, the
 * story "Hello world\rSecond", and the strands, command source and style table each test uses.
 * TearDown releases them in reverse order before stopping the host. StyleRuns prints a strand as
 * runs with style names, so one string checks a whole layout.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttributeStrand.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "TempFolder.h"
#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const ClassID kSizeAttr(0x7E311), kColorAttr(0x7E312);

/// A list of test attributes: size, then color; a value below 0 leaves the class out.
AttributeBossList Attrs(int32 size, int32 color = -1)
{
    AttributeBossList list;
    // A negative value skips its class, so Attrs(-1, 7) holds only color 7 and Show prints it as
    // "-,7".
    for (auto [cls, v] : {std::make_pair(kSizeAttr, size), std::make_pair(kColorAttr, color)})
        if (v >= 0) {
            InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(cls));
            attr->Set(v);
            list.ApplyAttribute(attr);
        }
    return list;
}

/// A list as "size,color" with - for an absent class.
std::string Show(const AttributeBossList& list)
{
    std::string out;
    for (ClassID cls : {kSizeAttr, kColorAttr}) {
        InterfacePtr<ITestValueAttr> attr(static_cast<ITestValueAttr*>(list.QueryByClassID(cls, ITestValueAttr::kDefaultIID)));
        out += (out.empty() ? "" : ",") + (attr ? std::to_string(attr->Get()) : std::string("-"));
    }
    return out;
}

const ClassID kChars(kCharAttrStrandBoss), kParas(kParaAttrStrandBoss);

class StylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        // The test attribute classes must be registered before Attrs can create them.
        testkit::DefineTestValueAttrs({{kSizeAttr, "kSizeAttr"}, {kColorAttr, "kColorAttr"}});
        doc.reset(DocumentUtils::NewDocument());
        db = ::GetDataBase(doc);
        // Two paragraphs: 12 characters up to and including the return, then "Second"; the runs
        // below add up to 19, one more than the 18 typed characters.
        story = TextUtils::CreateStory(db, WideString::FromUTF8("Hello world\rSecond"));
        model.reset(static_cast<ITextModel*>(story.Instantiate(PMIID(IID_ITEXTMODEL))));
        chars.reset(static_cast<IAttributeStrand*>(model->QueryStrand(kChars, PMIID(IID_IATTRIBUTESTRAND))));
        paras.reset(static_cast<IAttributeStrand*>(model->QueryStrand(kParas, PMIID(IID_IATTRIBUTESTRAND))));
        cmds.reset(static_cast<ITextModelCmds*>(model->QueryInterface(PMIID(IID_ITEXTMODELCMDS))));
        styles.reset(TextStyleUtils::QueryStyleTable(db));
    }
    void TearDown() override
    {
        // Every interface is released before the document and the host go.
        styles.reset();
        cmds.reset();
        paras.reset();
        chars.reset();
        model.reset();
        doc.reset();
        Host::Stop();
    }

    ErrorCode Run(ICommand* raw)
    {
        // The InterfacePtr takes over the raw command, and a null command becomes kFailure instead
        // of being processed.
        InterfacePtr<ICommand> cmd(raw);
        return cmd ? CmdUtils::ProcessCommand(cmd) : kFailure;
    }
    ErrorCode ApplyStyle(int32 start, int32 length, UID style, ClassID strand, bool16 clearConflicting = kFalse,
                         bool16 clearAll = kFalse, bool16 keepCharStyles = kTrue)
    {
        return Run(cmds->ApplyStyleCmd(start, length, style, strand, clearConflicting, clearAll, keepCharStyles));
    }
    std::string Name(UID style) const
    {
        InterfacePtr<IStyleInfo> info(db, style, PMIID(IID_ISTYLEINFO));
        return info ? info->GetName().GetUTF8String() : "?";
    }
    /// The runs of a strand as "start+length:style name".
    std::string StyleRuns(IAttributeStrand* strand) const
    {
        std::string out;
        for (int32 i = 0; i < strand->CountRuns(); ++i) {
            int32 start = 0, length = 0;
            strand->GetNthRun(i, &start, &length);
            out += (out.empty() ? "" : " ") + std::to_string(start) + "+" + std::to_string(length) + ":" +
                   Name(strand->GetStyleUID(start));
        }
        return out;
    }

    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    UIDRef story;
    InterfacePtr<ITextModel> model;
    InterfacePtr<IAttributeStrand> chars, paras;
    InterfacePtr<ITextModelCmds> cmds;
    InterfacePtr<IStyleTable> styles;
};

TEST_F(StylesTest, StylesResolveThroughTheirParentsAndListByKind)
{
    ASSERT_TRUE(styles);
    // A new document has no default paragraph style until the first paragraph style is created.
    EXPECT_FALSE(styles->GetDefaultStyle(kParagraphStyle).IsValid());
    const UID body = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Body", kInvalidUID, Attrs(10, 1));
    const UID head = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Head", body, Attrs(14));
    const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Bold", kInvalidUID, Attrs(-1, 7));
    ASSERT_TRUE(body.IsValid() && head.IsValid() && bold.IsValid());

    // The first style of a kind brings the kind's default, which the others are based on by default.
    EXPECT_EQ(styles->CountStyles(kParagraphStyle), 3);
    EXPECT_EQ(Name(styles->GetNthStyle(kParagraphStyle, 0)), "[Basic Paragraph]");
    EXPECT_EQ(Name(styles->GetDefaultStyle(kCharacterStyle)), "[None]");
    EXPECT_EQ(styles->FindByName(kParagraphStyle, "Head"), head);
    EXPECT_FALSE(styles->FindByName(kCharacterStyle, "Head").IsValid());
    InterfacePtr<IStyleInfo> info(db, body, PMIID(IID_ISTYLEINFO));
    // Body was created with kInvalidUID as parent, so it is based on the paragraph default.
    EXPECT_EQ(info->GetBasedOn(), styles->GetDefaultStyle(kParagraphStyle));
    EXPECT_EQ(info->GetKind(), kParagraphStyle);

    // Head sets only size 14 and takes color 1 from Body, giving "14,1".
    EXPECT_EQ(Show(TextStyleUtils::GetResolvedAttributes(db, head)), "14,1");
    EXPECT_EQ(Show(TextStyleUtils::GetResolvedAttributes(db, body)), "10,1");
    // A parent's change shows in its children.
    ASSERT_EQ(Run(TextStyleUtils::EditStyleCmd(UIDRef(db, body), styles->GetDefaultStyle(kParagraphStyle), Attrs(10, 3))),
              kSuccess);
    // Head itself was not edited, yet it now resolves Body's new color 3.
    EXPECT_EQ(Show(TextStyleUtils::GetResolvedAttributes(db, head)), "14,3");
}

TEST_F(StylesTest, BadStylesAndParentsAreRefused)
{
    const UID body = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Body", kInvalidUID, Attrs(10));
    const UID head = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Head", body, Attrs(14));
    const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Bold", kInvalidUID, Attrs(-1, 7));
    const int32 before = styles->CountStyles(kParagraphStyle);
    struct Case
    {
        const char* what;
        const char* name;
        UID parent;
    } const cases[] = {{"empty name", "", kInvalidUID},
                       {"taken name", "Body", kInvalidUID},
                       {"parent of another kind", "X", bold},
                       {"parent that is no style", "Y", story.GetUID()}};
    for (const Case& c : cases) {
        InterfacePtr<ICommand> cmd(TextStyleUtils::CreateStyleCmd(db, kParagraphStyle, c.name, c.parent, Attrs(1)));
        // Each case fails with kStyleError: an empty name, a name already used, a character style
        // as parent, and the story's UID, which is no style.
        EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kStyleError) << c.what;
    }
    EXPECT_EQ(styles->CountStyles(kParagraphStyle), before);

    // Basing Body on Head would close a cycle; basing Head on itself too.
    EXPECT_EQ(Run(TextStyleUtils::EditStyleCmd(UIDRef(db, body), head, Attrs(1))), kStyleError);
    EXPECT_EQ(Run(TextStyleUtils::EditStyleCmd(UIDRef(db, head), head, Attrs(1))), kStyleError);
    // Both edits were refused, so Head still resolves to 14 with no color, since Body's Attrs(10)
    // has none.
    EXPECT_EQ(Show(TextStyleUtils::GetResolvedAttributes(db, head)), "14,-");
    // A style of the wrong kind for the strand changes nothing.
    EXPECT_EQ(ApplyStyle(0, 5, bold, kParas), kStyleError);
    EXPECT_EQ(ApplyStyle(0, 5, body, kChars), kStyleError);
    EXPECT_EQ(chars->CountRuns(), 1);
    EXPECT_EQ(paras->CountRuns(), 1);
}

TEST_F(StylesTest, StyleRunsSplitAtRangeEdgesAndMergeBack)
{
    const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Bold", kInvalidUID, Attrs(-1, 7));
    const UID head = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Head", kInvalidUID, Attrs(14));
    ASSERT_EQ(ApplyStyle(6, 3, bold, kChars), kSuccess);
    // Bold on 6..8 splits the single run in three: 6 before, 3 bold, and 19 - 9 = 10 after.
    EXPECT_EQ(StyleRuns(chars), "0+6:[None] 6+3:Bold 9+10:[None]");
    int32 count = 0, start = 0;
    // The call also gives the run's start and the characters left from the position: 6 + 3 - 7 =
    // 2.
    EXPECT_EQ(chars->GetStyleUID(7, &count, &start), bold);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(start, 6);
    EXPECT_FALSE(chars->GetStyleUID(model->TotalLength()).IsValid());

    // A paragraph style covers whole paragraphs, whatever part of them the range holds.
    ASSERT_EQ(ApplyStyle(3, 1, head, kParas), kSuccess);
    // Position 3 lies in the first paragraph, so Head covers all of 0..11 including the return,
    // and the second paragraph's 7 keep the default.
    EXPECT_EQ(StyleRuns(paras), "0+12:Head 12+7:[Basic Paragraph]");

    // Inserted text takes the style of the character before it.
    ASSERT_EQ(model->Insert(8, WideString("XY")), kSuccess);
    // Inserting 2 at 8, inside the bold run, grows it from 3 to 5 and moves the next run to 11;
    // the total becomes 21.
    EXPECT_EQ(StyleRuns(chars), "0+6:[None] 6+5:Bold 11+10:[None]");

    // Giving the text the default style again leaves one run.
    ASSERT_EQ(ApplyStyle(0, model->TotalLength(), styles->GetDefaultStyle(kCharacterStyle), kChars), kSuccess);
    EXPECT_EQ(StyleRuns(chars), "0+21:[None]");
}

TEST_F(StylesTest, ApplyingAStyleKeepsOrClearsTheRunsOverrides)
{
    const UID big = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Big", kInvalidUID, Attrs(20));
    struct Case
    {
        bool16 clearConflicting;
        bool16 clearAll;
        const char* overrides; // at 0 after the style is applied
    } const cases[] = {{kFalse, kFalse, "5,9"}, {kTrue, kFalse, "-,9"}, {kFalse, kTrue, "-,-"}, {kTrue, kTrue, "-,-"}};
    // Big sets only size, so clearConflicting drops the size override and keeps color 9, while
    // clearAll drops both.
    for (const Case& c : cases) {
        ASSERT_EQ(Run(cmds->ApplyOverridesCmd(0, 5, Attrs(5, 9), kChars)), kSuccess);
        ASSERT_EQ(ApplyStyle(0, 3, big, kChars, c.clearConflicting, c.clearAll), kSuccess);
        EXPECT_EQ(chars->GetStyleUID(0), big);
        EXPECT_EQ(Show(chars->GetRunAttributes(0)), c.overrides) << c.clearConflicting << c.clearAll;
        // Outside the range the overrides stay.
        EXPECT_EQ(Show(chars->GetRunAttributes(3)), "5,9");
        // Attrs(0, 0) names both classes; clearing them over the whole text lets the next pass
        // start without overrides.
        ASSERT_EQ(Run(cmds->ClearOverridesCmd(0, model->TotalLength(), Attrs(0, 0), kChars)), kSuccess);
        EXPECT_EQ(Show(chars->GetRunAttributes(3)), "-,-");
    }
}

TEST_F(StylesTest, ParagraphStyleCanResetTheCharacterStylesOfItsText)
{
    const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Bold", kInvalidUID, Attrs(-1, 7));
    const UID head = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Head", kInvalidUID, Attrs(14));
    ASSERT_EQ(ApplyStyle(0, 16, bold, kChars), kSuccess);
    ASSERT_EQ(Run(cmds->ApplyOverridesCmd(0, 2, Attrs(3), kChars)), kSuccess);
    ASSERT_EQ(ApplyStyle(12, 1, head, kParas), kSuccess);
    // The size override on 0..1 splits Bold into two runs with the same style; applying Head with
    // keepCharStyles on leaves the character runs as they were.
    EXPECT_EQ(StyleRuns(chars), "0+2:Bold 2+14:Bold 16+3:[None]");
    ASSERT_EQ(ApplyStyle(0, 1, head, kParas, kFalse, kFalse, kFalse), kSuccess);
    // With keepCharStyles off, the first paragraph, 0..11, goes back to [None] without overrides,
    // while 12..15 in the second paragraph stay Bold.
    EXPECT_EQ(StyleRuns(chars), "0+12:[None] 12+4:Bold 16+3:[None]");
    EXPECT_EQ(Show(chars->GetRunAttributes(0)), "-,-");
}

TEST_F(StylesTest, StyleCommandsAreUndoneAndRedone)
{
    const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Bold", kInvalidUID, Attrs(-1, 7));
    {
        // Everything done while seq lives is one undo step, so a single Undo removes Italic, the
        // Bold range and the override together.
        CmdUtils::SequenceContext seq;
        ASSERT_TRUE(TextStyleUtils::CreateStyle(db, kCharacterStyle, "Italic", bold, Attrs(1)).IsValid());
        ASSERT_EQ(ApplyStyle(0, 5, bold, kChars), kSuccess);
        ASSERT_EQ(Run(cmds->ApplyOverridesCmd(2, 2, Attrs(4), kChars)), kSuccess);
    }
    // Bold on 0..4 is split by the override on 2..3 into 2 + 2 + 1, then 14 characters have no
    // style.
    EXPECT_EQ(StyleRuns(chars), "0+2:Bold 2+2:Bold 4+1:Bold 5+14:[None]");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(StyleRuns(chars), "0+19:[None]");
    EXPECT_EQ(styles->CountStyles(kCharacterStyle), 2);
    EXPECT_FALSE(styles->FindByName(kCharacterStyle, "Italic").IsValid());
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(chars->CountRuns(), 4);
    EXPECT_TRUE(styles->FindByName(kCharacterStyle, "Italic").IsValid());
    // The first undo step made the defaults and Bold.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    // After Bold's creation is undone, no character style is left, not even [None].
    EXPECT_EQ(styles->CountStyles(kCharacterStyle), 0);
}

TEST_F(StylesTest, StylesAndRunStylesSurviveSaveAndReopen)
{
    const UID body = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Body", kInvalidUID, Attrs(10));
    const UID lead = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Lead", body, Attrs(-1, 2));
    const UID bold = TextStyleUtils::CreateStyle(db, kCharacterStyle, "Bold", kInvalidUID, Attrs(-1, 7));
    // Lead applied at 12 covers the second paragraph, so position 14 must still read Lead after
    // reopening.
    ASSERT_EQ(ApplyStyle(12, 1, lead, kParas), kSuccess);
    ASSERT_EQ(ApplyStyle(1, 2, bold, kChars), kSuccess);
    ASSERT_EQ(Run(cmds->ApplyOverridesCmd(2, 1, Attrs(8), kChars)), kSuccess);

    const testkit::TempFolder folder("styles");
    const IDFile file(folder.File("styles.pmd"));
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    IDataBase* db2 = ::GetDataBase(again);
    InterfacePtr<IStyleTable> styles2(TextStyleUtils::QueryStyleTable(db2));
    ASSERT_TRUE(styles2);
    // The reopened document keeps UIDs, so the style and story are found under the original UIDs.
    EXPECT_EQ(styles2->FindByName(kParagraphStyle, "Lead"), lead);
    // Lead sets color 2 and takes size 10 from Body, so inheritance survives reopening.
    EXPECT_EQ(Show(TextStyleUtils::GetResolvedAttributes(db2, lead)), "10,2");
    InterfacePtr<ITextModel> model2(db2, story.GetUID(), PMIID(IID_ITEXTMODEL));
    InterfacePtr<IAttributeStrand> chars2(static_cast<IAttributeStrand*>(model2->QueryStrand(kChars, PMIID(IID_IATTRIBUTESTRAND))));
    InterfacePtr<IAttributeStrand> paras2(static_cast<IAttributeStrand*>(model2->QueryStrand(kParas, PMIID(IID_IATTRIBUTESTRAND))));
    EXPECT_EQ(chars2->GetStyleUID(2), bold);
    EXPECT_EQ(paras2->GetStyleUID(14), lead);
    EXPECT_EQ(chars2->CountRuns(), chars->CountRuns());
    // GetRunAttributes at 2 shows only the size 8 override, not Bold's color.
    EXPECT_EQ(Show(chars2->GetRunAttributes(2)), "8,-");
}

} // namespace
