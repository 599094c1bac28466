/*
 * Drives text-frame, column, baseline-grid, footnote, wrap and story-option settings through their
 * commands. It checks range errors, undo, copying across documents, saving and reopening. The
 * fixture's members are built in declaration order: a host, a temp folder, a document, its
 * database, its root, and a 200 by 100 frame with two columns and a gutter of 10. Content and
 * Story walk from a frame to its multi-column item and that item's text model. Process runs one
 * command with filled data, and Describe flattens every setting into one string so whole states
 * can be compared.
 */
#include "AttributeBossList.h"
#include "AttributeClassIDs.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "GraphicIDs.h"
#include "Host.h"
#include "IAttrValue.h"
#include "IBaselineFrameGridData.h"
#include "IBoolData.h"
#include "IChangeColumnsCmdData.h"
#include "IFootnoteFrameOptions.h"
#include "IGeometry.h"
#include "IGeometryUtils.h"
#include "ISession.h"
#include "IHierarchy.h"
#include "IIntData.h"
#include "IMultiColumnTextFrame.h"
#include "IRealNumberData.h"
#include "IStoryOptions.h"
#include "IStyleAttributeList.h"
#include "ITextColumnSizer.h"
#include "ITextInsetOptions.h"
#include "ITextModel.h"
#include "ITextStoryOptions.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "BossObject.h"
#include "ObjectModel.h"
#include "TableFixture.h"
#include "TempFolder.h"
#include "TextInset.h"
#include "TextStyleUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class TextFrameSettingsTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    testkit::TempFolder folder{"textframes"};
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Frames"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);
    UIDRef frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 200, 100), WideString("Text"), 2, 10);

    // Runs before the members are destroyed, so the document closes while the host still exists.
    ~TextFrameSettingsTest() override { DocumentUtils::CloseDocument(doc); }

    UIDRef Content(const UIDRef& f) const
    {
        InterfacePtr<IHierarchy> node(f, PMIID(IID_IHIERARCHY));
        // The frame's first child is the multi-column text item that holds the column and text
        // settings.
        return UIDRef(f.GetDataBase(), node->GetChildUID(0));
    }
    UIDRef Story(const UIDRef& f) const
    {
        InterfacePtr<IMultiColumnTextFrame> text(Content(f), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return UIDRef(f.GetDataBase(), text->GetTextModelUID());
    }
    /// Processes a command of a class, its data filled by a function, on items.
    template <class Fill>
    ErrorCode Process(uint32 cls, const UIDList& items, Fill fill)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
        // A class that yields no command is reported as kFailure instead of being used.
        if (!cmd)
            return kFailure;
        // The data is filled before the item list is set and the command is processed.
        fill(cmd.get());
        cmd->SetItemList(items);
        const ErrorCode result = CmdUtils::ProcessCommand(cmd);
        ErrorUtils::PMSetGlobalErrorCode(kSuccess); // an expected failure must not fail the test's sequence
        return result;
    }
    ErrorCode SetInt(uint32 cls, const UIDList& items, int32 v)
    {
        return Process(cls, items, [v](ICommand* c) { InterfacePtr<IIntData>(c, PMIID(IID_ICOMMANDINTDATA))->Set(v); });
    }
    ErrorCode SetReal(uint32 cls, const UIDList& items, PMReal v)
    {
        return Process(cls, items,
                       [v](ICommand* c) { InterfacePtr<IRealNumberData>(c, PMIID(IID_IREALNUMBERDATA))->Set(v); });
    }
    ErrorCode SetBool(uint32 cls, const UIDList& items, bool16 v)
    {
        return Process(cls, items, [v](ICommand* c) { InterfacePtr<IBoolData>(c, PMIID(IID_IBOOLDATA))->Set(v); });
    }
    /// Every text-frame setting of a frame and its story as one line.
    std::string Describe(const UIDRef& f) const
    {
        const UIDRef item = Content(f), story = Story(f);
        InterfacePtr<IMultiColumnTextFrame> text(item, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        InterfacePtr<ITextColumnSizer> sizer(item, PMIID(IID_ITEXTCOLUMNSIZER));
        InterfacePtr<IBaselineFrameGridData> grid(item, PMIID(IID_IBASELINEFRAMEGRIDDATA));
        InterfacePtr<IFootnoteFrameOptions> notes(item, PMIID(IID_IFOOTNOTEFRAMEOPTIONS));
        InterfacePtr<ITextInsetOptions> wrap(f, PMIID(IID_ITEXTINSETOPTIONS));
        InterfacePtr<ITextStoryOptions> own(story, PMIID(IID_ITEXTSTORYOPTIONS));
        InterfacePtr<IStoryOptions> options(story, PMIID(IID_ISTORYOPTIONS));
        std::string out;
        // std::to_string gives six decimals, and cutting one place past the point keeps one
        // decimal by truncation: 2 prints "2.0", and 4.56 would print "4.5".
        auto num = [&out](double v) { out += std::to_string(v).substr(0, std::to_string(v).find('.') + 2) + " "; };
        // The frame's own settings come first, one per index below kSettingCount; then come groups
        // split by "| ".
        for (int32 k = 0; k < IMultiColumnTextFrame::kSettingCount; ++k)
            num(text->GetSetting(IMultiColumnTextFrame::Setting(k)));
        out += "| ";
        num(sizer->GetNumberOfColumns());
        num(sizer->GetGutter());
        num(sizer->GetColumnWidth());
        num(sizer->GetFixedColumnWidth());
        out += "| ";
        num(grid->GetUseCustomGrid());
        num(grid->GetStartOffset());
        num(grid->GetRelativeTo());
        num(grid->GetIncrement());
        num(grid->GetColor().index);
        out += "| ";
        num(notes->GetEnableOverrides());
        num(notes->GetSpanColumns());
        num(notes->GetSpaceBetween());
        num(notes->GetSpaceBefore());
        out += "| ";
        num(wrap->GetIgnoreWrap());
        num(own->GetUseOwnOptions());
        num(own->GetOpticalMarginSize());
        num(own->GetOpticalMarginClass().Get());
        num(options->GetValue(IStoryOptions::kBalanceColumns));
        num(options->GetDirection());
        return out;
    }
};

