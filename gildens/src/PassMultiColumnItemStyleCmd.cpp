/*
 * Copies text-frame styling from one source item onto target items by building and processing one
 * application command per setting. DoPass picks the source (the item itself, or its text frame
 * when the boolean datum is 1) and takes the first target's hierarchy parent. It then runs groups
 * in a fixed order: frame geometry and ignore-wrap, text-frame settings, story options, the
 * paragraph-style and table-style sub-commands, and line-count height. One ErrorCode is shared by
 * reference across the groups, and once it is not kSuccess the later error-checked steps are
 * skipped; a CQvException thrown inside a group is swallowed so the next group still runs.
 */
#include "PassStyleCmd.h"

#include "AttributeCodeNames.h"
#include "CQvException.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "GildensID.h"
#include "IBaselineFrameGridData.h"
#include "IBoolData.h"
#include "IFootnoteFrameOptions.h"
#include "IHierarchy.h"
#include "IIntData.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingUtils.h"
#include "IRealNumberData.h"
#include "ISession.h"
#include "IStoryOptions.h"
#include "ITextFrameUtils.h"
#include "ITextInsetOptions.h"
#include "ITextModel.h"
#include "ITextStoryOptions.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "LogLine.h"
#include "MultiColumnGeometry.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "RunPassCommand.h"
#include "TessalyID.h"

namespace {

namespace Code = AttributeCodes;

/// Processes a command; gives back the global error code it found, so that later steps can still run.
ErrorCode Process(ICommand* cmd, const UIDList& items)
{
    cmd->SetItemList(items);
    // Saving the global error before and restoring it after means a failing command reports its
    // code only through the return value, so the global state does not block the commands
    // processed after it.
    const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
    const ErrorCode result = CmdUtils::ProcessCommand(cmd);
    ErrorUtils::PMSetGlobalErrorCode(before);
    return result;
}

/// Creates a command with one datum, sets it and processes it; throws the texts as CQvException when the
/// command or its datum cannot be had.
template <class Data, class Value>
ErrorCode ProcessWithDatum(uint32 cls, uint32 dataIID, Value value, const UIDList& items, const char* noCommand,
                           const char* noData)
{
    // The two messages become the CQvException text; in DoPass such a throw is caught per group,
    // so the shared error keeps its previous value and later groups still run.
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
    if (!cmd)
        throw CQvException(noCommand);
    InterfacePtr<Data> data(cmd, PMIID(dataIID));
    if (!data)
        throw CQvException(noData);
    data->Set(value);
    return Process(cmd, items);
}

/// The story of the text frame of an item, found from its hierarchy and instantiated in a database.
ITextModel* QueryStoryOf(IHierarchy* node, IDataBase* db)
{
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    // A null node, missing frame utilities or a node without a text frame all give kInvalidUID,
    // and then null is returned.
    const UID uid = frames && node ? frames->GetTextFrameUID(node, 0) : kInvalidUID;
    if (!db || !uid.IsValid())
        return nullptr;
    InterfacePtr<IMultiColumnTextFrame> frame(
        static_cast<IMultiColumnTextFrame*>(db->Instantiate(uid, PMIID(IID_IMULTICOLUMNTEXTFRAME))));
    return frame ? frame->QueryTextModel() : nullptr;
}

} // namespace

