#include "IQvStylingUtils.h"

#include "ArticleMembers.h"
#include "AcquireWaitCursor.h"
#include "AttributeCodes.h"
#include "CPMUnknown.h"
#include "CQvException.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "IBoolData.h"
#include "IConditionalTextFacade.h"
#include "IControlView.h"
#include "LibraryFlavorData.h"
#include "IGildenPersistInfo.h"
#include "IGridAreaData.h"
#include "IHierarchy.h"
#include "IItemLockData.h"
#include "ILibrary.h"
#include "ILibrarySuite.h"
#include "IMultiColumnTextFrame.h"
#include "IQvGildenFlavorSwitch.h"
#include "IQvStylingCoreUtils.h"
#include "IQvStylingIntDataList.h"
#include "IQvStylingSelectionSuite.h"
#include "IReapplyGildenCmdData.h"
#include "IViewUtils.h"
#include "IDocument.h"
#include "KeptSequenceError.h"
#include "ICellTextSuite.h"
#include "IFrontSelectionSuite.h"
#include "ISelectTextCell.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ISetGildenCmdData.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "IUIDData.h"
#include "ImplementationFactory.h"
#include "LogLine.h"
#include "ObjectStyleGathering.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemIDs.h"
#include "RunPassCommand.h"
#include "SourceElements.h"
#include "StyleCodeSelection.h"
#include "StylingLog.h"
#include "TableIDs.h"
#include "TextIDs.h"
#include "TextTypes.h"
#include "UIIDs.h"
#include "PersistUtils.h"
#include "DocumentUtils.h"

namespace {

/// Switches the package flavor off while it lives and restores the saved value, on every way out.
class FlavorSwitchOff
{
public:
    FlavorSwitchOff()
    {
        InterfacePtr<IQvGildenFlavorSwitch> on(QueryGildenFlavorSwitch());
        if (!on)
            ThrowMissingInterface();
        fSaved = on->GetBool();
        on->Set(kFalse);
    }
    ~FlavorSwitchOff()
    {
        if (fArmed) {
            InterfacePtr<IQvGildenFlavorSwitch> on(QueryGildenFlavorSwitch());
            if (on)
                on->Set(fSaved);
        }
    }
    FlavorSwitchOff(const FlavorSwitchOff&) = delete;
    FlavorSwitchOff& operator=(const FlavorSwitchOff&) = delete;
    /// Restores now; throws when the session no longer carries the switch.
    void Restore()
    {
        if (!fArmed)
            return;
        fArmed = false;
        InterfacePtr<IQvGildenFlavorSwitch> on(QueryGildenFlavorSwitch());
        if (!on)
            ThrowMissingInterface();
        on->Set(fSaved);
    }

private:
    bool16 fSaved = kTrue;
    bool fArmed = true;
};

/// The view of the active context.
IControlView* QueryActiveView()
{
    ISession* session = GetExecutionContextSession();
    return session ? static_cast<IControlView*>(session->QueryInterface(PMIID(IID_ICONTROLVIEW))) : nullptr;
}

/// The story of a source item's text frame, with what failed when there is none (for the log).
struct SourceStory
{
    InterfacePtr<ITextModel> story;
    int32 end = 0;
    const char* missing = nullptr;
};

SourceStory FindSourceStory(const UIDRef& item)
{
    SourceStory out;
    InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
    if (!hier) {
        out.missing = "srcItemHier";
        return out;
    }
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    InterfacePtr<IMultiColumnTextFrame> frame(
        frames ? UIDRef(item.GetDataBase(), frames->GetTextFrameUID(hier, 0)) : UIDRef(),
        PMIID(IID_IMULTICOLUMNTEXTFRAME));
    if (!frame) {
        out.missing = "srcTextFrame";
        return out;
    }
    InterfacePtr<ITextModel> story(UIDRef(item.GetDataBase(), frame->GetTextModelUID()), PMIID(IID_ITEXTMODEL));
    if (!story) {
        out.missing = "srcStory";
        return out;
    }
    InterfacePtr<ITextStoryThread> thread(story, PMIID(IID_ITEXTSTORYTHREAD));
    if (!thread) {
        out.missing = "srcTextStoryThread";
        return out;
    }
    out.end = thread->GetTextEnd(0) - 1;
    out.story = std::move(story);
    return out;
}

/// Unlocks a locked source story with the host's lock command; its error.
ErrorCode UnlockStory(ITextModel* story)
{
    InterfacePtr<IItemLockData> lock(story, PMIID(IID_IITEMLOCKDATA));
    if (!lock || !lock->IsLocked(kTrue))
        return kSuccess;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetItemLockDataCmdBoss)));
    if (!cmd)
        return kFailure;
    InterfacePtr<IBoolData> flag(cmd, PMIID(IID_IBOOLDATA));
    if (flag)
        flag->Set(kFalse);
    cmd->SetItemList(UIDList(::GetUIDRef(story)));
    return CmdUtils::ProcessCommand(cmd);
}

