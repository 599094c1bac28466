/*
 * Tests the transfer of paragraph and character styling from a source story onto target stories of
 * other lengths. The fixture builds a five-paragraph source whose paragraph styles run Head, Body
 * three times, then Foot, with Bold lead-ins and an Italic ending. That style sequence splits into
 * leading, repeating and trailing parts. Transfer lays the sequence over a target, and Show
 * renders each paragraph as "style: text" with bracketed runs. The tests check the split, shorter,
 * equal and longer targets, that the target's own CJK attributes survive, and that a transfer is a
 * single undo step.
 */
#include "CmdUtils.h"
#include "StylingTestSupport.h"

namespace {

// One rendered string per paragraph, in story order.
typedef std::vector<std::string> Lines;

/// A source story with a leading, a repeating and a trailing paragraph style, lead-in character runs and a
/// trailing run, laid over targets shorter than, as long as and longer than the source.
class TextTransferTest : public StylingTest
{
protected:
    void SetUp() override
    {
        StylingTest::SetUp();
        // Five paragraphs separated by newlines; the tab, the colons and the comma mark where the
        // character runs end.
        fSource = MakeStory("Chapter\tOne\nItem 1: alpha\nItem 2: betaa\nItem 3: gamma\nEnd, fin\n");
        StyleParagraphs(fSource, {"Head", "Body", "Body", "Body", "Foot"});
        StyleText(fSource, "Chapter", "Bold");
        for (const char* lead : {"Item 1:", "Item 2:", "Item 3:"})
            StyleText(fSource, lead, "Bold", TestAttrs::Make({{TestAttrs::kColor, 6}}));
        StyleText(fSource, "fin", "Italic");
        // Paragraph 4 is the last one, so its alignment override must travel with the Foot part.
        StyleParagraph(fSource, 4, "Foot", TestAttrs::Make({{TestAttrs::kAlign, 3}}));
    }
    void TearDown() override
    {
        // The story is released before the base fixture's TearDown runs, so no reference to it is
        // held past that point.
        fSource.reset();
        StylingTest::TearDown();
    }

    InterfacePtr<ITextModel> fSource;
};

TEST_F(TextTransferTest, TheSourceSplitsIntoHeadBodyAndFoot)
{
    const Sequence s = GetSequence(fSource);
    ASSERT_EQ(s.leading.size(), 1u);
    ASSERT_EQ(s.repeating.size(), 1u);
    ASSERT_EQ(s.trailing.size(), 1u);
    EXPECT_EQ(Name(s.leading[0].style), "Head");
    EXPECT_EQ(Name(s.repeating[0].style), "Body");
    EXPECT_EQ(Name(s.trailing[0].style), "Foot");
}

TEST_F(TextTransferTest, ShorterEqualAndLongerTargets)
{
    struct Case
    {
        const char* target;
        Lines expected;
    };
    // A two-paragraph target takes only Head and Foot, and an eight-paragraph one repeats Body six
    // times. In each paragraph the Bold lead-in covers the target's own text up to its colon, as
    // "Item 1:" did in the source.
    const Case cases[] = {
        {"Part\tTwo\nClosing, done\n", {"Head: [Bold|Part]\tTwo", "Foot{align=3}: Closing, [Italic|done]"}},
        {"Intro\tX\nStep 1: a\nStep 2: bb\nStep 3: c\nBye, now\n",
         {"Head: [Bold|Intro]\tX", "Body: [Bold{color=6}|Step 1:] a", "Body: [Bold{color=6}|Step 2:] bb",
          "Body: [Bold{color=6}|Step 3:] c", "Foot{align=3}: Bye, [Italic|now]"}},
        {"A\tb\nc: d\ne: f\ng: h\ni: j\nk: l\nm: n\no, p\n",
         {"Head: [Bold|A]\tb", "Body: [Bold{color=6}|c:] d", "Body: [Bold{color=6}|e:] f", "Body: [Bold{color=6}|g:] h",
          "Body: [Bold{color=6}|i:] j", "Body: [Bold{color=6}|k:] l", "Body: [Bold{color=6}|m:] n",
          "Foot{align=3}: o, [Italic|p]"}},
    };
    for (const Case& c : cases) {
        InterfacePtr<ITextModel> target(MakeStory(c.target));
        Transfer(fSource, target);
        EXPECT_EQ(Show(target), c.expected) << c.target;
    }
}

TEST_F(TextTransferTest, CJKAttributesOfTheTargetSurvive)
{
    InterfacePtr<ITextModel> target(MakeStory("Intro\tX\nStep 1: a\nStep 2: bb\nBye, now\n"));
    Override(target, 16, 1, TestAttrs::Make({{TestAttrs::kTcy, 2}}));   // "a" of "Step 1: a"
    Override(target, 1, 3, TestAttrs::Make({{TestAttrs::kKenten, 1}})); // "ntr" of "Intro"
    Transfer(fSource, target);
    // The kenten override splits the Bold run into three, and the tcy character is left with no
    // character style, shown as [None].
    EXPECT_EQ(Show(target), (Lines{"Head: [Bold|I][Bold{kenten=1}|ntr][Bold|o]\tX", "Body: [Bold{color=6}|Step 1:] [[None]{tcy=2}|a]",
                                   "Body: [Bold{color=6}|Step 2:] bb", "Foot{align=3}: Bye, [Italic|now]"}));
}

TEST_F(TextTransferTest, OneUndoTakesTheWholeTransferBack)
{
    InterfacePtr<ITextModel> target(MakeStory("Intro\tX\nStep 1: a\nStep 2: bb\nStep 3: c\nBye, now\n"));
    StyleText(target, "Step", "Mark", TestAttrs::Make({{TestAttrs::kSize, 11}}));
    StyleParagraph(target, 2, "C", TestAttrs::Make({{TestAttrs::kIndent, 4}}));
    const Lines before = Show(target);
    // The count is taken before the transfer, so exactly one more undo step proves the transfer
    // was recorded as one.
    const int32 steps = CmdUtils::CountUndoSteps(fDb);
    Transfer(fSource, target);
    EXPECT_NE(Show(target), before);
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), steps + 1);
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(Show(target), before);
    ASSERT_EQ(CmdUtils::Redo(fDb), kSuccess);
    // After the redo, paragraph index 4 is the Foot paragraph again, with its alignment and Italic
    // run.
    EXPECT_EQ(Show(target)[4], "Foot{align=3}: Bye, [Italic|now]");
}

} // namespace
