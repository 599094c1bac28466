/*
 * Tests the command that passes a source multi-column text frame's styling onto target text
 * frames. It covers geometry (column width, gutter, column count, frame width and height, a height
 * kept by line count), the text-frame settings, baseline grid, footnote options, ignore-wrap and
 * story options, plus paragraph and table styles through the sub-commands
 * kPassParaStyleSequenceCmdBoss and kPassTableStylesCmdBoss. The fixture builds frames from text
 * with '\n' as paragraph breaks and makes paragraph styles from real-valued attributes. Describe
 * flattens a frame's state into one string, so tests can compare it before, after and after undo.
 * Tests run the pass through Pass and count commands with a CommandJournal, while FaultInjector,
 * removed interfaces and a LogRecorder make the failing cases.
 */
#include "AttributeBossList.h"
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "BossObject.h"
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "LogRecorder.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "FaultInjector.h"
#include "GildensDocumentTest.h"
#include "GildensID.h"
#include "GraphicIDs.h"
#include "Host.h"
#include "IAttrValue.h"
#include "IAttributeStrand.h"
#include "IBaselineFrameGridData.h"
#include "IBoolData.h"
#include "IFootnoteFrameOptions.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "ITextColumnSizer.h"
#include "IStoryOptions.h"
#include "IStyleInfo.h"
#include "ITextInsetOptions.h"
#include "ITextModel.h"
#include "ITextStoryOptions.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "TableFixture.h"
#include "TextInset.h"
#include "ITableStyleUtils.h"
#include "ISession.h"
#include "TableUtils.h"
#include "TextStyleUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Code = AttributeCodes;

namespace {

PMRect Rect(PMReal l, PMReal t, PMReal r, PMReal b)
{
    return PMRectUtils::Make(l, t, r, b);
}

class PassMultiColumnItemStyleCmdTest : public GildensDocumentTest
{
protected:
    PassMultiColumnItemStyleCmdTest() : GildensDocumentTest("Columns") {}