/// Clears the conditions of a source story's own text, so that they are not passed on as character
/// settings; the facade's error (0 without a facade: the host keeps no conditional text then).
ErrorCode RemoveConditions(ITextModel* story, int32 end)
{
    InterfacePtr<IConditionalTextFacade> conditions(UtilsBoss::QueryUtils<IConditionalTextFacade>());
    if (!conditions)
        return kSuccess;
    return conditions->ApplyConditionsToText(::GetUIDRef(story), 0, end, K2Vector<PMString>(), kTrue);
}

/// Deletes page items with the host's delete command; its result.
ErrorCode DeleteItems(const UIDList& items)
{
    InterfacePtr<ICommand> del(CmdUtils::CreateCommand(ClassID(kDeleteCmdBoss)));
    if (!del)
        ThrowMissingInterface();
    del->SetItemList(items);
    return CmdUtils::ProcessCommand(del);
}

/// Deletes a placed source that a failure left behind where no sequence can be undone: the host's error
/// code is cleared for the delete and put back after it.
void RemovePlacedSource(const UIDList& placed)
{
    if (placed.IsEmpty())
        return;
    const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    try {
        DeleteItems(placed);
    } catch (const CQvException&) {
    }
    ErrorUtils::PMSetGlobalErrorCode(before);
}

/// The name of a command sequence: a key and the host string's translate argument (0: translated during
/// the call).
PMString SequenceName(const char* key, int32 translate)
{
    return PMString(key, static_cast<PMString::TranslationState>(translate));
}

/// Runs an application of a package to a layout or table selection in its own command sequence, named by
/// the key and translate argument. run(inSequence, placed) places the source into placed and returns once
/// it deleted it; what it throws sets the global error code to 1, so that the host undoes the sequence,
/// and the error stays set for the caller. Without a sequence a source left behind is removed. Nothing runs
/// without the library command utilities.
template <typename Run>
void RunPlacingInSequence(const char* key, int32 translate, Run run)
{
    InterfacePtr<ILibraryCmdUtils> libraryCmds(LibraryUtils::QueryLibraryCmdUtils());
    if (!libraryCmds)
        return;
    KeptErrorSequence sequence(SequenceName(key, translate));
    UIDList placed;
    bool sourceDeleted = false;
    try {
        sourceDeleted = run(sequence.GetSequence() != nullptr, placed);
    } catch (const CQvException&) {
        ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
    if (!sequence.GetSequence() && !sourceDeleted)
        RemovePlacedSource(placed);
}

/// The library suite and the view to place with; logs what is missing under the operation's name.
bool GetPlacing(const char* op, InterfacePtr<ILibrarySuite>& suite, InterfacePtr<IControlView>& view)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    suite.reset(selection ? selection->QuerySuite<ILibrarySuite>() : nullptr);
    view.reset(QueryActiveView());
    if (suite && view)
        return true;
    LogLine("default", kQvLogError, "<%s - Failed to get ILibrarySuite or IControlView interface>", op);
    return false;
}

/// The names that an application of a package to a selection writes in its log lines.
struct ApplyNames
{
    const char* op;          // the operation, "QvStylingUtils::..."
    const char* targetList;  // the target list, in the line of an empty one
    const char* deleteFails; // the failed delete of the placed source
};

