/*
 * Tests the command that copies the text-wrap settings of a source image item onto target image
 * items, run inside a command sequence through PassInSequence. Each test makes image frames with
 * Image and gives the source a wrap with SetWrap. It records the processed commands with a
 * CommandJournal and reads each target's wrap back as a string with Wrap. The cases cover a full
 * pass over three targets with its undo, code lists that pass nothing, a missing source, and a
 * setting command that fails partway.
 */
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "FaultInjector.h"
#include "GildensDocumentTest.h"
#include "GildensID.h"
#include "Host.h"
#include "IHierarchy.h"
#include "IQvStylingIntDataList.h"
#include "ITextWrap.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Code = AttributeCodes;

namespace {

class PassImageItemStyleCmdTest : public GildensDocumentTest
{
protected:
    PassImageItemStyleCmdTest() : GildensDocumentTest("Images") {}

    /// The image item of a new image frame.
    UIDRef Image()
    {
        // A 50 x 50 frame at the origin; the image item is the frame's first child, found through
        // the frame's hierarchy.
        const UIDRef frame = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(0, 0, 50, 50), PMString("p.png"), 5, 5);
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        return UIDRef(db, node->GetChildUID(0));
    }
    /// Processes the image pass inside a sequence, as the engine does; the sequence's result.
    ErrorCode Pass(const UIDRef& source, const UIDList& targets, const K2Vector<int32>& codes)
    {
        return PassInSequence(ClassID(kPassImageItemStyleCmdBoss), source, targets, codes);
    }
};

TEST_F(PassImageItemStyleCmdTest, EveryTargetTakesTheFourWrapSettingsWithOneCommandEach)
{
    const UIDRef source = Image(), a = Image(), b = Image(), c = Image();
    SetWrap(source, ITextWrap::kContour, ITextWrap::kRightSide, 4, ITextWrap::kClippingPath);
    UIDList targets(a);
    targets.Append(b.GetUID());
    targets.Append(c.GetUID());
    // Read before the pass so the undo check below has the untouched wrap to compare with.
    const std::string before = Wrap(a);
    // The journal starts after the setup, so it holds only the pass and the commands the pass
    // processes.
    testkit::CommandJournal journal;
    ASSERT_EQ(Pass(source, targets, K2Vector<int32>{Code::kObjectStyle, Code::kTextWrap}), kSuccess);
    for (const UIDRef& t : {a, b, c})
        EXPECT_EQ(Wrap(t), "2 2 4 5 6 7 3");
    // One command per wrap setting, nested under the pass, rather than one set of commands per
    // target.
    EXPECT_EQ(journal.Describe(), "  kPassImageItemStyleCmdBoss\n"
                                  "    kSetTextWrapModeCmdBoss\n"
                                  "    kSetTextWrapSideCmdBoss\n"
                                  "    kSetTextWrapOffsetsCmdBoss\n"
                                  "    kSetTextWrapContourCmdBoss\n");
    // Entry 0 is the pass itself; each later entry is a setting command whose item list holds all
    // three targets.
    for (int32 i = 1; i < journal.Size(); ++i)
        EXPECT_EQ(journal[i].itemList.Length(), 3);
    EXPECT_EQ(journal[0].name, "kPassImageItemStyleCmd");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Wrap(a), before) << "one undo takes the pass back";
}

TEST_F(PassImageItemStyleCmdTest, WithoutTheMasterSwitchOrTheWrapCodeNothingPasses)
{
    const UIDRef source = Image(), target = Image();
    SetWrap(source, ITextWrap::kBoundingBox, ITextWrap::kLeftSide, 2, ITextWrap::kBounds);
    const std::string before = Wrap(target);
    // Neither code alone, an empty list, nor kObjectStyle with another number brings a change: the
    // journal holds just the pass.
    for (const K2Vector<int32>& codes : {K2Vector<int32>{Code::kTextWrap}, K2Vector<int32>{Code::kObjectStyle},
                                         K2Vector<int32>{}, K2Vector<int32>{Code::kObjectStyle, 61}}) {
        testkit::CommandJournal journal;
        ASSERT_EQ(Pass(source, UIDList(target), codes), kSuccess);
        EXPECT_EQ(Wrap(target), before);
        EXPECT_EQ(journal.Size(), 1) << "only the pass itself";
    }
    // A pass without a source changes nothing and fails nothing.
    ASSERT_EQ(Pass(UIDRef(), UIDList(target), K2Vector<int32>{Code::kObjectStyle, Code::kTextWrap}), kSuccess);
    EXPECT_EQ(Wrap(target), before);
}

TEST_F(PassImageItemStyleCmdTest, AFailedStepEndsThePassAndKeepsTheStepsBefore)
{
    const UIDRef source = Image(), a = Image(), b = Image();
    SetWrap(source, ITextWrap::kJumpObject, ITextWrap::kLargestArea, 8, ITextWrap::kFramePath);
    UIDList targets(a);
    targets.Append(b.GetUID());
    // The side command is made to fail; by then the mode command has run for both targets.
    testkit::FaultInjector fault(ClassID(kSetTextWrapSideCmdBoss), 1);
    testkit::CommandJournal journal;
    // The pass reports success even though one of its steps failed.
    ASSERT_EQ(Pass(source, targets, K2Vector<int32>{Code::kObjectStyle, Code::kTextWrap}), kSuccess)
        << "the enclosing sequence goes on";
    EXPECT_TRUE(fault.Fired());
    // The "!" marks the failed command; the offsets and contour commands are never processed.
    EXPECT_EQ(journal.Describe(), "  kPassImageItemStyleCmdBoss\n"
                                  "    kSetTextWrapModeCmdBoss\n"
                                  "    kSetTextWrapSideCmdBoss !\n");
    for (const UIDRef& t : {a, b})
        EXPECT_EQ(Wrap(t), "3 0 0 0 0 0 0") << "the mode came, nothing after it";
}

} // namespace
