/*
 * Tests for CJKGildenHandler: spotting CJK attribute classes in attribute lists, finding them
 * within a character range of a story strand, saving and reapplying their runs, extending a range
 * over following runs that share a joining class, and how a style transfer between stories keeps
 * or widens the target's CJK attributes. Each test builds stories with MakeStory, lays local
 * attributes with Override or StyleText, and checks the result through the text rendering of Show.
 */
#include "AttributeClassIDs.h"
#include "CJKGildenHandler.h"
#include "StylingTestSupport.h"

namespace {

using CJKGildenHandlerTest = StylingTest;
typedef std::vector<std::string> Lines;

TEST_F(CJKGildenHandlerTest, RecognisesExactlyTheTwentyFiveClasses)
{
    // The 25 classes expected to count as CJK; together with the scan of every class from 0x4200
    // to 0x42FF, a count of 25 plus each of these being true means no other class in that block is
    // recognised.
    const uint32 cjk[] = {
        kCJKSetting422DAttrBoss, kCJKSetting422EAttrBoss, kCJKSetting4232AttrBoss, kCJKSetting4231AttrBoss,
        kCJKSetting423AAttrBoss, kCJKSetting4238AttrBoss, kCJKSetting4239AttrBoss, kCJKSetting423CAttrBoss,
        kCJKSetting4235AttrBoss, kCJKSetting423EAttrBoss, kCJKSetting423FAttrBoss, kCJKSetting423BAttrBoss,
        kCJKSetting4247AttrBoss, kCJKSetting4252AttrBoss, kCJKSetting4253AttrBoss, kCJKSetting425EAttrBoss,
        kCJKSetting425FAttrBoss, kCJKSetting4260AttrBoss, kCJKSetting427DAttrBoss, kCJKSetting427EAttrBoss,
        kCJKSetting427FAttrBoss, kCJKSetting4280AttrBoss, kCJKSetting4281AttrBoss, kCJKSetting42ADAttrBoss,
        kCJKSetting42AEAttrBoss};
    const CJKGildenHandler handler;
    int32 count = 0;
    for (uint32 cls = 0x4200; cls < 0x4300; ++cls)
        count += handler.IsCJKAttribute(ClassID(cls)) ? 1 : 0;
    EXPECT_EQ(count, 25);
    for (uint32 cls : cjk)
        EXPECT_TRUE(handler.IsCJKAttribute(ClassID(cls))) << std::hex << cls;
    // kSize stands in as a class that must not be recognised.
    EXPECT_FALSE(handler.IsCJKAttribute(ClassID(TestAttrs::kSize)));

    AttributeBossList plain = TestAttrs::Make({{TestAttrs::kSize, 1}, {TestAttrs::kColor, 2}});
    // An empty list holds no CJK attribute.
    EXPECT_FALSE(handler.ContainsCJKAttributes(AttributeBossList()));
    EXPECT_FALSE(handler.ContainsCJKAttributes(plain));
    // Clearing a list with no CJK attribute leaves its entries and their order as they were.
    handler.ClearCJKAttributes(plain);
    EXPECT_EQ(TestAttrs::Show(plain), "size=1,color=2");
    // Only the kTcy and kKenten entries are expected to be removed, so both count as CJK here.
    AttributeBossList mixed = TestAttrs::Make({{TestAttrs::kSize, 1}, {TestAttrs::kTcy, 2}, {TestAttrs::kKenten, 3}});
    EXPECT_TRUE(handler.ContainsCJKAttributes(mixed));
    handler.ClearCJKAttributes(mixed);
    EXPECT_EQ(TestAttrs::Show(mixed), "size=1");
}

TEST_F(CJKGildenHandlerTest, FindsCJKAttributesOnlyWithinTheRange)
{
    InterfacePtr<ITextModel> story(MakeStory("First para\nSecond\n"));
    // "First para\n" takes offsets 0 to 10, so the kenten run covers offsets 13 and 14 in
    // "Second"; the size run at 2 to 4 is not CJK, which is why the first range finds nothing.
    Override(story, 13, 2, TestAttrs::Make({{TestAttrs::kKenten, 1}}));
    Override(story, 2, 3, TestAttrs::Make({{TestAttrs::kSize, 4}}));
    const CJKGildenHandler handler;
    const ClassID chars(kCharAttrStrandBoss);
    EXPECT_FALSE(handler.HasCJKAttributes(story, chars, 0, 11));
    EXPECT_TRUE(handler.HasCJKAttributes(story, chars, 11, 7));
    // A one-character range touching the run at 14 is enough.
    EXPECT_TRUE(handler.HasCJKAttributes(story, chars, 14, 1));
    // The paragraph strand holds no CJK attribute, even over the whole story.
    EXPECT_FALSE(handler.HasCJKAttributes(story, ClassID(kParaAttrStrandBoss), 0, 18));
}

TEST_F(CJKGildenHandlerTest, SavedRunsComeBackWithTheirOwnRanges)
{
    InterfacePtr<ITextModel> story(MakeStory("abcdefghij\n"));
    // The tcy run covers "bcd" along with a size value, the kenten run covers "gh".
    Override(story, 1, 3, TestAttrs::Make({{TestAttrs::kTcy, 7}, {TestAttrs::kSize, 2}}));
    Override(story, 6, 2, TestAttrs::Make({{TestAttrs::kKenten, 8}}));
    const CJKGildenHandler handler;
    CJKGildenHandler::SavedRuns saved;
    // Collecting from offset 2 to the end clips the tcy run to "cd".
    handler.CollectCJKRuns(story, 2, 9, saved);
    ASSERT_EQ(saved.size(), 2u);
    // Every character attribute is wiped first, so only what ReapplyCJKRuns puts back shows in the
    // rendering.
    ASSERT_EQ(story->ClearAttributes(ClassID(kCharAttrStrandBoss), 0, 11), kSuccess);
    handler.ReapplyCJKRuns(story, saved);
    EXPECT_EQ(Show(story), Lines{"[Basic Paragraph]: ab[[None]{tcy=7}|cd]ef[[None]{kenten=8}|gh]ij"})
        << "each run within the collected range, without its other attributes";
}

TEST_F(CJKGildenHandlerTest, ExtendsOverFollowingRunsThatHoldTheJoiningClass)
{
    // Ruby runs lie at 0 to 2, 3 to 4 and 5 to 7; "dd" at 8 to 9 has no ruby.
    InterfacePtr<ITextModel> story(MakeStory("aaabbcccdd\n"));
    Override(story, 0, 3, TestAttrs::Make({{TestAttrs::kRuby, 1}}));
    Override(story, 3, 2, TestAttrs::Make({{TestAttrs::kRuby, 2}}));
    Override(story, 5, 3, TestAttrs::Make({{TestAttrs::kRuby, 3}}));
    const CJKGildenHandler handler;
    EXPECT_EQ(handler.ExtendOverCJKRun(story, 0, 3, AttributeBossList()), 3 + 2 + 3);
    // The expected 6 adds the given length 1 to the lengths 2 and 3 of the two following ruby
    // runs.
    EXPECT_EQ(handler.ExtendOverCJKRun(story, 1, 1, AttributeBossList()), 1 + 2 + 3) << "the run at the position";
    // With no ruby at offset 8 the length comes back unchanged.
    EXPECT_EQ(handler.ExtendOverCJKRun(story, 8, 2, AttributeBossList()), 2) << "no joining class there";
}

TEST_F(CJKGildenHandlerTest, PassingStylesKeepsTheTargetsCJKAttributes)
{
    // The source carries tcy=5 with its Bold text; the target has tcy=1 on "zw" and Italic on
    // "rs".
    InterfacePtr<ITextModel> source(MakeStory("Ab cd\n"));
    StyleParagraph(source, 0, "Body");
    StyleText(source, "Ab", "Bold", TestAttrs::Make({{TestAttrs::kColor, 2}, {TestAttrs::kTcy, 5}}));
    InterfacePtr<ITextModel> target(MakeStory("Xy zw\nPq rs\n"));
    Override(target, 3, 2, TestAttrs::Make({{TestAttrs::kTcy, 1}}));
    StyleText(target, "rs", "Italic");
    Transfer(source, target);
    // Both target paragraphs take the Body style and Bold on their first word, tcy=5 is dropped,
    // and the Italic on "rs" is gone.
    EXPECT_EQ(Show(target), (Lines{"Body: [Bold{color=2}|Xy] [[None]{tcy=1}|zw]", "Body: [Bold{color=2}|Pq] rs"}))
        << "the source's CJK attribute is not passed; the target's stays, and a paragraph without one is reset";
}

TEST_F(CJKGildenHandlerTest, SettingsWidenOverTheTargetsJoinedCJKRuns)
{
    InterfacePtr<ITextModel> source(MakeStory("Ab cd\n"));
    // The source's ruby=9 is expected not to reach the target; only color=7 travels with Bold.
    StyleText(source, "Ab", "Bold", TestAttrs::Make({{TestAttrs::kColor, 7}, {TestAttrs::kRuby, 9}}));
    InterfacePtr<ITextModel> target(MakeStory("Xxxx Yyyy\n"));
    // The two ruby runs join: "Xx" at 0 to 1 and "xx Y" at 2 to 5.
    Override(target, 0, 2, TestAttrs::Make({{TestAttrs::kRuby, 1}}));
    Override(target, 2, 4, TestAttrs::Make({{TestAttrs::kRuby, 2}}));
    Transfer(source, target);
    // Each target ruby value stays, and color=7 runs past the Bold word through " Y" and "yy",
    // stopping before the last "y".
    EXPECT_EQ(Show(target), Lines{"[Basic Paragraph]: [Bold{ruby=1,color=7}|Xx][Bold{ruby=2,color=7}|xx]"
                                  "[[None]{ruby=2,color=7}| Y][[None]{color=7}|yy]y"});
}

TEST_F(CJKGildenHandlerTest, BackwardSettingsReachBackToTheEndOfTheJoinedCJKRun)
{
    InterfacePtr<ITextModel> source(MakeStory("Ab cd ef, gh\n"));
    StyleText(source, "Ab", "Bold", TestAttrs::Make({{TestAttrs::kRuby, 9}}));
    StyleText(source, "gh", "Italic", TestAttrs::Make({{TestAttrs::kColor, 4}}));
    InterfacePtr<ITextModel> target(MakeStory("Xxxx yy zz, ww\n"));
    // Ruby runs at 0 to 3 and 4 to 5 join, ending after " y".
    Override(target, 0, 4, TestAttrs::Make({{TestAttrs::kRuby, 1}}));
    Override(target, 4, 2, TestAttrs::Make({{TestAttrs::kRuby, 2}}));
    Transfer(source, target);
    // The color=4 from the Italic last word reaches back to offset 6, the end of the joined ruby
    // run, instead of only covering "ww".
    EXPECT_EQ(Show(target), Lines{"[Basic Paragraph]: [Bold{ruby=1}|Xxxx][[None]{ruby=2}| y][[None]{color=4}|y zz, ]"
                                  "[Italic{color=4}|ww]"});
}

} // namespace