/// The source that an application placed, and whether it deleted it.
struct PlacedSource
{
    UIDList items;
    bool deleted = false;
};

/// Runs one application of a package in its own command sequence, named "ApplyGildensCmdNameKey", with
/// the wait cursor and the entry and exit lines. run(source) places the source, passes the styling and
/// returns the status. Whatever stopped it, a source it left is removed and a failure's error code is
/// cleared, so that the host keeps the sequence; the sequence ends before the exit line, and one that the
/// host rolled back all the same gives its error as the status and keeps it in the global error code.
/// Without targets or without a sequence nothing runs and no exit line is written.
template <typename Run>
ErrorCode RunInSequence(const ApplyNames& names, const UIDList& targets, Run run)
{
    StylingLog::Scope log(names.op);
    ErrorCode status = kFailure;
    if (targets.IsEmpty()) {
        LogLine("default", kQvLogError, "<%s - %s is empty>", names.op, names.targetList);
        log.Leave();
        return status;
    }
    AcquireWaitCursor waitCursor;
    {
        KeptErrorSequence sequence(SequenceName("ApplyGildensCmdNameKey", 1));
        if (!sequence.GetSequence()) {
            LogLine("default", kQvLogError, "<%s - cmdSequence is nil>", names.op);
            log.Leave();
            return status;
        }
        PlacedSource source;
        try {
            status = run(source);
        } catch (const CQvException&) {
            // A source that gives no styling (no paragraph strand, no style) ends the operation as a failure.
            status = kFailure;
        }
        // The source never stays in the document, whatever stopped the operation.
        if (!source.deleted)
            RemovePlacedSource(source.items);
        if (status != kSuccess)
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        const ErrorCode ended = sequence.End();
        if (status == kSuccess)
            status = ended;
    }
    log.Exit(" errCode=[%d]", static_cast<int>(status));
    return status;
}

/// What an application does when the library suite is there: place, stop at a refusal of the can-place
/// query (a failed placing), or stop before placing for a reason of its own (logged by it).
enum class PlaceStep { kPlace, kRefused, kStop };

/// Places the package's items as the source of an application, with the flavor switch off until placing
/// ends. prepare(suite, view) asks the can-place query and readies the selection. Whether there is a
/// source to style from; a refused or failed placing is logged. status takes the placing's result.
template <typename Prepare>
bool PlaceSource(const char* op, const K2Vector<LibraryAssetID>& items, ILibrary* library, PlacedSource& source,
                 ErrorCode& status, Prepare prepare)
{
    FlavorSwitchOff flavorOff;
    InterfacePtr<ILibrarySuite> suite;
    InterfacePtr<IControlView> view;
    if (!GetPlacing(op, suite, view)) {
        flavorOff.Restore();
        return false;
    }
    const PlaceStep step = prepare(suite.get(), view.get());
    if (step == PlaceStep::kPlace)
        status = suite->DoPlaceLibraryItems(items, library, source.items, view);
    flavorOff.Restore();
    if (step == PlaceStep::kStop)
        return false;
    if (source.items.IsEmpty() || status != kSuccess) {
        LogLine("default", kQvLogError, "<%s - ILibrarySuite::DoPlaceLibraryItems() fails with error code=[%d]>", op,
                static_cast<int>(status));
        return false;
    }
    return true;
}

/// Deletes the placed source; the delete's result, logged when it failed.
ErrorCode DeletePlaced(const ApplyNames& names, PlacedSource& source)
{
    const ErrorCode result = DeleteItems(source.items);
    source.deleted = result == kSuccess;
    if (!source.deleted)
        LogLine("default", kQvLogError, "<%s - %s with errCode=[%d]", names.op, names.deleteFails,
                static_cast<int>(result));
    return result;
}