/// Passes the styling of a source text frame to target text frames: frame geometry, text-frame settings,
/// story options, and through two sub-commands the paragraph-style sequence and the table styles of the
/// story. Each group runs only when the command's codes hold its code.
class PassMultiColumnItemStyleCmd : public PassStyleCmd
{
public:
    explicit PassMultiColumnItemStyleCmd(IPMUnknown* boss) : PassStyleCmd(boss, "kPassMultiColumnItemStyleCmd") {}
    ~PassMultiColumnItemStyleCmd() override = default;

protected:
    /// A failed step ends the steps that depend on it, not the command: the steps done stay.
    void DoPass() override
    {
        const K2Vector<int32> codes = PassCodes();
        const UIDRef s0 = PassSource();
        // Nothing happens without a source database or at least one target; this also makes the
        // GetRef(0) below valid.
        if (!s0.GetDataBase() || fItemList.IsEmpty())
            return;

        // Source look-up: with the flag exactly 1 the settings come from the source's text frame.
        UIDRef source = s0;
        bool lookedUp = false;
        InterfacePtr<IBoolData> wholeItem(this, PMIID(IID_IBOOLDATA));
        if (wholeItem && wholeItem->GetBool() == 1) {
            InterfacePtr<IHierarchy> node(s0, PMIID(IID_IHIERARCHY));
            InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
            const UID frame = node && frames ? frames->GetTextFrameUID(node, 0) : kInvalidUID;
            if (frame.IsValid()) {
                source = UIDRef(s0.GetDataBase(), frame);
                // A redirected source means the columns-and-size pass below is skipped, while the
                // later groups read the text frame instead of the item.
                lookedUp = true;
            }
        }

        // Only the first target supplies the hierarchy node, its text frame and its parent;
        // baseline grid, auto-size, footnotes and the sub-commands act on the whole fItemList.
        const UIDRef target = fItemList.GetRef(0);
        InterfacePtr<IHierarchy> targetNode(target, PMIID(IID_IHIERARCHY));
        if (!targetNode)
            throw CQvException("Could not get article hierarchy of target item.");
        InterfacePtr<IHierarchy> parentNode(targetNode->QueryParent());
        if (!parentNode)
            throw CQvException("Could not get article hierarchy of target parent.");
        const UIDRef parent = ::GetUIDRef(parentNode);
        InterfacePtr<IQvStylingUtils> utils(QueryStylingUtils());
        // has turns the utility's answer into a plain bool by comparing it with kFalse.
        auto has = [&](int32 code) { return utils->ContainsAttributeCode(codes, code) != kFalse; };

        // For example, if PassColumnsAndSize sets error to a failure, ignore-wrap, every
        // text-frame command, both sub-commands and the line-count step are skipped, but story
        // options still run.
        ErrorCode error = kSuccess;
        try { // frame group
            if (!lookedUp)
                MultiColumnGeometry::PassColumnsAndSize(source, target, parent, codes, utils, error);
            if (error == kSuccess && has(Code::kIgnoreTextWrap))
                PassIgnoreWrap(source, parent, error);
        } catch (const CQvException&) {
        }
        try { // text-frame settings
            // Runs even after a frame-group failure; its own commands check error before each
            // step.
            PassTextFrameSettings(source, targetNode, has, error);
        } catch (const CQvException&) {
        }
        try { // story options: whatever the error
            // Takes the original s0 rather than a redirected source, and its outcome never changes
            // error.
            PassStoryOptions(s0, targetNode);
        } catch (const CQvException&) {
        }
        if (error == kSuccess)
            error = RunSubCommand(kPassParaStyleSequenceCmdBoss, codes, s0);
        if (error == kSuccess)
            error = RunSubCommand(kPassTableStylesCmdBoss, codes, s0);
        if (error == kSuccess && has(Code::kMatchNumberOfLines)) {
            try {
                // Reads the possibly redirected source from the source database and writes to the
                // first target and its parent in the target database.
                MultiColumnGeometry::PassLineCountHeight(source, s0.GetDataBase(), target, parent,
                                                         fItemList.GetDataBase());
            } catch (const CQvException&) {
            }
        }
    }

