/*
 * Tests for the paragraph-style-sequence pass command, which copies a source text frame's run of
 * paragraph styles onto each target story and, when asked, its optical-margin story options. The
 * fixture builds text frames whose paragraphs carry chosen styles, hands them to PassInSequence
 * with a list of attribute codes, and then reads each story back as a line of style names and a
 * line of margin settings. A command journal and a fault injector let the tests check which
 * commands ran, in what order, and what is left behind when one fails.
 */
#include "AttributeBossList.h"
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "FaultInjector.h"
#include "GildensDocumentTest.h"
#include "GildensID.h"
#include "Host.h"
#include "IAttrValue.h"
#include "IAttributeStrand.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "IStyleInfo.h"
#include "ITextModel.h"
#include "ITextStoryOptions.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TextStyleUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Code = AttributeCodes;

namespace {

class PassParaStyleSequenceCmdTest : public GildensDocumentTest
{
protected:
    PassParaStyleSequenceCmdTest() : GildensDocumentTest("Sequences") {}

    // Paragraph styles made afresh for every test; tests compare them through their names, as read
    // by Styles.
    UID head, body, end, plain;

    void SetUp() override
    {
        GildensDocumentTest::SetUp();
        // A fatal failure in the base setup leaves no usable document, so the styles are not
        // created.
        if (HasFatalFailure())
            return;
        head = Style("Head");
        body = Style("Body");
        end = Style("End");
        plain = Style("Plain");
    }

