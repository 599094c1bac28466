// Passing one package of multi-column styling (columns, width and height, text-frame settings, story
// options, paragraph-style sequence and line-count height) from a three-column source frame to 100 and
// 1000 text frames, one pass command per frame in one sequence as the engine issues them, beside a baseline
// that gives the frames the columns, the story options and one paragraph style with three host commands
// per frame. Prints the cost per frame at each size, its growth from the smallest size (goal: within 1.5)
// and the ratio to the baseline.
#include "AttributeBossList.h"
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "GildensID.h"
#include "IAttrValue.h"
#include "IChangeColumnsCmdData.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IStoryOptions.h"
#include "ITextModel.h"
#include "ITextStoryOptions.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TextStyleUtils.h"

#include "FramePassBench.h"

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace Code = AttributeCodes;

namespace {

// Builds a document with two paragraph styles and a three-column source text frame whose story is
// styled Head, Body, Body, Head. It then serves MakeTargets, Pass, Baseline, Check and Forget to
// the frame-pass harness. Targets are the frames' content items, not the frames, so Forget climbs
// to their parents to delete them.
class Session : public FramePassBench::PassDocument
{
public:
    Session()
    {
        // Leadings of 12 and 14 make the two styles differ.
        fHead = Style("Head", 12);
        fBody = Style("Body", 14);
        fSourceFrame = PageItemUtils::CreateTextFrame(fRoot, PMRectUtils::Make(0, 0, 300, 240),
                                                      WideString("Head\rBody\rBody\rEnd"), 3, 12);
        fSource = Content(fSourceFrame);
        // Passes four styles for four paragraphs, applied one paragraph at a time.
        StyleStory(fSource, {fHead, fBody, fBody, fHead});
        {
            // Vertical justification, auto-sizing and the story's own balance-columns option are
            // set on the source so the matching codes have non-default values to carry.
            CmdUtils::SequenceContext seq;
            InterfacePtr<IMultiColumnTextFrame> text(fSource, PMIID(IID_IMULTICOLUMNTEXTFRAME));
            text->SetSetting(IMultiColumnTextFrame::kVerticalJustification, 3);
            text->SetSetting(IMultiColumnTextFrame::kAutoSizeDimension, 1);
            InterfacePtr<ITextModel> story(text->QueryTextModel());
            InterfacePtr<ITextStoryOptions>(story, PMIID(IID_ITEXTSTORYOPTIONS))->SetUseOwnOptions(kTrue);
            InterfacePtr<IStoryOptions>(story, PMIID(IID_ISTORYOPTIONS))->SetValue(IStoryOptions::kBalanceColumns, 1);
        }
        // Thirteen codes, handed unchanged to every pass command.
        fCodes = K2Vector<int32>{Code::kMatchWidthOfColumns,
                                 Code::kMatchWidthOfGutter,
                                 Code::kMatchNumberOfColumns,
                                 Code::kMatchHeight,
                                 Code::kMatchNumberOfLines,
                                 Code::kIgnoreTextWrap,
                                 Code::kFirstBaseline,
                                 Code::kVerticalJustification,
                                 Code::kBaselineGrid,
                                 Code::kAutoSizing,
                                 Code::kFootnotes,
                                 Code::kParagraphStyles,
                                 Code::kOpticalMarginAlignment};
        // Clears setup commands from the history before timing starts.
        CmdUtils::ClearHistory(fDb);
    }