    UIDRef Frame(const PMRect& r, const std::string& text, int32 columns, PMReal gutter)
    {
        // The story breaks paragraphs at '\r', so each '\n' is swapped first; "Head\nEnd" thus
        // gives two paragraphs.
        std::string units = text;
        for (char& c : units)
            if (c == '\n')
                c = '\r';
        return PageItemUtils::CreateTextFrame(root, r, WideString::FromUTF8(units), columns, gutter);
    }
    UIDRef Item(const UIDRef& frame) const
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        // The multi-column text item is the frame's first child; most passes here take this item
        // rather than the frame.
        return UIDRef(frame.GetDataBase(), node->GetChildUID(0));
    }
    InterfacePtr<ITextModel> Story(const UIDRef& frame) const
    {
        InterfacePtr<IMultiColumnTextFrame> text(Item(frame), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return InterfacePtr<ITextModel>(text->QueryTextModel());
    }
    /// A paragraph style with real-valued attributes.
    UID Style(const std::string& name, std::initializer_list<std::pair<uint32, PMReal>> values)
    {
        // Each pair names an attribute boss class and its real value; the style is a paragraph
        // style with no parent, created in db.
        AttributeBossList attrs;
        for (const auto& v : values) {
            InterfacePtr<IAttrValue> a(static_cast<IAttrValue*>(CreateObject(ClassID(v.first), PMIID(IID_IATTRVALUE))));
            a->SetRealValue(v.second);
            attrs.ApplyAttribute(a.get());
        }
        return TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString(name.c_str()), kInvalidUID, attrs);
    }
    void StyleParagraphs(const UIDRef& frame, const std::vector<UID>& styles)
    {
        InterfacePtr<ITextModel> story = Story(frame);
        // Styles consecutive paragraphs from the story's start, one command per paragraph;
        // GetParagraph gives each paragraph's end, which is the next start. More styles than
        // paragraphs fails the test.
        int32 start = 0;
        for (UID style : styles) {
            int32 end = 0;
            ASSERT_TRUE(story->GetParagraph(start, nullptr, &end));
            InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(story, start, end - start, style,
                                                                     ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
            ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
            start = end;
        }
    }
    std::string ParagraphStyles(const UIDRef& frame) const
    {
        InterfacePtr<ITextModel> story = Story(frame);
        InterfacePtr<IAttributeStrand> paras(
            static_cast<IAttributeStrand*>(story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        std::string out;
        // The story's own text, which follows the texts of its table cells.
        const int32 stop = story->TotalLength();
        // Starting at TotalLength less the primary thread span skips the cell texts; with 10 cell
        // characters and 20 of its own, the loop covers offsets 10 to 30.
        for (int32 start = stop - story->GetPrimaryStoryThreadSpan(), end = 0;
             start < stop && story->GetParagraph(start, nullptr, &end);
             start = end) {
            InterfacePtr<IStyleInfo> info(db, paras->GetStyleUID(start), PMIID(IID_ISTYLEINFO));
            // A paragraph whose style has no style info shows as "?"; every name is followed by a
            // space.
            out += (info ? info->GetName().AsWide().GetUTF8String() : "?") + " ";
        }
        return out;
    }
    /// The frame's bounds, columns, gutter and text-frame settings, and its story's options.
    std::string Describe(const UIDRef& frame) const
    {
        InterfacePtr<IGeometry> geo(frame, PMIID(IID_IGEOMETRY));
        InterfacePtr<IMultiColumnTextFrame> text(Item(frame), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        InterfacePtr<IBaselineFrameGridData> grid(Item(frame), PMIID(IID_IBASELINEFRAMEGRIDDATA));
        InterfacePtr<IFootnoteFrameOptions> notes(Item(frame), PMIID(IID_IFOOTNOTEFRAMEOPTIONS));
        InterfacePtr<ITextInsetOptions> wrap(frame, PMIID(IID_ITEXTINSETOPTIONS));
        InterfacePtr<IStoryOptions> options(Story(frame), PMIID(IID_ISTORYOPTIONS));
        char buf[256];
        // The string reads: box left top right bottom, column count, gutter, the kSettingCount
        // text-frame settings, then grid use and increment, footnote spacing, ignore-wrap, balance
        // columns and direction, then the paragraph styles. Tests cut it at " | " to compare
        // parts.
        const PMRect r = geo->GetBoundingBox();
        std::snprintf(buf, sizeof buf, "box %g %g %g %g cols %d gutter %g | ", r.left, r.top, r.right, r.bottom,
                      text->GetNumberOfColumns(), double(text->GetGutter()));
        std::string out = buf;
        for (int32 k = 0; k < IMultiColumnTextFrame::kSettingCount; ++k) {
            std::snprintf(buf, sizeof buf, "%g ", double(text->GetSetting(IMultiColumnTextFrame::Setting(k))));
            out += buf;
        }
        std::snprintf(buf, sizeof buf, "| grid %d %g | notes %g | wrap %d | story %d %d", grid->GetUseCustomGrid(),
                      double(grid->GetIncrement()), double(notes->GetSpaceBetween()), wrap->GetIgnoreWrap(),
                      options->GetValue(IStoryOptions::kBalanceColumns), options->GetDirection());
        return out + buf + " | " + ParagraphStyles(frame);
    }
    /// Gives a frame every text-frame setting and its story options of its own.
    void Decorate(const UIDRef& frame)
    {
        // The setters below run inside a sequence that lasts until the function returns.
        CmdUtils::SequenceContext seq;
        InterfacePtr<IMultiColumnTextFrame> text(Item(frame), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        // One value per setting, read by Setting(k); a refused setting fails the test and reports
        // its index k.
        const PMReal values[] = {2, 4.5, 3, 7, 1, 8, 1, 30, 1, 40, 1, 1, 0, 90};
        for (int32 k = 0; k < IMultiColumnTextFrame::kSettingCount; ++k)
            ASSERT_TRUE(text->SetSetting(IMultiColumnTextFrame::Setting(k), values[k])) << k;
        InterfacePtr<IBaselineFrameGridData> grid(Item(frame), PMIID(IID_IBASELINEFRAMEGRIDDATA));
        grid->SetUseCustomGrid(1);
        grid->SetIncrement(18);
        InterfacePtr<IFootnoteFrameOptions> notes(Item(frame), PMIID(IID_IFOOTNOTEFRAMEOPTIONS));
        notes->SetSpaceBetween(6);
        InterfacePtr<ITextInsetOptions> wrap(Item(frame), PMIID(IID_ITEXTINSETOPTIONS));
        wrap->SetIgnoreWrap(1);
        InterfacePtr<ITextStoryOptions> own(Story(frame), PMIID(IID_ITEXTSTORYOPTIONS));
        own->SetUseOwnOptions(kTrue);
        InterfacePtr<IStoryOptions> options(Story(frame), PMIID(IID_ISTORYOPTIONS));
        options->SetValue(IStoryOptions::kBalanceColumns, 1);
        options->SetDirection(1);
    }
    /// Processes the multi-column pass inside a sequence, as the engine does; the sequence's result.
    ErrorCode Pass(const UIDRef& source, const UIDList& targets, const K2Vector<int32>& codes, int16 wholeItem = 0)
    {
        return PassInSequence(ClassID(kPassMultiColumnItemStyleCmdBoss), source, targets, codes, wholeItem);
    }

    // kMatchWidth is not in this list, so in the first test the target's width comes from the
    // source's column width and count.
    const K2Vector<int32> kEveryCode{
        Code::kMatchWidthOfColumns, Code::kMatchWidthOfGutter, Code::kMatchNumberOfColumns, Code::kMatchResizeBehavior,
        Code::kMatchHeight, Code::kMatchNumberOfLines, Code::kIgnoreTextWrap, Code::kFirstBaseline,
        Code::kVerticalJustification, Code::kBaselineGrid, Code::kAutoSizing, Code::kFootnotes, Code::kParagraphStyles,
        Code::kCharacterStyles, Code::kParagraphSettings, Code::kCharacterSettings, Code::kOpticalMarginAlignment,
        Code::kTableStyles};
};

TEST_F(PassMultiColumnItemStyleCmdTest, ThreeColumnSourceStylesAOneColumnTargetAndOneUndoTakesItBack)
{
    const UID head = Style("Head", {{kLeadingAttrBoss, 12}, {kSpaceBeforeAttrBoss, 6}, {kSpaceAfterAttrBoss, 6}});
    const UID body = Style("Body", {{kLeadingAttrBoss, -1}, {kPointSizeAttrBoss, 10}, {kAutoLeadingAttrBoss, 1.2}});
    const UID end = Style("End", {{kLeadingAttrBoss, 14}});
    const UID plain = Style("Plain", {{kLeadingAttrBoss, -1},
                                      {kPointSizeAttrBoss, 10},
                                      {kAutoLeadingAttrBoss, 1.5},
                                      {kSpaceBeforeAttrBoss, 2},
                                      {kSpaceAfterAttrBoss, 3}});
    // Five paragraphs, three columns of gutter 12, styled Head, Body x 3, End before Decorate
    // gives it every setting.
    const UIDRef source = Frame(Rect(0, 0, 300, 240), "Head\nBody one\nBody two\nBody three\nEnd", 3, 12);
    StyleParagraphs(source, {head, body, body, body, end});
    Decorate(source);
    // The table style has no attributes of its own; only its name, Grid, is checked on the
    // target's tables.
    const UID tableStyle = TextStyleUtils::CreateStyle(db, kTableStyle, PMString("Grid"), kInvalidUID, AttributeBossList());
    InterfacePtr<ITableStyleUtils> tableStyles(UtilsBoss::QueryUtils<ITableStyleUtils>());
    {
        CmdUtils::SequenceContext seq;
        const UIDRef table = TableUtils::CreateTable(::GetUIDRef(Story(source)), 1, 2, 0, 2);
        for (int32 r = 0; r < 3; ++r)
            for (int32 c = 0; c < 2; ++c)
                TableUtils::SetCellText(table, GridAddress(r, c), WideString("x"));
        // Styling the source table gives the table pass a style to carry over.
        ASSERT_EQ(tableStyles->ApplyTableStyle(UIDRef(db, tableStyle), table, 0, kFalse), kSuccess);
    }
    const UIDRef target = Frame(Rect(400, 10, 500, 110), "a\nb\nc\nd\ne\nf\ng", 1, 0);
    StyleParagraphs(target, {plain, plain, plain, plain, plain, plain, plain});
    UIDRef tables[2];
    {
        CmdUtils::SequenceContext seq;
        // Two tables in the target story, so the check below shows the table pass reaches every
        // table, not only the first.
        tables[0] = TableUtils::CreateTable(::GetUIDRef(Story(target)), 0, 5, 0, 3);
        tables[1] = TableUtils::CreateTable(::GetUIDRef(Story(target)), 1, 3, 1, 2);
    }
    // Names the style of each target table, "?" for a style without style info, each followed by a
    // space.
    auto tableStyleNames = [&]() {
        std::string out;
        for (const UIDRef& t : tables) {
            UID style;
            tableStyles->GetTableStyle(t, style);
            InterfacePtr<IStyleInfo> info(db, style, PMIID(IID_ISTYLEINFO));
            out += (info ? info->GetName().AsWide().GetUTF8String() : "?") + " ";
        }
        return out;
    };
    const std::string before = Describe(target), tablesBefore = tableStyleNames();
    // Ensures the tables did not start as Grid, so the later match comes from the pass.
    ASSERT_NE(tablesBefore, "Grid Grid ");

    testkit::CommandJournal journal;
    ASSERT_EQ(Pass(Item(source), UIDList(Item(target)), kEveryCode), kSuccess);
    // Width: 3 columns of (300 - 2 x 12) / 3 = 92 with gutter 12 and no insets give 300; height 240 first,
    // then the line count: (240 - 6 - 6) / 12 = 19 lines of the target's first style, now Head, + 12 = 240.
    EXPECT_EQ(Describe(target), "box 400 10 700 250 cols 3 gutter 12 | 2 4.5 3 7 1 8 1 30 1 40 1 1 0 90 "
                                "| grid 1 18 | notes 6 | wrap 1 | story 1 1 | Head Body Body Body Body Body End ");
    // The paragraph list shows seven target paragraphs restyled as Head, Body x 5, End from the
    // source's five.
    EXPECT_EQ(tableStyleNames(), "Grid Grid ") << "both tables of the target story are styled";
    // Each sub-command runs once for the whole pass, not once per attribute code.
    EXPECT_EQ(journal.Count(ClassID(kPassParaStyleSequenceCmdBoss)), 1);
    EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), 1);

    // A single undo must restore geometry, settings, story options, paragraph and table styles
    // together.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Describe(target), before) << "one undo restores the target";
    EXPECT_EQ(tableStyleNames(), tablesBefore);
}

TEST_F(PassMultiColumnItemStyleCmdTest, TheLineCountHeightKeepsTheSourcesNumberOfLines)
{
    struct Case
    {
        std::initializer_list<std::pair<uint32, PMReal>> sourceStyle, targetStyle;
        PMReal expectedHeight;
    };
    const Case cases[] = {
        // 120 / 12 = 10 lines of 14, plus 2 and 3.
        {{{kLeadingAttrBoss, 12}}, {{kLeadingAttrBoss, 14}, {kSpaceBeforeAttrBoss, 2}, {kSpaceAfterAttrBoss, 3}}, 145},
        // Automatic leading: 10 x 1.2 = 12 in the source; 20 x 1.5 = 30 in the target.
        {{{kLeadingAttrBoss, -1}, {kPointSizeAttrBoss, 10}, {kAutoLeadingAttrBoss, 1.2}},
         {{kLeadingAttrBoss, -1}, {kPointSizeAttrBoss, 20}, {kAutoLeadingAttrBoss, 1.5}},
         300},
        // The same line height: the frame keeps its height (nothing is resized).
        {{{kLeadingAttrBoss, 10}}, {{kLeadingAttrBoss, 5}}, 60},
        // A source without a line height: there is no count to keep.
        {{{kLeadingAttrBoss, 0}}, {{kLeadingAttrBoss, 5}}, 50},
    };
    int32 n = 0;
    // Each case gets fresh frames and styles named by its index (S0, T0, ...), so the names never
    // clash.
    for (const Case& c : cases) {
        const std::string id = std::to_string(n++);
        const UIDRef source = Frame(Rect(0, 0, 100, 120), "s", 1, 0);
        const UIDRef target = Frame(Rect(0, 0, 100, 50), "t", 1, 0);
        StyleParagraphs(source, {Style("S" + id, c.sourceStyle)});
        StyleParagraphs(target, {Style("T" + id, c.targetStyle)});
        // Only the line-count code is passed, so width and columns stay and only the height can
        // change.
        ASSERT_EQ(Pass(Item(source), UIDList(Item(target)), K2Vector<int32>{Code::kMatchNumberOfLines}), kSuccess);
        InterfacePtr<IGeometry> geo(target, PMIID(IID_IGEOMETRY));
        // The height is compared with a small tolerance because the expected values are products
        // of real numbers.
        EXPECT_NEAR(geo->GetBoundingBox().Height(), c.expectedHeight, 1e-9) << id;
    }
}

TEST_F(PassMultiColumnItemStyleCmdTest, ColumnCodesDecideWhatFollowsWhat)
{
    struct Case
    {
        K2Vector<int32> codes;
        const char* expected; // target box, columns, gutter and column width after the pass
        int32 resizes;        // geometry commands: the frame's width or height first, then the fit to columns
    };
    // Source: 200 x 300, 2 columns with gutter 20 (column width 90); target 100 x 100, 3 columns, gutter 10.
    // The target's insets are 5 and -3, which counts as 0; a fitted column width shares out the target's
    // width less its insets and gutters. A source column width makes the frame as wide as its columns,
    // unless the frame takes the source's width (303): the column command stores the width it is given and
    // keeps the frame's bounds.
    const Case cases[] = {
        {{Code::kMatchNumberOfColumns}, "0 0 100 100 2 10 42.5", 0},  // (100 - 5 - 10) / 2
        {{Code::kMatchWidthOfColumns}, "0 0 295 100 3 10 90", 1},     // 5 + 0 + 2 x (90 + 10) + 90
        {{Code::kMatchWidthOfGutter}, "0 0 100 100 3 20 18.3333", 0}, // (100 - 5 - 2 x 20) / 3
        {{Code::kMatchWidth}, "0 0 200 100 3 10 58.3333", 1},         // (200 - 5 - 2 x 10) / 3
        {{Code::kMatchWidthOfColumns, Code::kMatchWidth}, "0 0 200 100 3 10 90", 1},
        {{Code::kMatchWidth, Code::kMatchWidthOfColumns}, "0 0 200 100 3 10 90", 1},
        {{Code::kMatchWidthOfColumns, Code::kMatchWidthOfGutter, Code::kMatchNumberOfColumns}, "0 0 205 100 2 20 90", 1},
        {{Code::kMatchWidthOfColumns, Code::kMatchWidth, Code::kMatchNumberOfColumns, Code::kMatchWidthOfGutter},
         "0 0 200 100 2 20 90", 1},
        {{Code::kMatchHeight}, "0 0 100 300 3 10 25", 1}, // no column command: (100 - 5 - 2 x 10) / 3
        {{Code::kMatchWidth, Code::kMatchHeight}, "0 0 200 300 3 10 58.3333", 1},
        {{}, "0 0 100 100 3 10 25", 0},
    };
    for (const Case& c : cases) {
        const UIDRef source = Frame(Rect(0, 0, 200, 300), "s", 2, 20);
        const UIDRef target = Frame(Rect(0, 0, 100, 100), "t", 3, 10);
        {
            // The inset is set in its own sequence before the journal starts, so it adds nothing
            // to the geometry count.
            CmdUtils::SequenceContext seq;
            InterfacePtr<TextInset> inset(target, PMIID(IID_ITEXTINSET));
            inset->SetRectInset(Rect(5, 0, -3, 0));
        }
        testkit::CommandJournal journal;
        ASSERT_EQ(Pass(Item(source), UIDList(Item(target)), c.codes), kSuccess);
        InterfacePtr<IGeometry> geo(target, PMIID(IID_IGEOMETRY));
        InterfacePtr<ITextColumnSizer> sizer(Item(target), PMIID(IID_ITEXTCOLUMNSIZER));
        PMRect r = geo->GetBoundingBox();
        // Rounding to six decimals and adding 0.0 turns a -0 into 0, so %g never prints "-0" and
        // the strings compare.
        for (PMReal* v : {&r.left, &r.top, &r.right, &r.bottom})
            *v = std::round(*v * 1e6) / 1e6 + 0.0;
        char buf[128];
        std::snprintf(buf, sizeof buf, "%g %g %g %g %d %g %g", r.left, r.top, r.right, r.bottom,
                      sizer->GetNumberOfColumns(), double(sizer->GetGutter()), double(sizer->GetColumnWidth()));
        // The code count tells which case failed.
        EXPECT_EQ(std::string(buf), c.expected) << c.codes.size();
        EXPECT_EQ(journal.Count(ClassID(kSetGeometryCmdBoss)), c.resizes) << c.expected;
        // Each case starts on a renewed document.
        RenewDocument();
    }
}

TEST_F(PassMultiColumnItemStyleCmdTest, AFailedResizeEndsItsGroupButNotThePass)
{
    // The height resize fails: refused by the geometry utilities (a source without height), or its
    // command fails. The column command and the ignore-text-wrap step are skipped; the text-frame
    // settings, the story options and both sub-commands still run.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused by the utilities" : "the resize command fails");
        // A height of 0 gives the refused case; otherwise the first geometry command is made to
        // fail.
        const UIDRef source = Frame(Rect(0, 0, 300, refused ? 0 : 240), "Head\nEnd", 3, 12);
        Decorate(source);
        const UIDRef target = Frame(Rect(0, 0, 100, 100), "a\nb", 1, 0);
        // The fault is made only for the failing-command case; in the refused case the
        // short-circuit below never reads it.
        std::optional<testkit::FaultInjector> fault;
        if (!refused)
            fault.emplace(ClassID(kSetGeometryCmdBoss), 1);
        testkit::CommandJournal journal;
        ASSERT_EQ(Pass(Item(source), UIDList(Item(target)),
                       K2Vector<int32>{Code::kMatchHeight, Code::kMatchNumberOfColumns, Code::kIgnoreTextWrap,
                                       Code::kFirstBaseline, Code::kVerticalJustification, Code::kBaselineGrid,
                                       Code::kAutoSizing, Code::kFootnotes}),
                  kSuccess);
        EXPECT_TRUE(refused || fault->Fired());
        // No column-count command runs in either case, because the failed height group skips it.
        EXPECT_EQ(journal.Count(ClassID(kChangeNumberOfColumnsCmdBoss)), 0);
        const std::string got = Describe(target);
        // Compares up to the " | " after "story", leaving out the paragraph styles.
        EXPECT_EQ(got.substr(0, got.find(" | ", got.find("story"))),
                  "box 0 0 100 100 cols 1 gutter 0 | 2 4.5 3 7 1 8 1 30 1 40 1 0 0 0 | grid 1 18 | notes 6 | wrap 0 "
                  "| story 1 1");
        // Both sub-commands still run after the failed resize.
        EXPECT_EQ(journal.Count(ClassID(kPassParaStyleSequenceCmdBoss)), 1);
        EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), 1);
    }
}