    // Creates an empty paragraph style with no parent style (kInvalidUID) and no attributes, so
    // every difference between styles is its name.
    UID Style(const char* name)
    {
        return TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString(name), kInvalidUID, AttributeBossList());
    }
    // Builds a text frame under parent, or under the document root when parent has no database (as
    // the default UIDRef does). It then gives the n-th paragraph the n-th style in order. Styles
    // beyond the paragraph count are not expected.
    UIDRef Frame(const std::string& text, const std::vector<UID>& styles, const UIDRef& parent = UIDRef())
    {
        // Text in the tests uses '\n', but paragraphs in the story end at '\r', so each newline is
        // turned into a paragraph break.
        std::string units = text;
        for (char& c : units)
            if (c == '\n')
                c = '\r';
        const UIDRef frame = PageItemUtils::CreateTextFrame(parent.GetDataBase() ? parent : root,
                                                            PMRectUtils::Make(0, 0, 100, 100),
                                                            WideString::FromUTF8(units), 1, 0);
        InterfacePtr<ITextModel> story = Story(frame);
        int32 start = 0;
        // Each pass asks for the end of the paragraph starting at start, styles just [start,
        // stop), and moves on. For "H\nB" this styles [0,2) and then [2,...).
        for (UID style : styles) {
            int32 stop = 0;
            story->GetParagraph(start, nullptr, &stop);
            InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(story, start, stop - start, style,
                                                                     ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
            EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
            start = stop;
        }
        return frame;
    }
    // The frame's first child in the hierarchy is taken as its multi-column text frame, and the
    // story comes from that child.
    InterfacePtr<ITextModel> Story(const UIDRef& frame) const
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        InterfacePtr<IMultiColumnTextFrame> text(frame.GetDataBase(), node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return InterfacePtr<ITextModel>(text->QueryTextModel());
    }
    // Returns the style name of each paragraph, each followed by a space, so three paragraphs give
    // for example "Head Body End ". A paragraph whose style has no IStyleInfo shows as "?".
    std::string Styles(const UIDRef& frame) const
    {
        InterfacePtr<ITextModel> story = Story(frame);
        InterfacePtr<IAttributeStrand> paras(
            static_cast<IAttributeStrand*>(story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        std::string out;
        for (int32 start = 0, stop = 0; start < story->TotalLength() && story->GetParagraph(start, nullptr, &stop);
             start = stop) {
            InterfacePtr<IStyleInfo> info(frame.GetDataBase(), paras->GetStyleUID(start), PMIID(IID_ISTYLEINFO));
            out += (info ? info->GetName().AsWide().GetUTF8String() : "?") + " ";
        }
        return out;
    }
    // Returns the optical margin size (cut to an int), the margin class value and the own-options
    // flag, separated by spaces.
    std::string Margins(const UIDRef& frame) const
    {
        InterfacePtr<ITextStoryOptions> o(Story(frame), PMIID(IID_ITEXTSTORYOPTIONS));
        return std::to_string(int(o->GetOpticalMarginSize())) + " " + std::to_string(o->GetOpticalMarginClass().Get()) +
               " " + std::to_string(o->GetUseOwnOptions());
    }
    ErrorCode Pass(const UIDRef& source, const UIDList& targets, const K2Vector<int32>& codes)
    {
        const ErrorCode state = PassInSequence(ClassID(kPassParaStyleSequenceCmdBoss), source, targets, codes);
        // Also checks the name the pass recorded, so each call runs the intended command.
        EXPECT_EQ(LastPassName(), PMString("kPassParaStyleSequenceCmd"));
        return state;
    }
    void GiveMargins(const UIDRef& frame)
    {
        // The seq object is a CmdUtils::SequenceContext kept open while the three story options
        // are written on the source.
        CmdUtils::SequenceContext seq;
        InterfacePtr<ITextStoryOptions> o(Story(frame), PMIID(IID_ITEXTSTORYOPTIONS));
        o->SetOpticalMarginSize(14);
        o->SetOpticalMarginAlignment(kTrue);
        o->SetUseOwnOptions(kTrue);
    }
};

// The source sequence is Head, Body, Body, End. Its first and last styles land on a target's first
// and last paragraphs, and Body fills every paragraph between them. So five paragraphs read "Head
// Body Body Body End " and three read "Head Body End ".
TEST_F(PassParaStyleSequenceCmdTest, TheSequenceAndTheOpticalMarginsPassToEveryTargetLastFirst)
{
    const UIDRef source = Frame("H\nB\nB\nE", {head, body, body, end});
    GiveMargins(source);
    const UIDRef a = Frame("1\n2\n3\n4\n5", {plain, plain, plain, plain, plain});
    const UIDRef b = Frame("1\n2\n3", {plain, plain, plain});
    UIDList targets(a);
    targets.Append(b.GetUID());
    testkit::CommandJournal journal;
    ASSERT_EQ(Pass(source, targets, K2Vector<int32>{Code::kParagraphStyles, Code::kOpticalMarginAlignment}), kSuccess);
    EXPECT_EQ(Styles(a), "Head Body Body Body End ");
    EXPECT_EQ(Styles(b), "Head Body End ");
    EXPECT_EQ(Margins(a), "14 79876 1");
    EXPECT_EQ(Margins(b), "14 79876 1");
    const auto sizes = journal.OfClass(ClassID(kOpticalMarginAlignmentSizeCmdBoss));
    ASSERT_EQ(sizes.size(), 2u);
    // The first size command in the journal names b's story, although b was appended after a.
    EXPECT_EQ(sizes[0]->itemList[0], ::GetUIDRef(Story(b)).GetUID()) << "the last target first";
    EXPECT_EQ(journal.Count(ClassID(kOpticalMarginAlignmentCmdBoss)), 2);
    EXPECT_EQ(journal.Count(ClassID(kSetOwnStoryOptionsCmdBoss)), 2);

    // Without the optical-margin code the story options stay; the styles still pass.
    const UIDRef c = Frame("1\n2", {plain, plain});
    ASSERT_EQ(Pass(source, UIDList(c), K2Vector<int32>{Code::kParagraphStyles}), kSuccess);
    EXPECT_EQ(Styles(c), "Head End ");
    // "12 0 0" is what c's story options read when no margin code is passed.
    EXPECT_EQ(Margins(c), "12 0 0");
}

TEST_F(PassParaStyleSequenceCmdTest, AFailingMarginCommandStopsThatTargetAndEveryOneAfterIt)
{
    const UIDRef source = Frame("H\nB\nE", {head, body, end});
    GiveMargins(source);
    const UIDRef a = Frame("1\n2\n3", {plain, plain, plain});
    const UIDRef b = Frame("1\n2\n3", {plain, plain, plain});
    UIDList targets(a);
    targets.Append(b.GetUID());
    // The injector is set to make the first kOpticalMarginAlignmentCmdBoss command fail. Because
    // targets run last first, that command is b's.
    testkit::FaultInjector fault(ClassID(kOpticalMarginAlignmentCmdBoss), 1);
    ASSERT_EQ(Pass(source, targets, K2Vector<int32>{Code::kParagraphStyles, Code::kOpticalMarginAlignment}), kSuccess)
        << "the enclosing sequence goes on";
    EXPECT_TRUE(fault.Fired());
    // Neither target shows the source's styles after the failure, not even a.
    EXPECT_EQ(Styles(a), "Plain Plain Plain ");
    EXPECT_EQ(Styles(b), "Plain Plain Plain ");
    // b kept the size set before the failing alignment command, but its class and own-options flag
    // stayed at zero.
    EXPECT_EQ(Margins(b), "14 0 0") << "the size came before the failure";
}

TEST_F(PassParaStyleSequenceCmdTest, SourcesThatAreNoTextFramesOrLieElsewhereChangeNothing)
{
    const UIDRef target = Frame("1\n2", {plain, plain});
    const UIDRef image = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(0, 0, 9, 9), PMString("p.png"), 5, 5);
    const UIDRef emptyFrame = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(0, 0, 9, 9));
    const UIDRef noText = Frame("", {});
    // An image frame, an empty frame, a text frame with no text, and a default UIDRef each still
    // return kSuccess and leave the target's styles as they were.
    for (const UIDRef& source : {image, emptyFrame, noText, UIDRef()}) {
        ASSERT_EQ(Pass(source, UIDList(target), K2Vector<int32>{Code::kParagraphStyles, Code::kOpticalMarginAlignment}),
                  kSuccess);
        EXPECT_EQ(Styles(target), "Plain Plain ");
    }
    // A source in another document.
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    // A parent from another document's database makes Frame build the source there, not under this
    // document's root.
    const UIDRef elsewhere = Frame("H", {}, PageItemUtils::GetDocumentRoot(::GetDataBase(other)));
    ASSERT_EQ(Pass(elsewhere, UIDList(target), K2Vector<int32>{Code::kParagraphStyles}), kSuccess);
    EXPECT_EQ(Styles(target), "Plain Plain ");
    DocumentUtils::CloseDocument(other);
    // Targets that are no text frames are passed over.
    const UIDRef source = Frame("H", {head});
    UIDList mixed(image);
    mixed.Append(target.GetUID());
    ASSERT_EQ(Pass(source, mixed, K2Vector<int32>{Code::kParagraphStyles}), kSuccess);
    // The image in the target list is passed over. A source with one paragraph, styled Head, gives
    // Head to both paragraphs of the two-paragraph target.
    EXPECT_EQ(Styles(target), "Head Head ");
}

} // namespace