    UIDList MakeTargets(int32 n)
    {
        UIDList targets(fDb);
        CmdUtils::SequenceContext seq;
        for (int32 i = 0; i < n; ++i) {
            // Lays frames out 40 to a row on a 120-unit grid: i = 85 sits at x = 5 * 120 = 600, y
            // = 2 * 120 = 240, with width 100 + 85 % 7 = 101.
            const PMReal x = (i % 40) * 120, y = (i / 40) * 120;
            const UIDRef frame = PageItemUtils::CreateTextFrame(
                fRoot, PMRectUtils::Make(x, y, x + 100 + i % 7, y + 100), WideString("a\rb\rc\rd\re\rf"), 1, 0);
            // Keeps only the content item's UID; each target is the first child of a new frame.
            targets.Append(Content(frame).GetUID());
        }
        return targets;
    }
    /// One pass command per target, in one sequence.
    void Pass(const UIDList& targets)
    {
        FramePassBench::PassEach(kPassMultiColumnItemStyleCmdBoss, fCodes, fSource, targets);
    }
    /// Columns, story options and one paragraph style: three host commands per target, in one sequence.
    void Baseline(const UIDList& targets)
    {
        // Reads the source's story options once, outside the loop, and applies them to every
        // target.
        InterfacePtr<IStoryOptions> options(StoryOf(fSource), PMIID(IID_ISTORYOPTIONS));
        CmdUtils::SequenceContext seq;
        for (int32 i = 0; i < targets.Length(); ++i) {
            InterfacePtr<ICommand> columns(CmdUtils::CreateCommand(ClassID(kChangeNumberOfColumnsCmdBoss)));
            InterfacePtr<IChangeColumnsCmdData> data(columns, PMIID(IID_ICHANGECOLUMNSCMDDATA));
            data->SetNumberOfColumns(3);
            data->SetGutter(12);
            columns->SetItemList(UIDList(targets.GetRef(i)));
            CmdUtils::ProcessCommand(columns);
            InterfacePtr<ITextModel> story(StoryOf(targets.GetRef(i)));
            InterfacePtr<ICommand> apply(CmdUtils::CreateCommand(ClassID(kApplyStoryOptionsCmdBoss)));
            InterfacePtr<IStoryOptionsCmdData> od(apply, PMIID(IID_ISTORYOPTIONSCMDDATA));
            // The all-values mask copies every option of the source rather than a subset.
            od->SetOptions(options, kTrue);
            od->SetMask(IStoryOptions::kAllValuesMask, kTrue);
            apply->SetItemList(UIDList(::GetUIDRef(story)));
            CmdUtils::ProcessCommand(apply);
            // Applies the Body style to the whole story, from 0 to TotalLength, as one
            // paragraph-attribute command.
            InterfacePtr<ICommand> style(TextStyleUtils::ApplyStyleCmd(story, 0, story->TotalLength(), fBody,
                                                                       ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
            CmdUtils::ProcessCommand(style);
        }
    }
    void Forget(const UIDList& targets)
    {
        UIDList frames(fDb);
        for (int32 i = 0; i < targets.Length(); ++i) {
            // Targets are content items, so their parents are the frames MakeTargets created, and
            // deleting those frames removes everything.
            InterfacePtr<IHierarchy> node(targets.GetRef(i), PMIID(IID_IHIERARCHY));
            frames.Append(node->GetParentUID());
        }
        PageItemUtils::DeleteItems(frames);
        CmdUtils::ClearHistory(fDb);
    }
    bool Check(const UIDList& targets)
    {
        // Only the last target is inspected; three columns on it counts as success for the batch.
        InterfacePtr<IMultiColumnTextFrame> text(targets.GetRef(targets.Length() - 1), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return text && text->GetNumberOfColumns() == 3;
    }

private:
    // Creates a paragraph style whose only attribute is its leading.
    UID Style(const char* name, PMReal leading)
    {
        AttributeBossList attrs;
        InterfacePtr<IAttrValue> a(
            static_cast<IAttrValue*>(CreateObject(ClassID(kLeadingAttrBoss), PMIID(IID_IATTRVALUE))));
        a->SetRealValue(leading);
        attrs.ApplyAttribute(a.get());
        return TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString(name), kInvalidUID, attrs);
    }
    UIDRef Content(const UIDRef& frame) const
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        // The frame's first child is its content item, which carries the text interfaces.
        return UIDRef(fDb, node->GetChildUID(0));
    }
    ITextModel* StoryOf(const UIDRef& item) const
    {
        InterfacePtr<IMultiColumnTextFrame> text(item, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        // Returns a queried model, or null when the item has no multi-column text frame; callers
        // wrap the result in InterfacePtr.
        return text ? text->QueryTextModel() : nullptr;
    }
    void StyleStory(const UIDRef& item, std::initializer_list<UID> styles)
    {
        InterfacePtr<ITextModel> story(StoryOf(item));
        int32 start = 0;
        for (UID style : styles) {
            int32 end = 0;
            // Each paragraph is styled from start to the end that GetParagraph reports, and the
            // next one starts there, so the four styles cover the four paragraphs in order.
            story->GetParagraph(start, nullptr, &end);
            InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(story, start, end - start, style,
                                                                     ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
            if (CmdUtils::ProcessCommand(cmd) != kSuccess)
                throw std::runtime_error("styling the source failed");
            start = end;
        }
    }

    UIDRef fSourceFrame, fSource;
    UID fHead, fBody;
    K2Vector<int32> fCodes;
};

} // namespace

int main(int argc, char** argv)
{
    // No extra summary lines follow for this benchmark.
    return FramePassBench::RunPassBenchmarks<Session>(argc, argv, [](testkit::PerItemReporter&) {});
}