TEST_F(PassMultiColumnItemStyleCmdTest, TheWholeItemFlagDecidesWhereTheSettingsComeFrom)
{
    // Values 0 and 2 both count as "not exactly 1" for the flag.
    for (int16 flag : {0, 1, 2}) {
        const UIDRef source = Frame(Rect(0, 0, 300, 240), "Head\nEnd", 3, 12);
        Decorate(source);
        const UIDRef target = Frame(Rect(0, 0, 100, 100), "a\nb", 1, 0);
        testkit::CommandJournal journal;
        // The source here is the frame itself, not its text item, so the flag decides whether a
        // text frame is found.
        ASSERT_EQ(Pass(source, UIDList(Item(target)), kEveryCode, flag), kSuccess);
        const std::string got = Describe(target);
        if (flag == 1) {
            // The text frame found for the whole item gives the settings; the geometry is not passed.
            EXPECT_EQ(got.substr(0, got.find(" | grid")), "box 0 0 100 100 cols 1 gutter 0 | 2 4.5 3 7 1 8 1 30 1 40 1 0 0 0");
            EXPECT_NE(got.find("grid 1 18 | notes 6"), std::string::npos) << got;
        } else {
            // Not exactly 1: the whole item is no text frame, so neither geometry nor settings pass.
            EXPECT_EQ(got.substr(0, got.find(" | grid")), "box 0 0 100 100 cols 1 gutter 0 | 0 0 0 0 0 0 0 0 0 0 0 0 0 0")
                << flag;
        }
        // Story options and sub-commands pass whatever the flag.
        EXPECT_NE(got.find("story 1 1"), std::string::npos) << "story options pass either way: " << got;
        EXPECT_EQ(journal.Count(ClassID(kPassParaStyleSequenceCmdBoss)), 1) << "the sub-commands run either way";
        EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), 1);
    }
}