/// Passes the paragraph styling of the source story to the range of the first target's story, then deletes
/// the placed source: the delete's result. A target without a story is logged and takes nothing; the
/// status stays that of the placing (0).
ErrorCode PassTextStyling(const ApplyNames& names, const SourceStory& from, const UIDList& targets,
                          const K2Vector<int32>& codes, const RangeData& range, PlacedSource& source)
{
    InterfacePtr<IQvStylingCoreUtils> core(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
    IQvStylingCoreUtils::ParaInfoList leading, repeating, trailing;
    core->GetParagraphStyleSequence(from.story, 0, from.end, leading, repeating, trailing);
    InterfacePtr<ITextModel> target(targets.GetRef(0), PMIID(IID_ITEXTMODEL));
    if (!target) {
        LogLine("default", kQvLogError, "<%s - targetStory is nil ", names.op);
        return kSuccess;
    }
    StyleCodeSelection selected;
    selected.codes = codes;
    core->ApplyParagraphStyleSequence(selected, target, range.Start(), range.End(), leading, repeating, trailing);
    return DeletePlaced(names, source);
}

/// The placed item that styles a story: the one of the story's text type, else the first.
UIDRef TextSourceFor(const UIDList& placed, const UIDRef& story)
{
    const SourceMap map = TextTypes::MapSourcesByTextType(placed);
    const QvTextType type = TextTypes::GetTextType(story);
    if (!map.empty() && !QvTextType::IsUndefinedName(type.GetName())) {
        auto typed = map.find(TextTypes::KeyOf(type));
        if (typed != map.end())
            return typed->second;
    }
    return placed.GetRef(0);
}

} // namespace

/// The engine's utilities: attribute codes, package flavor and tag, and the application of a package to
/// page items, a table selection and text.
class QvStylingUtils : public CPMUnknown<IQvStylingUtils>
{
public:
    explicit QvStylingUtils(IPMUnknown* boss) : CPMUnknown<IQvStylingUtils>(boss) {}

    K2Vector<int32> GetDefaultAttributeCodes() override { return AttributeCodes::GetDefaultAttributeCodes(); }
    bool16 ContainsAttributeCode(const K2Vector<int32>& codes, const int32& code) override
    {
        return AttributeCodes::ContainsAttributeCode(codes, code);
    }

    void ApplyToLayoutSelection(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                                const UIDList& targets, const PMString& itemName, bool16 tag) override
    {
        RunPlacingInSequence("ApplyGdtoLayoutSelectionNameKey", 0, [&](bool inSequence, UIDList& placed) {
            ErrorCode status = inSequence ? kSuccess : kFailure;
            DoPlaceLibraryItems(items, library, placed);
            if (placed.IsEmpty())
                throw CQvException("ProcessLibraryPlaceItemsCmd failed - No Source UID list available");
            const UIDList sources = TextTypes::ExpandGroups(placed);
            bool paired = false;
            if (sources.Length() > 1 || targets.Length() > 1) {
                const SourceMap map = TextTypes::MapSourcesByTextType(sources);
                UIDList widened = targets;
                if (map.size() > 1)
                    AddArticleMembers(widened);
                if (!map.empty()) {
                    for (int32 i = 0; i < widened.Length(); ++i) {
                        const UIDRef target = widened.GetRef(i);
                        const QvTextType type = TextTypes::GetTextType(target);
                        if (QvTextType::IsUndefinedName(type.GetName()))
                            continue;
                        paired = true;
                        auto source = map.find(TextTypes::KeyOf(type));
                        if (source == map.end())
                            continue;
                        status = DoApplyElementStyle(UIDList(target), codes, source->second);
                        if (status != kSuccess)
                            throw CQvException("DoApplyElementStyle failed");
                    }
                }
            }
            if (status != kSuccess)
                throw CQvException("DoApplyElementStyle failed");
            if (!paired) {
                status = DoApplyElementStyle(targets, codes, sources.GetRef(0));
                if (status != kSuccess)
                    throw CQvException("DoApplyElementStyle failed");
            }
            if (tag)
                TagItemsWithGilden(targets, library, itemName);
            RemoveSourceElements(sources);
            DeleteItems(sources);
            return true;
        });
    }