    // Copies the source's ignore-wrap flag onto the first target's parent, not onto the target; a
    // source without inset options or a command that cannot be built is skipped without changing
    // error.
    void PassIgnoreWrap(const UIDRef& source, const UIDRef& parent, ErrorCode& error)
    {
        InterfacePtr<ITextInsetOptions> options(source, PMIID(IID_ITEXTINSETOPTIONS));
        if (!options)
            return;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetIgnoreWrapCmdBoss)));
        InterfacePtr<ITextInsetOptions> data(cmd, PMIID(IID_ITEXTINSETOPTIONS));
        if (!cmd || !data)
            return;
        data->SetIgnoreWrap(options->GetIgnoreWrap());
        error = Process(cmd, UIDList(parent));
    }

    template <class Has>
    void PassTextFrameSettings(const UIDRef& source, IHierarchy* targetNode, Has has, ErrorCode& error)
    {
        InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
        // The target's text frame is looked up before the codes are checked, so a target without
        // one throws even when no text-frame code is asked for.
        const UID frameUID = frames ? frames->GetTextFrameUID(targetNode, 0) : kInvalidUID;
        if (!frameUID.IsValid())
            throw CQvException("Could not get TextFrame of target item.");
        // All first-line and justification commands act on this one frame of the first target.
        const UIDList frame(UIDRef(fItemList.GetDataBase(), frameUID));
        if (!has(Code::kFirstBaseline) && !has(Code::kVerticalJustification))
            return;
        InterfacePtr<IMultiColumnTextFrame> sourceFrame(source, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        if (!sourceFrame)
            throw CQvException("Could not get TextFrame of source item.");
        // The minimum first-line offset is sent only after the first-line kind command succeeded.
        if (has(Code::kFirstBaseline) && error == kSuccess) {
            error = ProcessWithDatum<IIntData>(kSetFirstLineCmdBoss, IID_ICOMMANDINTDATA,
                                               sourceFrame->GetFirstLineOffsetKind(), frame,
                                               "Could not create SetFirstLineCmd.",
                                               "Could not reach SetFirstLineCmd command data.");
            if (error == kSuccess)
                error = ProcessWithDatum<IRealNumberData>(
                    kSetFrameMinFirstLineOffsetCmdBoss, IID_IREALNUMBERDATA, sourceFrame->GetMinFirstLineOffset(),
                    frame, "Could not create kSetFrameMinFirstLineOffsetCmdBoss.",
                    "Could not reach kSetFrameMinFirstLineOffsetCmdBoss command data.");
        }
        // Returning here means baseline grid, auto-size and footnotes are passed only when the
        // vertical-justification code is present too.
        if (!has(Code::kVerticalJustification))
            return;
        if (error == kSuccess) {
            error = ProcessWithDatum<IIntData>(kSetFrameVertJustifyCmdBoss, IID_ICOMMANDINTDATA,
                                               sourceFrame->GetVerticalJustification(), frame,
                                               "Could not create SetFrameVertJustifyCmd.",
                                               "Could not reach SetFrameVertJustifyCmd command data.");
            if (error == kSuccess)
                error = ProcessWithDatum<IRealNumberData>(
                    kSetMaxVJInterParaSpaceCmdBoss, IID_IREALNUMBERDATA, sourceFrame->GetMaxVJInterParaSpace(), frame,
                    "Could not create kSetMaxVJInterParaSpaceCmdBoss.",
                    "Could not reach kSetMaxVJInterParaSpaceCmdBoss\t command data.");
        }
        // These three act on the whole fItemList, not on the frame list above.
        if (has(Code::kBaselineGrid) && error == kSuccess)
            error = PassBaselineGrid(source);
        if (has(Code::kAutoSizing) && error == kSuccess)
            error = PassAutoSize(source);
        if (has(Code::kFootnotes) && error == kSuccess)
            error = PassFootnotes(source);
    }

    ErrorCode PassBaselineGrid(const UIDRef& source)
    {
        // A missing grid on the source or on the command throws, which DoPass catches; error then
        // keeps its last value.
        InterfacePtr<IBaselineFrameGridData> grid(source, PMIID(IID_IBASELINEFRAMEGRIDDATA));
        if (!grid)
            throw CQvException("Could not get IBaselineFrameGridData of source item.");
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetBaselineFrameGridCmdBoss)));
        InterfacePtr<IBaselineFrameGridData> data(cmd, PMIID(IID_IBASELINEFRAMEGRIDDATA));
        if (!cmd || !data)
            throw CQvException("Could not get IBaselineFrameGridData on kSetBaselineFrameGridCmdBoss");
        data->SetUseCustomGrid(grid->GetUseCustomGrid());
        data->SetStartOffset(grid->GetStartOffset());
        data->SetRelativeTo(grid->GetRelativeTo());
        data->SetIncrement(grid->GetIncrement());
        data->SetColorIndex(grid->GetColor().index);
        for (int32 flag : {1, 2, 4, 8, 16})
            data->SetValid(flag);
        return Process(cmd, fItemList);
    }

    ErrorCode PassAutoSize(const UIDRef& source)
    {
        // Unlike the baseline grid, a missing source frame is logged and reported as kFailure
        // instead of thrown.
        InterfacePtr<IMultiColumnTextFrame> frame(source, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        if (!frame) {
            LogLine("error", kQvLogError, "Could not get TextFrame of source item.");
            return kFailure;
        }
        struct Step
        {
            uint32 cls;
            uint32 dataIID;
            PMReal value;
        };
        // Every value is carried as PMReal so one table can hold int, bool and real settings; the
        // loop casts it back by dataIID. For example, a true GetAutoSizeUseMinHeight becomes 1.0,
        // and 1.0 != 0 gives kTrue.
        const Step steps[] = {
            {kSetAutoSizeDimensionCmdBoss, IID_ICOMMANDINTDATA, PMReal(frame->GetAutoSizeDimension())},
            {kSetAutoSizeReferencePointCmdBoss, IID_ICOMMANDINTDATA, PMReal(frame->GetAutoSizeReferencePoint())},
            {kSetAutoSizeUseMinHeightCmdBoss, IID_IBOOLDATA, PMReal(frame->GetAutoSizeUseMinHeight())},
            {kSetAutoSizeMinHeightCmdBoss, IID_IREALNUMBERDATA, frame->GetAutoSizeMinHeight()},
            {kSetAutoSizeUseMinWidthCmdBoss, IID_IBOOLDATA, PMReal(frame->GetAutoSizeUseMinWidth())},
            {kSetAutoSizeMinWidthCmdBoss, IID_IREALNUMBERDATA, frame->GetAutoSizeMinWidth()},
            {kSetAutoSizeNoLineBreaksCmdBoss, IID_IBOOLDATA, PMReal(frame->GetAutoSizeNoLineBreaks())},
        };
        ErrorCode result = kSuccess;
        // first separates the cases when a command or its data cannot be had: at the first step
        // that gives kFailure, at a later step the last result, which is then kSuccess, so the
        // remaining steps are dropped quietly.
        bool first = true;
        for (const Step& step : steps) {
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(step.cls)));
            InterfacePtr<IPMUnknown> data(cmd ? cmd->QueryInterface(PMIID(step.dataIID)) : nullptr);
            if (!cmd || !data)
                return first ? kFailure : result;
            first = false;
            if (step.dataIID == IID_ICOMMANDINTDATA)
                static_cast<IIntData*>(data.get())->Set(static_cast<int32>(step.value));
            else if (step.dataIID == IID_IBOOLDATA)
                static_cast<IBoolData*>(data.get())->Set(step.value != 0 ? kTrue : kFalse);
            else
                static_cast<IRealNumberData*>(data.get())->Set(step.value);
            // Steps run in table order and stop at the first command that does not return
            // kSuccess, keeping the settings already applied.
            result = Process(cmd, fItemList);
            if (result != kSuccess)
                return result;
        }
        return result;
    }

    ErrorCode PassFootnotes(const UIDRef& source)
    {
        // A source without footnote options is logged and gives kFailure; a command that cannot be
        // built gives kFailure without a log.
        InterfacePtr<IFootnoteFrameOptions> options(source, PMIID(IID_IFOOTNOTEFRAMEOPTIONS));
        if (!options) {
            LogLine("error", kQvLogError, "Could not get Footnote Options of source item.");
            return kFailure;
        }
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetFootnoteFrameOptionsCmdBoss)));
        // The command's data is reached through the command-data interface ID, not the one read
        // from the source.
        InterfacePtr<IFootnoteFrameOptions> data(cmd, PMIID(IID_IFOOTNOTEFRAMEOPTIONSCMDDATA));
        if (!cmd || !data)
            return kFailure;
        data->SetEnableOverrides(options->GetEnableOverrides());
        data->SetSpanColumns(options->GetSpanColumns());
        data->SetSpaceBetween(options->GetSpaceBetween());
        data->SetSpaceBefore(options->GetSpaceBefore());
        return Process(cmd, fItemList);
    }

    void PassStoryOptions(const UIDRef& s0, IHierarchy* targetNode)
    {
        // Story options are passed only when both items lead to a story and the source story uses
        // its own options; otherwise nothing is done.
        InterfacePtr<IHierarchy> sourceNode(s0, PMIID(IID_IHIERARCHY));
        if (!sourceNode)
            return;
        InterfacePtr<ITextModel> targetStory(QueryStoryOf(targetNode, fItemList.GetDataBase()));
        InterfacePtr<ITextModel> sourceStory(QueryStoryOf(sourceNode, s0.GetDataBase()));
        if (!targetStory || !sourceStory)
            return;
        InterfacePtr<ITextStoryOptions> own(sourceStory, PMIID(IID_ITEXTSTORYOPTIONS));
        InterfacePtr<IStoryOptions> options(sourceStory, PMIID(IID_ISTORYOPTIONS));
        if (!own || !own->GetUseOwnOptions() || !options)
            return;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kApplyStoryOptionsCmdBoss)));
        InterfacePtr<IStoryOptionsCmdData> data(cmd, PMIID(IID_ISTORYOPTIONSCMDDATA));
        if (!cmd || !data)
            return;
        data->SetOptions(options, kTrue);
        data->SetMask(0x7FF, kTrue);
        data->SetDirection(options->GetDirection());
        Process(cmd, UIDList(::GetUIDRef(targetStory))); // its result does not change the error
    }

    /// Runs the paragraph or table pass of the story on the targets; its result.
    ErrorCode RunSubCommand(uint32 cls, const K2Vector<int32>& codes, const UIDRef& s0)
    {
        // The order carries all targets, the original source and the full code list, unfiltered.
        PassOrder order;
        order.targets = fItemList;
        order.source = s0;
        order.codes = codes;
        // As in Process, the global error is saved and restored so only the returned code reports
        // a failure.
        const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
        const ErrorCode result = RunPassCommand(CmdUtils::CreateCommand(ClassID(cls)), order);
        ErrorUtils::PMSetGlobalErrorCode(before);
        return result;
    }
};

CREATE_PMINTERFACE(PassMultiColumnItemStyleCmd, kPassMultiColumnItemStyleCmdImpl);