TEST_F(PassMultiColumnItemStyleCmdTest, BadInputEndsCleanly)
{
    const UIDRef target = Frame(Rect(0, 0, 100, 100), "a\nb", 2, 10);
    const std::string before = Describe(target);

    // A source that is no text frame.
    const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(0, 0, 50, 50), PMString("p.png"), 5, 5);
    // An image frame has no text item, so the pass changes nothing and still reports success.
    ASSERT_EQ(Pass(image, UIDList(Item(target)), kEveryCode), kSuccess);
    EXPECT_EQ(Describe(target), before);

    // A source story without paragraphs: geometry and settings pass, the paragraph styles stay.
    const UIDRef empty = Frame(Rect(0, 0, 300, 240), "", 3, 12);
    // The empty story has no paragraphs to give styles, yet its columns and gutter still pass.
    ASSERT_EQ(Pass(Item(empty), UIDList(Item(target)), kEveryCode), kSuccess);
    EXPECT_NE(Describe(target).find("cols 3 gutter 12"), std::string::npos) << Describe(target);
    // The undo puts the target back to 2 columns with gutter 10, which the wide-source case below
    // expects it to keep.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);

    // A column count beyond the host's limit: the column command fails and the steps after it that test
    // the error are skipped; the story options still pass.
    const UIDRef wide = Frame(Rect(0, 0, 3000, 240), "x", 1, 0);
    Decorate(wide);
    {
        CmdUtils::SequenceContext seq;
        InterfacePtr<IMultiColumnTextFrame> text(Item(wide), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        // Set straight on the item, past kMaxColumns, so the pass's column command is given a
        // count it refuses.
        text->SetColumns(IMultiColumnTextFrame::kMaxColumns + 5, 1);
    }
    testkit::CommandJournal journal;
    ASSERT_EQ(Pass(Item(wide), UIDList(Item(target)), kEveryCode), kSuccess);
    const std::string got = Describe(target);
    EXPECT_NE(got.find("cols 2 gutter 10"), std::string::npos) << got;
    // Every setting still reads 0: the failed column step also stops the text-frame settings.
    EXPECT_NE(got.find("| 0 0 0 0 0 0 0 0 0 0 0 0 0 0 |"), std::string::npos) << "no settings: " << got;
    EXPECT_NE(got.find("story 1 1"), std::string::npos) << got;
    // The error from the column step also keeps both sub-commands from running.
    EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), 0) << "sub-commands skipped";
    EXPECT_EQ(journal.Count(ClassID(kPassParaStyleSequenceCmdBoss)), 0);

    // A target asked for zero columns holds one, and takes the source's columns like any other.
    const UIDRef narrow = Frame(Rect(0, 0, 100, 100), "z", 0, 0);
    InterfacePtr<IMultiColumnTextFrame> narrowText(Item(narrow), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    // A frame made with zero columns reads back as one column.
    EXPECT_EQ(narrowText->GetNumberOfColumns(), 1);
    const UIDRef three = Frame(Rect(0, 0, 300, 100), "y", 3, 12);
    // The count and gutter pass onto the narrow target as onto any other.
    ASSERT_EQ(Pass(Item(three), UIDList(Item(narrow)),
                   K2Vector<int32>{Code::kMatchNumberOfColumns, Code::kMatchWidthOfGutter}),
              kSuccess);
    EXPECT_EQ(narrowText->GetNumberOfColumns(), 3);

    // A target without a parent frame, and an empty item list: nothing happens.
    ASSERT_EQ(Pass(Item(wide), UIDList(db), kEveryCode), kSuccess);
    ASSERT_EQ(Pass(Item(wide), UIDList(target), kEveryCode), kSuccess) << "the frame itself as target";
}

} // namespace

