#include "AttributeCodeNames.h"
#include "StylingTestSupport.h"

namespace Code = AttributeCodes;

namespace {

using CharacterRunsTest = StylingTest;
typedef std::vector<std::string> Lines;

/// A source paragraph with some styled pieces, and the target text it is laid over.
struct Layout
{
    const char* source;
    std::vector<std::pair<const char*, const char*>> styled; // text, character style
    const char* target;
    Lines expected;
};

TEST_F(CharacterRunsTest, RunsAreFoundAgainByTheirDescriptions)
{
    const Layout layouts[] = {
        // Bold through the first colon, a space after it: a longer lead-in is bold through its colon.
        {"Term: definition\n", {{"Term:", "Bold"}}, "A longer term: other words\n",
         {"[Basic Paragraph]: [Bold|A longer term:] other words"}},
        // A run bounded by the second tab is found at the second tab, whatever lies between.
        {"a\tb\tc\n", {{"a\tb", "Bold"}}, "xx\tyyyy\tzz\n", {"[Basic Paragraph]: [Bold|xx\tyyyy]\tzz"}},
        // A missing tab ends the forward runs; the backward run still lands after the last comma.
        {"Lead\tsome words, tail\n", {{"Lead", "Bold"}, {"tail", "Italic"}}, "Lead words, tail2 end\n",
         {"[Basic Paragraph]: Lead words, [Italic|tail2 end]"}},
        // A missing space in a paragraph that ends with a CR: the run covers the paragraph.
        {"Ab cd\n", {{"Ab", "Bold"}}, "Oneword\nNext one\n", {"[Basic Paragraph]: [Bold|Oneword]", "[Basic Paragraph]: [Bold|Next] one"}},
        // The last forward run ends with its colon: the backward run is found from that colon.
        {"Aa Bbbbbbbbb:Cc\n", {{"Aa", "Italic"}, {" Bbbbbbbbb:", "Bold"}, {"Cc\n", "Mark"}}, "Xxxx Yy:Zzzzzz\n",
         {"[Basic Paragraph]: [Italic|Xxxx][Bold| Yy:][Mark|Zzzzzz]"}},
        // A trailing run after a dash and a space, described backward with the two-character delimiter.
        {"Lead text \xE2\x80\x93 Tail\n", {{"Tail", "Italic"}}, "Other lead \xE2\x80\x93 T2\n",
         {"[Basic Paragraph]: Other lead \xE2\x80\x93 [Italic|T2]"}},
    };
    for (const Layout& l : layouts) {
        InterfacePtr<ITextModel> source(MakeStory(l.source));
        for (const auto& s : l.styled)
            StyleText(source, s.first, s.second);
        InterfacePtr<ITextModel> target(MakeStory(l.target));
        Transfer(source, target);
        EXPECT_EQ(Show(target), l.expected) << l.source;
    }
}

TEST_F(CharacterRunsTest, TheSameTextTakesTheSameRuns)
{
    const Layout layouts[] = {
        {"Name:\tvalue\n", {{"Name:", "Bold"}}, "", {}},
        {"Lead text \xE2\x80\x93 Tail\n", {{"Tail", "Italic"}}, "", {}},
        {"Title \xE2\x80\x93 subtitle, end\n", {{"Title", "Bold"}, {"end", "Mark"}}, "", {}},
        {"Aa Bbbbbbbbb:Cc\n", {{"Aa", "Italic"}, {" Bbbbbbbbb:", "Bold"}, {"Cc\n", "Mark"}}, "", {}},
        {"x, y, z\n", {{"x, y", "Mark"}}, "", {}},
        {"One two three four\n", {{"One", "Bold"}, {"four", "Italic"}}, "", {}},
    };
    for (const Layout& l : layouts) {
        InterfacePtr<ITextModel> source(MakeStory(l.source));
        for (const auto& s : l.styled)
            StyleText(source, s.first, s.second);
        InterfacePtr<ITextModel> target(MakeStory(l.source));
        Transfer(source, target);
        EXPECT_EQ(Show(target), Show(source)) << l.source;
    }
}

TEST_F(CharacterRunsTest, CharacterCodesChooseStylesSettingsOrNeither)
{
    struct Case
    {
        K2Vector<int32> codes;
        const char* expected;
    };
    const Case cases[] = {
        {{Code::kCharacterStyles, Code::kCharacterSettings}, "[Basic Paragraph]: [Bold{color=3}|Other key:] v"},
        {{Code::kCharacterStyles}, "[Basic Paragraph]: [Bold|Other key:] v"},
        {{Code::kCharacterSettings}, "[Basic Paragraph]: [[None]{color=3}|Other key:] v"},
        // Without 72 and 74 the runs are walked but the characters keep their styling.
        {{Code::kParagraphStyles, Code::kParagraphSettings}, "[Basic Paragraph]: Other [Italic{size=9}|key]: v"},
    };
    for (const Case& c : cases) {
        InterfacePtr<ITextModel> source(MakeStory("Key: value\n"));
        StyleText(source, "Key:", "Bold", TestAttrs::Make({{TestAttrs::kColor, 3}}));
        InterfacePtr<ITextModel> target(MakeStory("Other key: v\n"));
        StyleText(target, "key", "Italic", TestAttrs::Make({{TestAttrs::kSize, 9}}));
        Transfer(source, target, c.codes);
        EXPECT_EQ(Show(target), Lines{c.expected}) << c.codes.size();
    }
}

TEST_F(CharacterRunsTest, ResetClearsTheOldStylingButKeepsWhatClearingKeeps)
{
    InterfacePtr<ITextModel> source(MakeStory("Plain\n"));
    InterfacePtr<ITextModel> target(MakeStory("Old styled text\n"));
    StyleText(target, "styled", "Italic", TestAttrs::Make({{TestAttrs::kSize, 9}, {TestAttrs::kNote, 2}}));
    StyleText(target, "Old", "Mark");
    Transfer(source, target, {Code::kCharacterStyles, Code::kCharacterSettings});
    EXPECT_EQ(Show(target), Lines{"[Basic Paragraph]: Old [[None]{note=2}|styled] text"});
}

TEST_F(CharacterRunsTest, ApplyingACharacterStyleClearsTheOverridesItSets)
{
    // Bold sets the size: a target's size override under the bold run goes, its color stays.
    InterfacePtr<ITextModel> source(MakeStory("Key: value\n"));
    StyleText(source, "Key:", "Bold");
    InterfacePtr<ITextModel> target(MakeStory("Abc: de\nFgh: ij\n"));
    // A CJK attribute in the first paragraph keeps it from being reset first.
    Override(target, 5, 2, TestAttrs::Make({{TestAttrs::kTcy, 1}}));
    Override(target, 0, 4, TestAttrs::Make({{TestAttrs::kSize, 9}, {TestAttrs::kColor, 5}}));
    Transfer(source, target, {Code::kCharacterStyles});
    EXPECT_EQ(Show(target), (Lines{"[Basic Paragraph]: [Bold{color=5}|Abc:] [[None]{tcy=1}|de]", "[Basic Paragraph]: [Bold|Fgh:] ij"}));
}

} // namespace