    void ApplyToTableSelection(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                               const UIDList& targets, const GridArea& area, const PMString& itemName,
                               bool16 tag) override
    {
        RunPlacingInSequence("ApplyGildensCmdNameKey", 1, [&](bool inSequence, UIDList& placed) {
            DoPlaceLibraryItems(items, library, placed);
            if (placed.IsEmpty())
                throw CQvException("ProcessLibraryPlaceItemsCmd failed - No Source UID list available");
            const ErrorCode result = inSequence ? DoApplyTableStyle(targets, codes, placed.GetRef(0), area) : kFailure;
            if (tag)
                TagItemsWithGilden(targets, library, itemName);
            RemoveSourceElements(placed);
            if (result != kSuccess) {
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
                return false;
            }
            DeleteItems(placed);
            return true;
        });
    }

    void ReapplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                       const PMString& itemName) override;

    bool16 ApplyAssetToSelection(K2Vector<LibraryAssetID> items, const K2Vector<int32>& codes, ILibrary* library,
                                 const UIDList& targets, const RangeData& range) override;

    bool16 IsGildenFlavor(IPMUnknown* object) override
    {
        InterfacePtr<IFlavorData> flavor(object ? static_cast<IFlavorData*>(object->QueryInterface(PMIID(IID_IFLAVORDATA)))
                                                : nullptr);
        return flavor && flavor->GetFlavor() == kGildensFlavor;
    }
    void SetGildenFlavor(IPMUnknown* object, bool16 package) override
    {
        InterfacePtr<IFlavorData> flavor(object ? static_cast<IFlavorData*>(object->QueryInterface(PMIID(IID_IFLAVORDATA)))
                                                : nullptr);
        if (flavor)
            flavor->SetFlavor(package ? kGildensFlavor : kPageItemFlavor);
    }

    ErrorCode TagItemsWithGilden(const UIDList& items, ILibrary* library, const PMString& itemName) override
    {
        ErrorCode result = kSuccess;
        const PMString libraryName = library ? library->GetName() : PMString();
        for (int32 i = 0; i < items.Length() && result == kSuccess; ++i) {
            const UIDRef item = items.GetRef(i);
            InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
            if (!tag)
                continue;
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetGildenPersistInfoCmdBoss)));
            if (!cmd)
                continue;
            cmd->SetItemList(UIDList(item));
            InterfacePtr<ISetGildenCmdData> data(cmd, PMIID(IID_ISETGILDENCMDDATA));
            data->SetLibraryName(libraryName);
            data->SetItemName(itemName);
            result = CmdUtils::ProcessCommand(cmd);
        }
        return result;
    }

    int32 GatherObjectStyleAttributes(const IGraphicStyleLookup* lookup, const GraphicStyleDescriptor* style,
                                      int32 group, int32 placeMask, const UIDList& targets) override
    {
        return ObjectStyleGathering::GatherObjectStyleAttributes(lookup, style, group, placeMask, targets);
    }
    ErrorCode MatchTargetGeometry(const UIDRef& source, const UIDList& targets, bool16 transform, bool16 size) override
    {
        return ObjectStyleGathering::MatchTargetGeometry(source, targets, transform, size);
    }

    ErrorCode ApplyGildenToText(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                                const UIDList& targets, const RangeData& range) override;

    /// Places the library items as a temporary source with the package flavor off, and prepares their
    /// stories to give text styling (unlocked, without conditional text). Leaves placed empty when nothing
    /// was placed.
    void DoPlaceLibraryItems(const K2Vector<LibraryAssetID>& items, ILibrary* library, UIDList& placed);
    /// Processes one element pass command from a source to targets; its result (1 when none can be made).
    /// The command pairs the elements itself, so it takes no whole-item flag.
    ErrorCode DoApplyElementStyle(const UIDList& targets, const K2Vector<int32>& codes, const UIDRef& source)
    {
        PassOrder order;
        order.targets = targets;
        order.source = source;
        order.codes = codes;
        order.wholeItem.reset();
        return RunPassCommand(CmdUtils::CreateCommand(ClassID(kQvStyling_PassElementStyleCmdBoss)), order);
    }
    /// The table pass for the one target of a table selection.
    ErrorCode DoApplyTableStyle(const UIDList& targets, const K2Vector<int32>& codes, const UIDRef& source,
                                const GridArea& area);

private:
    void AddArticleMembers(UIDList& targets);
};