namespace {

TEST_F(PassMultiColumnItemStyleCmdTest, ASourceWithoutFootnoteOptionsIsLoggedAndSkipsTheSubCommands)
{
    // The recorder captures log lines written during the test, so the error message can be
    // checked.
    LogRecorder log;
    const UIDRef source = Frame(Rect(0, 0, 300, 240), "a", 3, 12);
    const UIDRef target = Frame(Rect(400, 10, 500, 110), "b", 1, 0);
    // The source's multi-column item loses its footnote options.
    {
        InterfacePtr<IPMUnknown> item(Item(source), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        ASSERT_TRUE(item);
        // The interface is removed from this one object only; other frames keep their footnote
        // options.
        BossObject::FromInterface(item)->RemoveInterface(PMIID(IID_IFOOTNOTEFRAMEOPTIONS));
        ASSERT_FALSE(InterfacePtr<IPMUnknown>(Item(source), PMIID(IID_IFOOTNOTEFRAMEOPTIONS)));
    }
    testkit::CommandJournal journal;
    ASSERT_EQ(Pass(Item(source), UIDList(Item(target)),
                   K2Vector<int32>{Code::kVerticalJustification, Code::kFootnotes, Code::kParagraphStyles,
                                   Code::kTableStyles}),
              kSuccess);
    // Exactly one error line is logged, and the error also stops both sub-commands.
    EXPECT_EQ(log.Lines("error"), std::vector<std::string>{"8 Could not get Footnote Options of source item."});
    EXPECT_EQ(journal.Count(ClassID(kPassParaStyleSequenceCmdBoss)), 0) << "the error skips the sub-commands";
    EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), 0);
}