TEST_F(TextFrameSettingsTest, EverySettingGoesThroughItsCommandIsRangeCheckedUndoneSavedAndCopied)
{
    const std::string initial = Describe(frame);
    // The same frame seen as its frame, its multi-column item and its story, the three kinds of
    // target the commands below accept.
    const UIDList frames(frame), content(Content(frame)), story(Story(frame));
    {
        // Every change below runs in one sequence, so a single undo at the end takes them all
        // back.
        CmdUtils::SequenceContext seq;
        // One command per setting, given the frame or its multi-column item.
        struct Case
        {
            uint32 cls;
            char type;
            PMReal good, bad;
        };
        const Case cases[] = {
            {kSetFirstLineCmdBoss, 'i', 2, 5},         {kSetFrameMinFirstLineOffsetCmdBoss, 'r', 4.5, -1},
            {kSetFrameVertJustifyCmdBoss, 'i', 3, -1}, {kSetMaxVJInterParaSpaceCmdBoss, 'r', 7, -0.5},
            {kSetAutoSizeDimensionCmdBoss, 'i', 1, 9}, {kSetAutoSizeReferencePointCmdBoss, 'i', 8, 9},
            {kSetAutoSizeUseMinHeightCmdBoss, 'b', 1, -1}, {kSetAutoSizeMinHeightCmdBoss, 'r', 30, -2},
            {kSetAutoSizeUseMinWidthCmdBoss, 'b', 1, -1},  {kSetAutoSizeMinWidthCmdBoss, 'r', 40, 1e9},
            {kSetAutoSizeNoLineBreaksCmdBoss, 'b', 1, -1},
        };
        int32 n = 0;
        for (const Case& c : cases) {
            // n is 0 for the first case, so even cases go to the multi-column item and odd ones to
            // the frame, showing that both targets are accepted.
            const UIDList& items = (n++ % 2) ? frames : content;
            // type picks the data interface: 'i' for int, 'r' for real, and 'b' for a flag that is
            // true for any nonzero value.
            auto set = [&](PMReal v) {
                return c.type == 'i' ? SetInt(c.cls, items, static_cast<int32>(v))
                       : c.type == 'r' ? SetReal(c.cls, items, v)
                                       : SetBool(c.cls, items, v != 0);
            };
            if (c.type != 'b') { // a flag has no bad value
                // Each bad value is tried first; since it is rejected, only the good one shows in
                // the Describe string below.
                EXPECT_EQ(set(c.bad), kTextFrameSettingError) << std::hex << c.cls;
            }
            EXPECT_EQ(set(c.good), kSuccess) << std::hex << c.cls;
        }
        EXPECT_EQ(SetInt(kSetFirstLineCmdBoss, UIDList(root), 1), kTextFrameSettingError) << "no text frame";

        // Columns: within 1 to the host's limit; the resize settings change only when given.
        auto columns = [&](int32 count, PMReal gutter, bool resize) {
            return Process(kChangeNumberOfColumnsCmdBoss, frames, [=](ICommand* c) {
                InterfacePtr<IChangeColumnsCmdData> d(c, PMIID(IID_ICHANGECOLUMNSCMDDATA));
                d->SetNumberOfColumns(count);
                d->SetGutter(gutter);
                if (resize) {
                    // Given only here, so these two values stay in place through the later count
                    // change.
                    d->SetFixedColumnWidth(1);
                    d->SetMaxColumnWidth(80);
                }
            });
        };
        // Zero columns, one past kMaxColumns and a negative gutter are all rejected.
        EXPECT_EQ(columns(0, 5, false), kTextFrameSettingError);
        EXPECT_EQ(columns(IMultiColumnTextFrame::kMaxColumns + 1, 5, false), kTextFrameSettingError);
        EXPECT_EQ(columns(3, -1, false), kTextFrameSettingError);
        EXPECT_EQ(columns(3, 5, true), kSuccess);
        EXPECT_EQ(columns(4, 4, false), kSuccess);

        // Baseline grid: only the flagged values pass.
        EXPECT_EQ(Process(kSetBaselineFrameGridCmdBoss, frames,
                          [](ICommand* c) {
                              InterfacePtr<IBaselineFrameGridData> d(c, PMIID(IID_IBASELINEFRAMEGRIDDATA));
                              d->SetUseCustomGrid(1);
                              d->SetIncrement(18);
                              d->SetColorIndex(5);
                              d->SetStartOffset(3);
                              // Only flagged fields are taken: the start offset of 3 is set but
                              // left unflagged, so it stays 0 in Describe.
                              d->SetValid(IBaselineFrameGridData::kUseCustomFlag);
                              d->SetValid(IBaselineFrameGridData::kIncrementFlag);
                              d->SetValid(IBaselineFrameGridData::kColorFlag);
                          }),
                  kSuccess);
        EXPECT_EQ(Process(kSetFootnoteFrameOptionsCmdBoss, frames,
                          [](ICommand* c) {
                              InterfacePtr<IFootnoteFrameOptions> d(c, PMIID(IID_IFOOTNOTEFRAMEOPTIONSCMDDATA));
                              d->SetEnableOverrides(kTrue);
                              d->SetSpanColumns(kTrue);
                              d->SetSpaceBetween(6);
                              d->SetSpaceBefore(2);
                          }),
                  kSuccess);
        EXPECT_EQ(Process(kSetIgnoreWrapCmdBoss, frames,
                          [](ICommand* c) { InterfacePtr<ITextInsetOptions>(c, PMIID(IID_ITEXTINSETOPTIONS))->SetIgnoreWrap(1); }),
                  kSuccess);

        // Story options: optical margins and the option values.
        EXPECT_EQ(SetReal(kOpticalMarginAlignmentSizeCmdBoss, story, 0), kStoryOptionError);
        EXPECT_EQ(SetReal(kOpticalMarginAlignmentSizeCmdBoss, story, 14), kSuccess);
        EXPECT_EQ(SetBool(kOpticalMarginAlignmentCmdBoss, story, kTrue), kSuccess);
        // The frame list holds no story, so the story command rejects it.
        EXPECT_EQ(SetBool(kOpticalMarginAlignmentCmdBoss, frames, kTrue), kStoryOptionError) << "no story";
        EXPECT_EQ(Process(kApplyStoryOptionsCmdBoss, story,
                          [](ICommand* c) {
                              InterfacePtr<IStoryOptionsCmdData> d(c, PMIID(IID_ISTORYOPTIONSCMDDATA));
                              d->SetDirection(1);
                          }),
                  kSuccess)
            << "no values taken: only the direction";
        // Process clears the global error after each expected failure, so the sequence still ends
        // in success.
        ASSERT_EQ(seq.GetState(), kSuccess);
    }
    const std::string set = Describe(frame);
    // Worked values: 4 columns with gutter 4 in the 200-wide frame give (200 - 3 * 4) / 4 = 47.
    // The grid keeps start offset 0 because it was not flagged, and the story direction is 1 while
    // balance columns stays 0.
    EXPECT_EQ(set, "2.0 4.5 3.0 7.0 1.0 8.0 1.0 30.0 1.0 40.0 1.0 1.0 0.0 80.0 | 4.0 4.0 47.0 1.0 | "
                   "1.0 0.0 2.0 18.0 5.0 | 1.0 1.0 6.0 2.0 | 1.0 1.0 14.0 79876.0 0.0 1.0 ");

    // Copied into another document, saved and opened again: everything comes along.
    InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
    // Receives the new items in the target document; the first is the frame's copy, found again by
    // its UID after reopening.
    UIDList copies;
    {
        CmdUtils::SequenceContext seq;
        ASSERT_EQ(PageItemUtils::CopyPageItems(frames, PageItemUtils::GetDocumentRoot(::GetDataBase(target)), copies),
                  kSuccess);
    }
    const IDFile file(folder.File("frames.pmd"));
    ASSERT_EQ(DocumentUtils::SaveDocument(target, file), kSuccess);
    // The target is closed before the file is reopened, so the values are read from disk and not
    // from memory.
    DocumentUtils::CloseDocument(target);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    EXPECT_EQ(Describe(UIDRef(::GetDataBase(again), copies[0])), set);
    DocumentUtils::CloseDocument(again);

    // Only db's history is undone; the copy changed the other document, so one undo reverses the
    // whole sequence above.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Describe(frame), initial) << "one undo takes every setting back";
}