void QvStylingUtils::DoPlaceLibraryItems(const K2Vector<LibraryAssetID>& items, ILibrary* library, UIDList& placed)
{
    StylingLog::Scope log("QvStylingUtils::DoPlaceLibraryItems");
    placed.Clear();
    FlavorSwitchOff flavorOff;
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection ? selection->QueryActiveSelection() : nullptr);
    // Text selected in a table cell gives way to the cell.
    InterfacePtr<ICellTextSuite> cellText(
        manager ? static_cast<ICellTextSuite*>(manager->QueryIntegratorSuite(PMIID(IID_ICELLTEXTSUITE))) : nullptr);
    if (cellText && cellText->IsTextInTableCell()) {
        InterfacePtr<ISelectTextCell> selectCell(manager, PMIID(IID_ISELECTTEXTCELL));
        if (selectCell)
            selectCell->SelectCellOfText();
    }
    InterfacePtr<ILibrarySuite> suite;
    InterfacePtr<IControlView> view;
    if (GetPlacing("QvStylingUtils::DoPlaceLibraryItems", suite, view)) {
        InterfacePtr<IQvStylingSelectionSuite> textSuite(suite, PMIID(IID_IQVSTYLINGSELECTIONSUITE));
        bool16 canPlace = suite->CanPlaceLibraryItems(items, library, view);
        if (!canPlace) {
            RangeData range;
            if (textSuite && textSuite->GetTextSelection(range) && range.IsInsertionPoint() && manager) {
                manager->DeselectAll(nullptr);
                canPlace = suite->CanPlaceLibraryItems(items, library, view);
            }
        }
        if (canPlace) {
            if (textSuite && !textSuite->IsSelectionEmpty())
                textSuite->CollapseTextSelection();
            // A selection in another document than the one placed into ends.
            InterfacePtr<IFrontSelectionSuite> front(selection ? selection->QueryFrontSelectionSuite() : nullptr);
            if (front && !front->IsInFrontDocument())
                front->LeaveOtherDocument();
            UIDList made;
            const ErrorCode error = suite->DoPlaceLibraryItems(items, library, made, view);
            if (error != kSuccess || made.IsEmpty()) {
                LogLine("default", kQvLogError,
                        "<QvStylingUtils::DoPlaceLibraryItems - ILibrarySuite::DoPlaceLibraryItems() fails "
                        "with error code=[%d]>",
                        static_cast<int>(error));
            } else {
                placed = made;
                // Prepare each placed item's story to give text styling: unlocked.
                for (int32 i = 0; i < placed.Length(); ++i) {
                    SourceStory source = FindSourceStory(placed.GetRef(i));
                    if (!source.story) {
                        LogLine("default", kQvLogError, "<QvStylingUtils::DoPlaceLibraryItems - %s is nil ",
                                source.missing);
                        continue;
                    }
                    const ErrorCode unlocked = UnlockStory(source.story);
                    if (unlocked != kSuccess) {
                        LogLine("default", kQvLogError,
                                "<QvStylingUtils::DoPlaceLibraryItems - kSetItemLockDataCmdBoss command "
                                "fails with errCode=[%d]",
                                static_cast<int>(unlocked));
                        break;
                    }
                    if (RemoveConditions(source.story, source.end) != kSuccess) {
                        LogLine("default", kQvLogError,
                                "<QvStylingUtils::DoPlaceLibraryItems - failed to remove conditoonal text from source "
                                "story>");
                        break;
                    }
                }
            }
        }
    }
    flavorOff.Restore();
}

ErrorCode QvStylingUtils::DoApplyTableStyle(const UIDList& targets, const K2Vector<int32>& codes, const UIDRef& source,
                                            const GridArea& area)
{
    if (targets.Length() != 1)
        return kFailure;
    const UIDRef target = targets.GetRef(0);
    ICommand* cmd = QueryOwnPassCommand(target);
    if (!cmd) {
        InterfacePtr<IPMUnknown> table(target, PMIID(IID_ITABLEMODEL));
        if (!table)
            return kSuccess; // the target has no table pass
        cmd = CmdUtils::CreateCommand(ClassID(kPassTableStylesCmdBoss));
    }
    PassOrder order;
    order.targets = targets;
    order.source = source;
    order.codes = codes;
    order.area = area;
    return RunPassCommand(cmd, order);
}