TEST_F(PassMultiColumnItemStyleCmdTest, ASubCommandWithoutItsSourceDatumFailsAndSkipsTheTablePass)
{
    // The paragraph pass passes nothing without its source datum: a failure, as a failed paragraph pass is.
    const UIDRef source = Frame(Rect(0, 0, 300, 240), "a", 3, 12);
    const UIDRef target = Frame(Rect(400, 10, 500, 110), "b", 1, 0);
    ObjectModel& om = ObjectModel::Instance();
    // This removes the interface from the class itself, so every object made from it afterwards
    // lacks it until it is added back below.
    om.RemoveInterfaceFromClass(ClassID(kPassParaStyleSequenceCmdBoss), PMIID(IID_IUIDDATA));
    testkit::CommandJournal journal;
    // EXPECT rather than ASSERT, so a failing check still reaches the restore below and later
    // tests see the class whole.
    EXPECT_EQ(Pass(Item(source), UIDList(Item(target)), K2Vector<int32>{Code::kParagraphStyles, Code::kTableStyles}),
              kSuccess);
    om.AddInterfaceToClass(ClassID(kPassParaStyleSequenceCmdBoss), PMIID(IID_IUIDDATA), ImplementationID(kUIDDataImpl));
    EXPECT_EQ(journal.Count(ClassID(kPassParaStyleSequenceCmdBoss)), 0);
    // The failed paragraph pass also keeps the table pass from running.
    EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), 0) << "the failure skips the table pass";
}

} // namespace