TEST_F(TextFrameSettingsTest, ATextFrameHasItsFramesInsetsAndKeepsItsBoundsForTheColumnWidthItIsGiven)
{
    const UIDRef item = Content(frame);
    InterfacePtr<ITextColumnSizer> sizer(item, PMIID(IID_ITEXTCOLUMNSIZER));
    InterfacePtr<IGeometry> frameGeo(frame, PMIID(IID_IGEOMETRY)), itemGeo(item, PMIID(IID_IGEOMETRY));
    // The set-text-inset command given the text frame sets the insets of the frame that holds it.
    ASSERT_EQ(Process(kSetTextInsetCmdBoss, UIDList(item),
                      [](ICommand* c) {
                          InterfacePtr<TextInset>(c, PMIID(IID_ITEXTINSET))->SetRectInset(PMRectUtils::Make(4, 1, 6, 2));
                      }),
              kSuccess);
    InterfacePtr<TextInset> frameInsets(frame, PMIID(IID_ITEXTINSET)), itemInsets(item, PMIID(IID_ITEXTINSET));
    EXPECT_TRUE(PMRectUtils::Equal(frameInsets->GetRectInset(), PMRectUtils::Make(4, 1, 6, 2)));
    EXPECT_TRUE(PMRectUtils::Equal(itemInsets->GetRectInset(), frameInsets->GetRectInset()));
    // Two columns, gutter 10 and horizontal insets 4 and 6: (200 - 4 - 6 - 10) / 2 = 90.
    EXPECT_DOUBLE_EQ(sizer->GetColumnWidth(), (200.0 - 4 - 6 - 10) / 2) << "the insets take their share";

    auto columns = [&](int32 count, PMReal gutter, const PMReal* width) {
        return Process(kChangeNumberOfColumnsCmdBoss, UIDList(frame), [=](ICommand* c) {
            InterfacePtr<IChangeColumnsCmdData> d(c, PMIID(IID_ICHANGECOLUMNSCMDDATA));
            d->SetNumberOfColumns(count);
            d->SetGutter(gutter);
            // Without a width the columns share the frame's width; with one, the width is stored
            // as given.
            if (width)
                d->SetColumnWidth(*width);
        });
    };
    auto width = [](const InterfacePtr<IGeometry>& g) { return g->GetPathBoundingBox().Width(); };
    // A given width is stored; the frame, and the text frame that fills it, keep their bounds.
    const PMReal fifty = 50;
    // Three columns of 50 with gutters of 5 need 160, yet the frame and its text item stay 200
    // wide.
    ASSERT_EQ(columns(3, 5, &fifty), kSuccess);
    EXPECT_DOUBLE_EQ(sizer->GetColumnWidth(), 50);
    EXPECT_EQ(sizer->GetNumberOfColumns(), 3);
    EXPECT_DOUBLE_EQ(width(frameGeo), 200);
    EXPECT_DOUBLE_EQ(width(itemGeo), 200);
    // The width stays when the frame is resized, and comes along in copies, saved and opened again.
    InterfacePtr<IGeometryUtils> geometry(UtilsBoss::QueryUtils<IGeometryUtils>());
    // Resized as a command, so it becomes an undo step between the two column changes.
    ASSERT_EQ(geometry->ResizeItems(UIDList(frame), PMRectUtils::Make(0, 0, 260, 100), IGeometryUtils::kAsCommand),
              kSuccess);
    EXPECT_DOUBLE_EQ(width(frameGeo), 260);
    EXPECT_DOUBLE_EQ(sizer->GetColumnWidth(), 50);
    {
        InterfacePtr<IDocument> target(DocumentUtils::NewDocument(PMString("Target")));
        UIDList copies;
        {
            CmdUtils::SequenceContext seq;
            ASSERT_EQ(PageItemUtils::CopyPageItems(UIDList(frame), PageItemUtils::GetDocumentRoot(::GetDataBase(target)),
                                                   copies),
                      kSuccess);
        }
        const IDFile file(folder.File("columns.pmd"));
        ASSERT_EQ(DocumentUtils::SaveDocument(target, file), kSuccess);
        DocumentUtils::CloseDocument(target);
        InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
        ASSERT_TRUE(again);
        // No record in the reopened file is left unread, so everything saved was read back.
        EXPECT_TRUE(::GetDataBase(again)->GetUnreadRecords().empty());
        InterfacePtr<ITextColumnSizer> copied(Content(UIDRef(::GetDataBase(again), copies[0])),
                                              PMIID(IID_ITEXTCOLUMNSIZER));
        EXPECT_DOUBLE_EQ(copied->GetColumnWidth(), 50);
        DocumentUtils::CloseDocument(again);
    }
    // Without one, the columns share the frame's width again.
    ASSERT_EQ(columns(2, 10, nullptr), kSuccess);
    EXPECT_DOUBLE_EQ(width(frameGeo), 260);
    EXPECT_DOUBLE_EQ(sizer->GetColumnWidth(), (260.0 - 4 - 6 - 10) / 2);
    // A given width must be above 0, and the columns must fit some frame.
    for (const PMReal bad : {0.0, -5.0, std::nan(""), 1e308})
        EXPECT_EQ(columns(3, 5, &bad), kTextFrameSettingError) << bad;
    // The rejected commands leave the count at 2 and add no undo step, so the three undos below
    // reach exactly back to the state after the inset command.
    EXPECT_EQ(sizer->GetNumberOfColumns(), 2);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    // The first undo reverses the two-column change, restoring the stored 50.
    EXPECT_DOUBLE_EQ(sizer->GetColumnWidth(), 50);
    // The next two reverse the resize and the three-column change, giving back 200 and (200 - 4 -
    // 6 - 10) / 2 = 90.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_DOUBLE_EQ(width(frameGeo), 200);
    EXPECT_DOUBLE_EQ(width(itemGeo), 200);
    EXPECT_EQ(sizer->GetNumberOfColumns(), 2);
    EXPECT_DOUBLE_EQ(sizer->GetColumnWidth(), (200.0 - 4 - 6 - 10) / 2);
}

