/*
 * Tests of the per-paragraph records that the styling core builds from a story. Each record holds
 * a paragraph style, its overrides and the character-style runs, told forward from the paragraph's
 * start or backward from its end. The fixture reads one paragraph's record through GetSequence and
 * prints runs as short strings, so the expectations state offsets, positions, delimiters and
 * counts directly. The tests cover run ends at delimiters, record equality, ranges that start
 * mid-paragraph, and the failure on a story without paragraph strands.
 */
#include "BossObject.h"
#include "CQvException.h"
#include "StylingTestSupport.h"
#include "TextStrandIDs.h"

namespace {

class ParagraphRecordsTest : public StylingTest
{
protected:
    /// The record of a story's only paragraph (a single record repeats).
    ParaInfo OnlyRecord(ITextModel* model, int32 start = 0, int32 end = -1)
    {
        // A record outside the repeating part, or more than one record, means the range did not
        // give a single repeating paragraph; the default ParaInfo lets the test run on after that
        // failure.
        const Sequence s = GetSequence(model, start, end);
        EXPECT_TRUE(s.leading.empty() && s.trailing.empty());
        EXPECT_EQ(s.repeating.size(), 1u);
        return s.repeating.empty() ? ParaInfo() : s.repeating[0];
    }
    std::string Shown(const CharInfo& r) const
    {
        // For example, a bold run that ends at a tab prints as "Bold @4 pos0 '\t' outside #1":
        // style, offset, position, delimiter, side and count.
        std::string out = Name(r.style) + " @" + std::to_string(r.offset) + " pos" + std::to_string(r.position) + " ";
        if (r.kind == IQvStylingCoreUtils::kToParagraphEdge)
            return out + "edge";
        if (r.kind == IQvStylingCoreUtils::kCharacterCount)
            return out + "count " + std::to_string(r.count);
        return out + "'" + r.delimiter.GetUTF8String() + "' " + (r.delimiterSide ? "outside" : "inside") + " #" +
               std::to_string(r.count);
    }
    std::vector<std::string> Shown(const K2Vector<CharInfo>& runs) const
    {
        std::vector<std::string> out;
        for (const CharInfo& r : runs)
            out.push_back(Shown(r));
        return out;
    }
};

TEST_F(ParagraphRecordsTest, OneCharacterStyleGivesOneBackwardRecordToTheEdge)
{
    InterfacePtr<ITextModel> story(MakeStory("Hello world\nHi\n"));
    StyleParagraphs(story, {"Body", "Body"});
    StyleText(story, "Hello world", "Bold");
    StyleText(story, "Hi", "Bold");
    // Range 0 to 12 covers "Hello world\n", whose 11 characters plus the return give length 12.
    // The bold run ends one character before the paragraph's end, so the backward record shows @1
    // and an edge.
    const ParaInfo first = OnlyRecord(story, 0, 12);
    EXPECT_TRUE(first.forwardRuns.empty());
    EXPECT_EQ(Shown(first.backwardRuns), std::vector<std::string>{"Bold @1 pos0 edge"});
    EXPECT_EQ(Name(first.style), "Body");
    EXPECT_EQ(first.database, fDb);
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(first.length, 12);
    // The second paragraph "Hi\n" starts at 12 and has length 3.
    const ParaInfo second = OnlyRecord(story, 12, 14);
    EXPECT_EQ(second.start, 12);
    EXPECT_EQ(second.length, 3);
    EXPECT_TRUE(first.IsEqual(second)) << "lengths do not count";
    // The whole story: equal records make one repeating block.
    const Sequence all = GetSequence(story);
    EXPECT_TRUE(all.leading.empty());
    EXPECT_EQ(all.repeating.size(), 1u);
    EXPECT_TRUE(all.trailing.empty());
}

TEST_F(ParagraphRecordsTest, RunEndsAreToldByTheirDelimiters)
{
    struct Case
    {
        const char* text;
        const char* bold;
        std::vector<std::string> forward;
    };
    // In each case the offset of the [None] run equals the paragraph's length; for example, "Name:
    // rest of it\n" has 17 characters. A delimiter that belongs to the bold text, like the colon,
    // is inside the run, while a tab or space after it is outside.
    const Case cases[] = {
        {"Lead\tbody text here\n", "Lead", {"Bold @4 pos0 '\t' outside #1", "[None] @20 pos2 edge"}},
        {"Name: rest of it\n", "Name:", {"Bold @5 pos0 ':' inside #1", "[None] @17 pos2 edge"}},
        {"Title \xE2\x80\x93 subtitle\n", "Title", {"Bold @5 pos0 '\xE2\x80\x93 ' outside #1", "[None] @17 pos2 edge"}},
        {"Bold123 plain more\n", "Bold123", {"Bold @7 pos0 ' ' outside #1", "[None] @19 pos2 edge"}},
    };
    for (const Case& c : cases) {
        InterfacePtr<ITextModel> story(MakeStory(c.text));
        StyleText(story, c.bold, "Bold");
        const ParaInfo record = OnlyRecord(story);
        EXPECT_EQ(Shown(record.forwardRuns), c.forward) << c.text;
        EXPECT_TRUE(record.backwardRuns.empty()) << c.text;
    }
}

TEST_F(ParagraphRecordsTest, BackwardRunsCoverWhatLiesAfterTheMiddle)
{
    // The paragraph has 22 characters. "Lead" ends at 4, and "some words" ends at 15, where the
    // following ", " brings the plain run to 17. "tail" ends at 21, one before the end, which
    // gives the backward @1.
    InterfacePtr<ITextModel> story(MakeStory("Lead\tsome words, tail\n"));
    StyleText(story, "Lead", "Bold");
    StyleText(story, "tail", "Italic", TestAttrs::Make({{TestAttrs::kColor, 4}}));
    const ParaInfo record = OnlyRecord(story);
    EXPECT_EQ(Shown(record.forwardRuns),
              (std::vector<std::string>{"Bold @4 pos0 '\t' outside #1", "[None] @17 pos2 ', ' inside #1"}));
    EXPECT_EQ(Shown(record.backwardRuns), std::vector<std::string>{"Italic @1 pos0 ', ' outside #1"});
    // Backward runs carry their own overrides and database, like forward runs.
    EXPECT_EQ(TestAttrs::Show(record.backwardRuns[0].overrides), "color=4");
    EXPECT_EQ(record.backwardRuns[0].database, fDb);
}

TEST_F(ParagraphRecordsTest, RecordsDifferWhenRunsEndElsewhere)
{
    // Paragraphs start at 0, 6, 12 and 18, and the last one is a character shorter; 6, 12 and 18
    // are the starts passed below.
    InterfacePtr<ITextModel> story(MakeStory("Ab cd\nAbc d\nAb xy\nAb c\n"));
    StyleText(story, "Ab", "Bold");
    StyleText(story, "Abc", "Bold", AttributeBossList(), 6);
    StyleText(story, "Ab", "Bold", AttributeBossList(), 12);
    StyleText(story, "Ab", "Bold", AttributeBossList(), 18);
    const ParaInfo a = OnlyRecord(story, 0, 5), b = OnlyRecord(story, 6, 11), c = OnlyRecord(story, 12, 17);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_TRUE(a.IsEqual(c)) << "same run ends, other text after them";
    // The last forward run is told to the paragraph's end, which lies elsewhere in a shorter paragraph.
    EXPECT_FALSE(a.IsEqual(OnlyRecord(story, 18, 22)));
    // Overrides count too.
    Override(story, 12, 2, TestAttrs::Make({{TestAttrs::kColor, 1}}));
    // Colouring "Ab" in the third paragraph makes its record differ from the first, which has the
    // same runs without overrides.
    EXPECT_FALSE(a.IsEqual(OnlyRecord(story, 12, 17)));
}

TEST_F(ParagraphRecordsTest, ARangeFromTheMiddleOfAParagraphStartsThere)
{
    InterfacePtr<ITextModel> story(MakeStory("First one\nSecond\n"));
    StyleParagraphs(story, {"A", "B"});
    // Range 3 to 16 starts inside "First one\n" (0 to 10) and stops before the last return.
    const Sequence s = GetSequence(story, 3, 16);
    ASSERT_EQ(s.leading.size(), 1u);
    ASSERT_EQ(s.repeating.size(), 1u);
    EXPECT_EQ(s.leading[0].start, 3);
    EXPECT_EQ(s.leading[0].length, 7) << "from the range's start to the paragraph's end";
    EXPECT_EQ(Name(s.leading[0].style), "A");
    EXPECT_EQ(s.repeating[0].start, 10);
    EXPECT_EQ(Name(s.repeating[0].style), "B");
}

TEST_F(ParagraphRecordsTest, ParagraphOverridesAreRecorded)
{
    InterfacePtr<ITextModel> story(MakeStory("Text\n"));
    StyleParagraph(story, 0, "Head", TestAttrs::Make({{TestAttrs::kAlign, 2}}));
    const ParaInfo record = OnlyRecord(story);
    EXPECT_EQ(TestAttrs::Show(record.overrides), "align=2");
    // Only the copy's overrides are cleared, so the record would also lose its override if the two
    // shared one list.
    ParaInfo copy(record);
    EXPECT_TRUE(copy.IsEqual(record));
    copy.overrides.ClearAllOverrides();
    EXPECT_FALSE(copy.IsEqual(record));
    EXPECT_EQ(TestAttrs::Show(record.overrides), "align=2") << "copies are deep";
}

TEST_F(ParagraphRecordsTest, AStoryWithoutParagraphStrandHasNoStyle)
{
    InterfacePtr<ITextModel> story(MakeStory("Text\n"));
    // Without the paragraph-strand runs interface, the story has no paragraph style to read.
    BossObject::FromInterface(story)->RemoveInterface(PMIID(IID_IPARASTRANDRUNS));
    Sequence s;
    // Pre-sizing leading to two records shows whether the failed call touched its outputs.
    s.leading.resize(2);
    try {
        fCore->GetParagraphStyleSequence(story, 0, 4, s.leading, s.repeating, s.trailing);
        FAIL() << "nothing thrown";
    } catch (const CQvException& e) {
        EXPECT_EQ(e.GetMessage().GetUTF8String(), "Source item has no style");
    }
    EXPECT_EQ(s.leading.size(), 2u) << "the outputs stay as they were";
    // An empty range returns at once, whatever the story.
    fCore->GetParagraphStyleSequence(story, 3, 3, s.leading, s.repeating, s.trailing);
    EXPECT_EQ(s.leading.size(), 2u);
}

} // namespace