namespace {

const ApplyNames kTextNames{"QvStylingUtils::ApplyGildenToText", "targetItemList", "kDeleteCmdBoss fails"};
const ApplyNames kAssetNames{"QvStylingUtils::ApplyAssetToSelection", "itemList", "kDeleteCmdBoss command fails"};

/// Readies the selection for placing the source of a text application. When the library suite refuses
/// while a range of text is selected, the selection is dropped and the suite asked once more; a selection
/// left when a range is styled is dropped before placing.
PlaceStep MakeRoomForText(ILibrarySuite* suite, IControlView* view, const K2Vector<LibraryAssetID>& items,
                          ILibrary* library, const RangeData& range)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection ? selection->QueryActiveSelection() : nullptr);
    InterfacePtr<IQvStylingSelectionSuite> textSuite(suite, PMIID(IID_IQVSTYLINGSELECTIONSUITE));
    bool16 canPlace = suite->CanPlaceLibraryItems(items, library, view);
    if (!canPlace) {
        RangeData selected;
        if (textSuite && manager && textSuite->GetTextSelection(selected) && selected.End() > selected.Start()) {
            manager->DeselectAll(nullptr);
            canPlace = suite->CanPlaceLibraryItems(items, library, view);
        }
    }
    if (!canPlace)
        return PlaceStep::kRefused;
    if (range.End() > range.Start()) {
        InterfacePtr<IQvStylingSelectionSuite> current(
            selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr);
        if (manager && current && !current->IsSelectionEmpty())
            manager->DeselectAll(nullptr);
    }
    return PlaceStep::kPlace;
}

/// Styles the range of the first target's story from the placed source of a text application: the placed
/// item of the story's text type, its story unlocked and cleared of conditional text first. The result.
ErrorCode StyleTextFromPlaced(const UIDList& targets, const K2Vector<int32>& codes, const RangeData& range,
                              PlacedSource& source)
{
    const char* const op = kTextNames.op;
    SourceStory from = FindSourceStory(TextSourceFor(source.items, targets.GetRef(0)));
    if (!from.story) {
        LogLine("default", kQvLogError, "<%s - %s is nil ", op, from.missing);
        return kSuccess;
    }
    const ErrorCode unlocked = UnlockStory(from.story);
    if (unlocked != kSuccess) {
        LogLine("default", kQvLogError, "<%s - kSetItemLockDataCmdBoss command fails with errCode=[%d]", op,
                static_cast<int>(unlocked));
        return unlocked;
    }
    if (RemoveConditions(from.story, from.end) != kSuccess) {
        LogLine("default", kQvLogError, "<%s - IConditionalTextFacade::ApplyConditionsToText() fails", op);
        return kSuccess;
    }
    return PassTextStyling(kTextNames, from, targets, codes, range, source);
}

/// Readies the selection for placing the source of an asset applied to a text range: a selection there
/// becomes an insertion point at the range's start. Stops when the first target has no story.
PlaceStep SelectRangeStart(const UIDList& targets, const RangeData& range)
{
    InterfacePtr<ITextModel> story(targets.GetRef(0), PMIID(IID_ITEXTMODEL));
    if (!story) {
        LogLine("default", kQvLogError, "<QvStylingUtils::ApplyAssetToSelection - targetStory is nil>");
        return PlaceStep::kStop;
    }
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> current(
        selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr);
    if (current && !current->IsSelectionEmpty())
        current->SelectText(targets.GetRef(0), RangeData(range.Start(), range.Start()));
    return PlaceStep::kPlace;
}