TEST_F(TextFrameSettingsTest, StoryOptionsPassByMaskAndTheDocumentGivesAStylesFullAttributes)
{
    // A second frame, 50 by 50 with one column and no gutter, whose story receives the options.
    const UIDRef other = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 50, 50), WideString("x"), 1, 0);
    InterfacePtr<IStoryOptions> source(Story(frame), PMIID(IID_ISTORYOPTIONS));
    {
        CmdUtils::SequenceContext seq;
        // kBalanceColumns is set to 1 and kKeepLinesTogether to 3, so the mask below has one value
        // inside it and one outside.
        source->SetValue(IStoryOptions::kBalanceColumns, 1);
        source->SetValue(IStoryOptions::kKeepLinesTogether, 3);
    }
    ASSERT_EQ(Process(kApplyStoryOptionsCmdBoss, UIDList(Story(other)),
                      [&](ICommand* c) {
                          InterfacePtr<IStoryOptionsCmdData> d(c, PMIID(IID_ISTORYOPTIONSCMDDATA));
                          // The whole source is given, but the mask limits what is taken to
                          // kBalanceColumns.
                          d->SetOptions(source.get(), kTrue);
                          // The mask holds one bit per option index.
                          d->SetMask(1 << IStoryOptions::kBalanceColumns, kTrue);
                          d->SetDirection(source->GetDirection());
                      }),
              kSuccess);
    InterfacePtr<IStoryOptions> target(Story(other), PMIID(IID_ISTORYOPTIONS));
    InterfacePtr<ITextStoryOptions> own(Story(other), PMIID(IID_ITEXTSTORYOPTIONS));
    EXPECT_EQ(target->GetValue(IStoryOptions::kBalanceColumns), 1);
    EXPECT_EQ(target->GetValue(IStoryOptions::kKeepLinesTogether), 0) << "outside the mask";
    // Applying options turns on the story's own-options flag, which kSetOwnStoryOptionsCmdBoss
    // then turns off.
    EXPECT_TRUE(own->GetUseOwnOptions());
    ASSERT_EQ(SetBool(kSetOwnStoryOptionsCmdBoss, UIDList(Story(other)), kFalse), kSuccess);
    EXPECT_FALSE(own->GetUseOwnOptions());

    // A style's full attributes come with its parent's.
    AttributeBossList parentAttrs, childAttrs;
    InterfacePtr<IAttrValue> leading(
        static_cast<IAttrValue*>(CreateObject(ClassID(kLeadingAttrBoss), PMIID(IID_IATTRVALUE))));
    InterfacePtr<IAttrValue> before(
        static_cast<IAttrValue*>(CreateObject(ClassID(kSpaceBeforeAttrBoss), PMIID(IID_IATTRVALUE))));
    leading->SetRealValue(14);
    before->SetRealValue(3);
    parentAttrs.ApplyAttribute(leading.get());
    childAttrs.ApplyAttribute(before.get());
    // Body sets leading 14 and has no parent; Lead is based on Body and sets only a space before
    // of 3.
    const UID parent = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Body"), kInvalidUID, parentAttrs);
    const UID child = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Lead"), parent, childAttrs);
    InterfacePtr<IStyleAttributeList> list(doc, PMIID(IID_ISTYLEATTRIBUTELIST));
    ASSERT_TRUE(list);
    // The caller owns the returned list, which holds the attributes of the whole chain and not
    // just Lead's own.
    std::unique_ptr<AttributeBossList> full(list->CreateStyleAttributes(child));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->ContainsAttribute(ClassID(kLeadingAttrBoss)));
    EXPECT_TRUE(full->ContainsAttribute(ClassID(kSpaceBeforeAttrBoss)));
    // What no style of the chain sets has its default, as the root of all styles holds it.
    InterfacePtr<IAttrValue> size(
        static_cast<IAttrValue*>(full->QueryByClassID(ClassID(kPointSizeAttrBoss), PMIID(IID_IATTRVALUE))));
    ASSERT_TRUE(size);
    // Neither style sets point size, so its value of 12 comes from the root style.
    EXPECT_EQ(size->GetRealValue(), 12.0);
    InterfacePtr<IAttrValue> lead(
        static_cast<IAttrValue*>(full->QueryByClassID(ClassID(kLeadingAttrBoss), PMIID(IID_IATTRVALUE))));
    EXPECT_EQ(lead->GetRealValue(), 14.0) << "the parent's own";
    // The story's UID names no style, so no list is returned.
    EXPECT_EQ(list->CreateStyleAttributes(Story(frame).GetUID()), nullptr) << "no style";
}

} // namespace
