/*
 * Reads the paragraph-style sequence of a source text frame's story once, then applies it to the
 * story of each target text frame, visiting targets from last to first. The source must be a text
 * frame in the same database as the targets; otherwise DoPass throws before any target is touched.
 * With the optical-margin code each target story first gets the source story's margin size, on/off
 * state and own-options switch, and the sequence is applied only while every such command has
 * succeeded.
 */
#include "AttributeCodeNames.h"
#include "CQvException.h"
#include "CmdUtils.h"
#include "GildensID.h"
#include "IBoolData.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingCoreUtils.h"
#include "IRealNumberData.h"
#include "ISession.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "ITextStoryOptions.h"
#include "ITextStoryThread.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PassStyleCmd.h"
#include "PersistUtils.h"
#include "QvStylingID.h"

#include <algorithm>

/// Passes the paragraph and character styling of a source text frame's story to the stories of target text
/// frames as a paragraph-style sequence, and with the optical-margin code the source story's optical margin alignment.
class PassParaStyleSequenceCmd : public PassStyleCmd
{
public:
    explicit PassParaStyleSequenceCmd(IPMUnknown* boss) : PassStyleCmd(boss, "kPassParaStyleSequenceCmd") {}
    ~PassParaStyleSequenceCmd() override = default;

private:
    /// The story of the text frame of an item, found through its hierarchy; null when it has none.
    static ITextModel* QueryStory(IHierarchy* node, IDataBase* db, ITextFrameUtils* frames)
    {
        // frames must be non-null, which DoPass checks before calling; a node without a text
        // frame, or no database, gives null.
        const UID uid = frames->GetTextFrameUID(node, 0);
        InterfacePtr<IMultiColumnTextFrame> frame(
            db && uid.IsValid() ? static_cast<IMultiColumnTextFrame*>(db->Instantiate(uid, PMIID(IID_IMULTICOLUMNTEXTFRAME)))
                                : nullptr);
        return frame ? frame->QueryTextModel() : nullptr;
    }
    /// The story's own text [start, end), its final CR included: the thread of key 0, which follows the
    /// threads of the story's table cells.
    static void OwnText(ITextModel* story, int32* start, int32* end)
    {
        // When the thread is missing or reports a negative bound, the range falls back to 0 and
        // TotalLength; for example, no thread on a 120-character story gives [0, 120).
        InterfacePtr<ITextStoryThread> thread(story, PMIID(IID_ITEXTSTORYTHREAD));
        *start = thread && thread->GetTextStart(0) >= 0 ? thread->GetTextStart(0) : 0;
        *end = thread && thread->GetTextEnd(0) >= 0 ? thread->GetTextEnd(0) : story->TotalLength();
    }
    /// Creates, fills and processes one optical-margin command on a target story.
    template <class Data, class Value>
    static ErrorCode Process(uint32 cls, uint32 dataIID, const char* noCommand, const char* noData, Value value,
                             const UIDList& items)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
        if (!cmd)
            throw CQvException(noCommand);
        InterfacePtr<Data> data(cmd, PMIID(dataIID));
        if (!data)
            throw CQvException(noData);
        data->Set(value);
        // Unlike the other pass commands, this processes directly without saving and restoring the
        // global error code.
        cmd->SetItemList(items);
        return CmdUtils::ProcessCommand(cmd);
    }