/// Passes the styling of the first placed item to every target page item with one element pass command
/// (no pairing by text type, and so no whole-item flag), then deletes the source. The status; a command
/// that passes nothing (missing, or without its data) is a failure.
ErrorCode PassAssetToItems(const UIDList& targets, const K2Vector<int32>& codes, PlacedSource& source)
{
    PassOrder order;
    order.targets = targets;
    order.source = source.items.GetRef(0);
    order.codes = codes;
    order.wholeItem.reset();
    PassCommandLack lack = PassCommandLack::kNothing;
    const ErrorCode error =
        RunPassCommand(CmdUtils::CreateCommand(ClassID(kQvStyling_PassElementStyleCmdBoss)), order, &lack);
    if (lack == PassCommandLack::kSourceDatum)
        LogLine("default", kQvLogError, "<QvStylingUtils::ApplyAssetToSelection - cmdData is nil ");
    else if (lack == PassCommandLack::kCodeList)
        LogLine("default", kQvLogError, "<QvStylingUtils::ApplyAssetToSelection - attributeBossListData is nil ");
    else if (error != kSuccess)
        LogLine("default", kQvLogError,
                "<QvStylingUtils::ApplyAssetToSelection - kQvStyling_PassElementStyleCmdBoss command "
                "fails with errCode=[%d]",
                static_cast<int>(error));
    if (error != kSuccess)
        return error;
    return DeletePlaced(kAssetNames, source);
}

} // namespace

ErrorCode QvStylingUtils::ApplyGildenToText(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes,
                                            ILibrary* library, const UIDList& targets, const RangeData& range)
{
    return RunInSequence(kTextNames, targets, [&](PlacedSource& source) {
        ErrorCode result = kFailure;
        const bool placed = PlaceSource(kTextNames.op, items, library, source, result,
                                        [&](ILibrarySuite* suite, IControlView* view) {
                                            return MakeRoomForText(suite, view, items, library, range);
                                        });
        return placed ? StyleTextFromPlaced(targets, codes, range, source) : result;
    });
}

bool16 QvStylingUtils::ApplyAssetToSelection(K2Vector<LibraryAssetID> items, const K2Vector<int32>& codes,
                                             ILibrary* library, const UIDList& targets, const RangeData& range)
{
    const bool text = range.End() > range.Start();
    const ErrorCode status = RunInSequence(kAssetNames, targets, [&](PlacedSource& source) {
        ErrorCode placing = kFailure;
        const bool placed = PlaceSource(kAssetNames.op, items, library, source, placing,
                                        [&](ILibrarySuite* suite, IControlView* view) {
                                            if (!suite->CanPlaceLibraryItems(items, library, view))
                                                return PlaceStep::kRefused;
                                            return text ? SelectRangeStart(targets, range) : PlaceStep::kPlace;
                                        });
        if (!placed)
            return placing;
        if (!text)
            return PassAssetToItems(targets, codes, source);
        SourceStory from = FindSourceStory(source.items.GetRef(0));
        if (!from.story) {
            LogLine("default", kQvLogError, "<%s - %s is nil ", kAssetNames.op, from.missing);
            return placing;
        }
        return PassTextStyling(kAssetNames, from, targets, codes, range, source);
    });
    return status == kSuccess;
}

void QvStylingUtils::ReapplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes,
                                   ILibrary* library, const PMString& itemName)
{
    if (!library || library->GetName().IsEmpty() || itemName.IsEmpty())
        return;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kReapplyGildenCmdBoss)));
    if (!cmd)
        return;
    InterfacePtr<IViewUtils> layout(UtilsBoss::QueryUtils<IViewUtils>());
    if (!layout)
        return;
    IDocument* front = layout->GetFrontDocument();
    cmd->SetItemList(UIDList(front ? ::GetUIDRef(front) : UIDRef()));
    InterfacePtr<IReapplyGildenCmdData> data(cmd, PMIID(IID_IREAPPLYGILDENCMDDATA));
    if (!data)
        return;
    data->SetLibraryName(library->GetName());
    data->SetItemName(itemName);
    data->SetAttributeCodes(codes);
    data->SetAssetIDs(items);
    data->SetLibrary(library);
    // The command keeps each item's failure within itself; a failure of its own is kept for the caller.
    KeepEndedError(CmdUtils::ProcessCommand(cmd));
}

void QvStylingUtils::AddArticleMembers(UIDList& targets)
{
    ArticleMembers::AddArticleMembers(targets);
}

CREATE_PMINTERFACE(QvStylingUtils, kQvStylingUtilsImpl);
