/*
 * Tests that split a source story's paragraph records into leading, repeating and trailing parts
 * and lay those parts over target stories of other lengths. A sequence is read with GetSequence
 * and applied with Apply or the core's ApplyParagraphStyleSequence, filtered by style codes. The
 * tests check which paragraphs and which attributes change, and that the repeated block is the
 * longest, latest repetition. They also check that a target missing a strand, a null target or a
 * locked target ends with nothing changed.
 */
#include "AttributeCodeNames.h"
#include "BossObject.h"
#include "CQvException.h"
#include "CmdUtils.h"
#include "IItemLockData.h"
#include "StylingTestSupport.h"
#include "TextIDs.h"
#include "TextStrandIDs.h"

namespace Code = AttributeCodes;

namespace {

class ParagraphSequenceTest : public StylingTest
{
protected:
    /// A story of n paragraphs "Paragraph i".
    InterfacePtr<ITextModel> MakeParagraphs(int32 n)
    {
        std::string text;
        for (int32 i = 0; i < n; ++i)
            text += "Paragraph " + std::to_string(i) + "\n";
        return MakeStory(text);
    }
    /// A source of one paragraph per style.
    InterfacePtr<ITextModel> MakeSource(const std::vector<std::string>& styles)
    {
        InterfacePtr<ITextModel> source(MakeParagraphs(static_cast<int32>(styles.size())));
        StyleParagraphs(source, styles);
        return source;
    }
    std::vector<std::string> Names(const ParaInfoList& records) const
    {
        std::vector<std::string> out;
        for (const ParaInfo& r : records)
            out.push_back(Name(r.style));
        return out;
    }
    std::vector<std::string> Split(const Sequence& s) const
    {
        std::vector<std::string> out;
        // The result always has three entries, and an empty part gives an empty string, e.g. {"",
        // "A,B", "C"}.
        for (const ParaInfoList* part : {&s.leading, &s.repeating, &s.trailing}) {
            std::string names;
            for (const std::string& n : Names(*part))
                names += (names.empty() ? "" : ",") + n;
            out.push_back(names);
        }
        return out;
    }
    /// The paragraph styles that a sequence gives targets of several lengths.
    void ExpectLaidOut(const Sequence& s, const std::vector<std::pair<int32, std::vector<std::string>>>& cases)
    {
        for (const auto& c : cases) {
            InterfacePtr<ITextModel> target(MakeParagraphs(c.first));
            // Only the paragraph-style code is applied, so the check reads paragraph styles alone.
            Apply(s, target, {Code::kParagraphStyles});
            EXPECT_EQ(ParaStyles(target), c.second) << c.first << " target paragraphs";
        }
    }
    typedef std::vector<std::string> Names_;
};

TEST_F(ParagraphSequenceTest, LeadingRepeatingAndTrailingOverShorterEqualAndLongerTargets)
{
    const Sequence s = GetSequence(MakeSource({"Head", "Body", "Body", "Body", "Foot"}));
    EXPECT_EQ(Split(s), (Names_{"Head", "Body", "Foot"}));
    // Longer targets repeat the block. Shorter targets drop repeated records first (3 gives Head,
    // Body, Foot; 2 gives Head, Foot) and then the trailing part (1 gives Head).
    ExpectLaidOut(s, {
                         {8, {"Head", "Body", "Body", "Body", "Body", "Body", "Body", "Foot"}},
                         {5, {"Head", "Body", "Body", "Body", "Foot"}},
                         {3, {"Head", "Body", "Foot"}},
                         {2, {"Head", "Foot"}},
                         {1, {"Head"}},
                     });
}

TEST_F(ParagraphSequenceTest, RepeatingBlocksByTheLongestLatestRepetition)
{
    struct Case
    {
        Names_ source;
        Names_ split;
        int32 target;
        Names_ laidOut;
    };
    // With 6 targets, ABABC lays out AB three times, the third copy cut to A, before C. ABC has no
    // repetition, so C repeats. ABCD over 2 targets keeps only the first two leading records.
    const Case cases[] = {
        {{"A", "B", "A", "B", "C"}, {"", "A,B", "C"}, 6, {"A", "B", "A", "B", "A", "C"}},
        {{"A", "B", "C"}, {"A,B", "C", ""}, 5, {"A", "B", "C", "C", "C"}},
        {{"B", "B", "B", "B"}, {"", "B,B", ""}, 3, {"B", "B", "B"}},
        {{"A"}, {"", "A", ""}, 4, {"A", "A", "A", "A"}},
        {{"Head", "A", "B", "A", "B", "Foot"}, {"Head", "A,B", "Foot"}, 7, {"Head", "A", "B", "A", "B", "A", "Foot"}},
        {{"A", "B", "C", "D"}, {"A,B,C", "D", ""}, 2, {"A", "B"}},
    };
    for (const Case& c : cases) {
        const Sequence s = GetSequence(MakeSource(c.source));
        EXPECT_EQ(Split(s), c.split);
        ExpectLaidOut(s, {{c.target, c.laidOut}});
    }
}

TEST_F(ParagraphSequenceTest, AnEmptyRangeLeavesTheListsAsTheyAre)
{
    InterfacePtr<ITextModel> source(MakeSource({"A", "B"}));
    Sequence s = GetSequence(source);
    // Start equals end, so the call returns without clearing the lists filled by the earlier read.
    fCore->GetParagraphStyleSequence(source, 5, 5, s.leading, s.repeating, s.trailing);
    EXPECT_EQ(Split(s), (Names_{"A", "B", ""}));
}

TEST_F(ParagraphSequenceTest, OnlyTheTargetRangeIsStyled)
{
    const Sequence s = GetSequence(MakeSource({"Head", "Body"}));
    InterfacePtr<ITextModel> target(MakeParagraphs(5));
    StyleParagraphs(target, {"C", "C", "C", "C", "C"});
    // From inside the second paragraph to inside the fourth.
    int32 second = 0, fourth = 0;
    // GetParagraph gives the start of the paragraph that holds an offset: 15 lies in the second
    // paragraph (start 12) and 40 in the fourth (start 36).
    target->GetParagraph(15, &second, nullptr);
    target->GetParagraph(40, &fourth, nullptr);
    // The range 15 to 38 touches the second to fourth paragraphs, which take Head and then the
    // repeating Body, while the first and fifth keep C.
    Apply(s, target, {Code::kParagraphStyles}, second + 3, fourth + 2);
    EXPECT_EQ(ParaStyles(target), (Names_{"C", "Head", "Body", "Body", "C"}));
}

TEST_F(ParagraphSequenceTest, ParagraphSettingsAloneChangeOnlyTheOverrides)
{
    InterfacePtr<ITextModel> source(MakeStory("Source text\n"));
    StyleParagraph(source, 0, "Head", TestAttrs::Make({{TestAttrs::kAlign, 2}}));
    StyleText(source, "Source", "Bold");
    InterfacePtr<ITextModel> target(MakeStory("Target: words\nMore\n"));
    StyleParagraph(target, 0, "Body", TestAttrs::Make({{TestAttrs::kIndent, 5}, {TestAttrs::kParaNote, 1}}));
    StyleParagraph(target, 1, "Foot");
    StyleText(target, "words", "Italic", TestAttrs::Make({{TestAttrs::kColor, 3}}));
    // Only kParagraphSettings is passed, and the source's single record repeats over both target
    // paragraphs, so Foot also gets align=2.
    Transfer(source, target, {Code::kParagraphSettings});
    EXPECT_EQ(Show(target), (Names_{"Body{align=2,pnote=1}: Target: [Italic{color=3}|words]", "Foot{align=2}: More"}))
        << "the indent is cleared, the kept note stays, styles and characters are untouched";
}

TEST_F(ParagraphSequenceTest, ATargetWithoutParagraphStrandThrowsBeforeAnythingChanges)
{
    const Sequence s = GetSequence(MakeSource({"Head"}));
    struct Case
    {
        uint32 hidden;
        const char* message;
    };
    for (const Case& c : {Case{IID_IPARASTRANDRUNS, "Missing interface IID_STRAND"},
                          Case{IID_IPARAATTRSTRAND, "Missing interface IID_ATTRIBUTESTRAND"}}) {
        InterfacePtr<ITextModel> target(MakeParagraphs(2));
        BossObject* boss = BossObject::FromInterface(target);
        boss->RemoveInterface(PMIID(c.hidden));
        // The count is taken before the call to prove that no change reached the target before the
        // throw.
        const int32 changes = boss->PreDirtyCount();
        StyleCodeSelection codes;
        // All four codes are selected, so the throw happens with every kind of change requested.
        codes.codes = {Code::kParagraphStyles, Code::kCharacterStyles, Code::kParagraphSettings,
                       Code::kCharacterSettings};
        try {
            fCore->ApplyParagraphStyleSequence(codes, target, 0, target->TotalLength(), s.leading, s.repeating,
                                               s.trailing);
            FAIL() << "nothing thrown";
        } catch (const CQvException& e) {
            EXPECT_EQ(e.GetMessage().GetUTF8String(), c.message);
        }
        EXPECT_EQ(boss->PreDirtyCount(), changes) << "the target is unchanged";
    }
    // A null target throws the nil-pointer exception, not the missing-interface one.
    EXPECT_THROW(fCore->ApplyParagraphStyleSequence(StyleCodeSelection(), nullptr, 0, 1, s.leading, s.repeating,
                                                    s.trailing),
                 CQvNilPtrException);
}

TEST_F(ParagraphSequenceTest, ALockedTargetIsLeftAsItWasByTheFailedSequence)
{
    const Sequence s = GetSequence(MakeSource({"Head", "Body"}));
    InterfacePtr<ITextModel> target(MakeParagraphs(3));
    // Italic on "graph 1" gives the target a character run that the refused sequence must leave as
    // it was.
    StyleText(target, "graph 1", "Italic");
    const std::vector<std::string> before = Show(target);
    InterfacePtr<IItemLockData> lock(target, PMIID(IID_IITEMLOCKDATA));
    // The lock makes the host refuse the edits; the call returns normally and the sequence context
    // collects the error.
    lock->SetAttributeLock(kTrue);
    StyleCodeSelection codes;
    codes.codes = {Code::kParagraphStyles, Code::kCharacterStyles, Code::kParagraphSettings, Code::kCharacterSettings};
    ErrorCode state = kSuccess;
    {
        CmdUtils::SequenceContext context;
        fCore->ApplyParagraphStyleSequence(codes, target, 0, target->TotalLength(), s.leading, s.repeating, s.trailing);
        // The state is read inside the block, while the context still exists.
        state = context.GetState();
    }
    EXPECT_EQ(state, ErrorCode(kItemLockedError)) << "the host's error of the refused edits";
    lock->SetAttributeLock(kFalse);
    // The target is compared with its snapshot from before the lock, to show that the refused
    // edits left nothing behind.
    EXPECT_EQ(Show(target), before);
}

TEST_F(ParagraphSequenceTest, TableCellCodesSelectTheOtherNumbers)
{
    const Sequence s = GetSequence(MakeSource({"Head"}));
    InterfacePtr<ITextModel> target(MakeParagraphs(1));
    StyleCodeSelection codes;
    codes.codes = {Code::kParagraphStyles};
    // With inTableCell set, the core picks changes by the table-cell codes instead of the plain
    // ones.
    codes.inTableCell = kTrue;
    {
        CmdUtils::SequenceContext context;
        fCore->ApplyParagraphStyleSequence(codes, target, 0, target->TotalLength(), s.leading, s.repeating, s.trailing);
    }
    EXPECT_EQ(ParaStyles(target), (Names_{"[Basic Paragraph]"})) << "kParagraphStyles is not a table-cell code";
    // The table-cell paragraph-style code now selects the change, so the target takes Head.
    codes.codes = {Code::kTableParagraphStyles};
    {
        CmdUtils::SequenceContext context;
        fCore->ApplyParagraphStyleSequence(codes, target, 0, target->TotalLength(), s.leading, s.repeating, s.trailing);
    }
    EXPECT_EQ(ParaStyles(target), (Names_{"Head"}));
}

} // namespace