protected:
    /// A failed step ends the pass, not the command: the targets styled stay styled.
    void DoPass() override
    {
        fCodes = PassCodes();
        const UIDRef source = PassSource();
        InterfacePtr<IHierarchy> sourceNode(source, PMIID(IID_IHIERARCHY));
        if (!sourceNode)
            ThrowMissingInterface("No hierarchy interface on source item");
        InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
        if (!frames)
            throw CQvException("Source item is not a textframe.");
        const UID sourceFrameUID = frames->GetTextFrameUID(sourceNode, 0);
        InterfacePtr<IMultiColumnTextFrame> sourceFrame(
            sourceFrameUID.IsValid() ? static_cast<IMultiColumnTextFrame*>(source.GetDataBase()->Instantiate(
                                           sourceFrameUID, PMIID(IID_IMULTICOLUMNTEXTFRAME)))
                                     : nullptr);
        if (!sourceFrame || !frames->IsTextFrame(sourceFrame, 0))
            throw CQvException("Source item is not a textframe.");
        // Source and targets must share one database; otherwise nothing is applied.
        if (source.GetDataBase() != fItemList.GetDataBase())
            throw CQvException("Styles cannot be copied between databases.");

        InterfacePtr<IQvStylingCoreUtils> core(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
        if (!core)
            ThrowMissingInterface("IQvStylingCoreUtils");
        InterfacePtr<ITextModel> sourceStory(sourceFrame->QueryTextModel());
        if (!sourceStory)
            throw CQvException("Source item is not a textframe.");
        ParaInfoList leading, repeating, trailing;
        int32 sourceStart = 0, sourceEnd = 0;
        OwnText(sourceStory, &sourceStart, &sourceEnd);
        // The source's final CR is left out of the range.
        core->GetParagraphStyleSequence(sourceStory, sourceStart, sourceEnd - 1, leading, repeating, trailing);

        // The code list is searched directly here; the stored fCodes also go to every
        // ApplyParagraphStyleSequence call.
        const bool opticalMargins =
            std::find(fCodes.begin(), fCodes.end(), AttributeCodes::kOpticalMarginAlignment) != fCodes.end();
        ErrorCode error = kSuccess;
        for (int32 i = fItemList.Length() - 1; i >= 0; --i) {
            InterfacePtr<IHierarchy> node(fItemList.GetRef(i), PMIID(IID_IHIERARCHY));
            // Targets that are not text frames or have no story are skipped without affecting
            // error.
            if (!node || !frames->IsTextFrame(node, 0))
                continue;
            InterfacePtr<ITextModel> story(QueryStory(node, fItemList.GetDataBase(), frames));
            if (!story)
                continue;
            if (opticalMargins) {
                // The source story's options are re-queried for each target; their absence throws
                // and ends the whole loop, leaving earlier targets styled.
                InterfacePtr<ITextStoryOptions> options(sourceStory, PMIID(IID_ITEXTSTORYOPTIONS));
                if (!options)
                    throw CQvException("Could not get storyOptions of source story.");
                const UIDList storyList(::GetUIDRef(story));
                if (error == kSuccess)
                    error = Process<IRealNumberData>(kOpticalMarginAlignmentSizeCmdBoss, IID_IREALNUMBERDATA,
                                                     "Could not create kOpticalMarginAlignmentSizeCmdBoss.",
                                                     "Could not reach kOpticalMarginAlignmentSizeCmdBoss command data.",
                                                     options->GetOpticalMarginSize(), storyList);
                if (error == kSuccess)
                    error = Process<IBoolData>(
                        kOpticalMarginAlignmentCmdBoss, IID_IBOOLDATA, "Could not create kOpticalMarginAlignmentCmdBoss.",
                        "Could not reach kOpticalMarginAlignmentCmdBoss command data.",
                        bool16(options->GetOpticalMarginClass() == ClassID(kOpticalMarginAlignmentOnClass)), storyList);
                if (error == kSuccess)
                    error = PassOwnOptions(options, story);
            }
            // Once error is set, every later target gets neither optical-margin commands nor the
            // style sequence, though the loop still visits it.
            if (error == kSuccess) {
                StyleCodeSelection codes;
                codes.codes = fCodes;
                int32 start = 0, end = 0;
                OwnText(story, &start, &end);
                // The target's own text is used whole, its final CR included.
                core->ApplyParagraphStyleSequence(codes, story, start, end, leading, repeating, trailing);
            }
        }
    }

private:
    /// The own-options switch, passed over silently when its command or data cannot be had.
    static ErrorCode PassOwnOptions(ITextStoryOptions* options, ITextModel* story)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetOwnStoryOptionsCmdBoss)));
        InterfacePtr<IBoolData> data(cmd, PMIID(IID_IBOOLDATA));
        // A command or data that cannot be had counts as success, so it never stops the sequence
        // from being applied.
        if (!cmd || !data)
            return kSuccess;
        data->Set(options->GetUseOwnOptions());
        InterfacePtr<ITextStoryOptions> targetOptions(story, PMIID(IID_ITEXTSTORYOPTIONS));
        InterfacePtr<IPMUnknown> owner(targetOptions ? targetOptions->QueryOptionsOwner() : nullptr);
        if (!owner)
            return kSuccess;
        // The switch is set on the owner of the target story's options, not on the story; a target
        // without such an owner is skipped with kSuccess.
        cmd->SetItemList(UIDList(::GetUIDRef(owner)));
        return CmdUtils::ProcessCommand(cmd);
    }

    // Set from PassCodes at the start of each DoPass and copied into each target's
    // StyleCodeSelection.
    K2Vector<int32> fCodes;
};

CREATE_PMINTERFACE(PassParaStyleSequenceCmd, kPassParaStyleSequenceCmdImpl);
