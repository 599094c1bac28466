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
#include "IQvCreateCmd2PassStyle.h"
#include "IQvGildenFlavorSwitch.h"
#include "IQvStylingCoreUtils.h"
#include "IQvStylingIntDataList.h"
#include "IQvStylingSelectionSuite.h"
#include "IReapplyGildenCmdData.h"
#include "IViewUtils.h"
#include "IDocument.h"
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
#include "ObjectStyleGathering.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemIDs.h"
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
    } catch (...) {
    }
    ErrorUtils::PMSetGlobalErrorCode(before);
}

/// Names a sequence with a key and the host string's translate argument (0: translated during the call).
void SetSequenceName(ICommandSequence* seq, const char* key, int32 translate)
{
    seq->SetName(PMString(key, static_cast<PMString::TranslationState>(translate)));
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
        InterfacePtr<ILibraryCmdUtils> libraryCmds(LibraryUtils::QueryLibraryCmdUtils());
        if (!libraryCmds)
            return;
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        if (seq)
            SetSequenceName(seq, "ApplyGdtoLayoutSelectionNameKey", 0);
        ErrorCode status = seq ? kSuccess : kFailure;
        UIDList placed, sources;
        bool sourceDeleted = false;
        try {
            DoPlaceLibraryItems(items, library, placed);
            if (placed.IsEmpty())
                throw "ProcessLibraryPlaceItemsCmd failed - No Source UID list available";
            sources = TextTypes::ExpandGroups(placed);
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
                            throw "DoApplyElementStyle failed";
                    }
                }
            }
            if (status != kSuccess)
                throw "DoApplyElementStyle failed";
            if (!paired) {
                status = DoApplyElementStyle(targets, codes, sources.GetRef(0));
                if (status != kSuccess)
                    throw "DoApplyElementStyle failed";
            }
            if (tag)
                TagItemsWithGilden(targets, library, itemName);
            RemoveSourceElements(sources);
            DeleteItems(sources);
            sourceDeleted = true;
        } catch (...) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
        }
        if (seq)
            CmdUtils::EndCommandSequence(seq);
        else if (!sourceDeleted)
            RemovePlacedSource(placed);
    }

    void ApplyToTableSelection(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                               const UIDList& targets, const GridArea& area, const PMString& itemName,
                               bool16 tag) override
    {
        InterfacePtr<ILibraryCmdUtils> libraryCmds(LibraryUtils::QueryLibraryCmdUtils());
        if (!libraryCmds)
            return;
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        if (seq)
            SetSequenceName(seq, "ApplyGildensCmdNameKey", 1);
        UIDList placed;
        bool sourceDeleted = false;
        try {
            DoPlaceLibraryItems(items, library, placed);
            if (placed.IsEmpty())
                throw "ProcessLibraryPlaceItemsCmd failed - No Source UID list available";
            const ErrorCode result = seq ? DoApplyTableStyle(targets, codes, placed.GetRef(0), area) : kFailure;
            if (tag)
                TagItemsWithGilden(targets, library, itemName);
            RemoveSourceElements(placed);
            if (result == kSuccess) {
                DeleteItems(placed);
                sourceDeleted = true;
            } else {
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
            }
        } catch (...) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
        }
        if (seq)
            CmdUtils::EndCommandSequence(seq);
        else if (!sourceDeleted)
            RemovePlacedSource(placed);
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
    ErrorCode DoApplyElementStyle(const UIDList& targets, const K2Vector<int32>& codes, const UIDRef& source)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kQvStyling_PassElementStyleCmdBoss)));
        if (!cmd)
            return kFailure;
        cmd->SetItemList(targets);
        InterfacePtr<IUIDData> sourceData(cmd, PMIID(IID_IUIDDATA));
        InterfacePtr<IQvStylingIntDataList> codeData(cmd, PMIID(IID_IQVSTYLINGINTDATALIST));
        if (!sourceData || !codeData)
            throw "Could not reach PassElementStyle passElementStyleCmd data.";
        sourceData->Set(source);
        codeData->SetCodes(K2Vector<int32>(codes));
        return CmdUtils::ProcessCommand(cmd);
    }
    /// The table pass for the one target of a table selection.
    ErrorCode DoApplyTableStyle(const UIDList& targets, const K2Vector<int32>& codes, const UIDRef& source,
                                const GridArea& area);

private:
    /// The library suite and the view to place with; logs what is missing under the operation's name.
    bool GetPlacing(const char* op, InterfacePtr<ILibrarySuite>& suite, InterfacePtr<IControlView>& view);
    void AddArticleMembers(UIDList& targets);
    bool DeletePlaced(const UIDList& placed, ErrorCode& status);
};

bool QvStylingUtils::GetPlacing(const char* op, InterfacePtr<ILibrarySuite>& suite, InterfacePtr<IControlView>& view)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    suite.reset(selection ? selection->QuerySuite<ILibrarySuite>() : nullptr);
    view.reset(QueryActiveView());
    if (suite && view)
        return true;
    StylingLog::Line(8, "<QvStylingUtils::%s - Failed to get ILibrarySuite or IControlView interface>", op);
    return false;
}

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
    if (GetPlacing("DoPlaceLibraryItems", suite, view)) {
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
                StylingLog::Line(8,
                                 "<QvStylingUtils::DoPlaceLibraryItems - ILibrarySuite::DoPlaceLibraryItems() fails "
                                 "with error code=[%d]>",
                                 static_cast<int>(error));
            } else {
                placed = made;
                // Prepare each placed item's story to give text styling: unlocked.
                for (int32 i = 0; i < placed.Length(); ++i) {
                    SourceStory source = FindSourceStory(placed.GetRef(i));
                    if (!source.story) {
                        StylingLog::Line(8, "<QvStylingUtils::DoPlaceLibraryItems - %s is nil ", source.missing);
                        continue;
                    }
                    const ErrorCode unlocked = UnlockStory(source.story);
                    if (unlocked != kSuccess) {
                        StylingLog::Line(8,
                                         "<QvStylingUtils::DoPlaceLibraryItems - kSetItemLockDataCmdBoss command "
                                         "fails with errCode=[%d]",
                                         static_cast<int>(unlocked));
                        break;
                    }
                    if (RemoveConditions(source.story, source.end) != kSuccess) {
                        StylingLog::Line(8, "<QvStylingUtils::DoPlaceLibraryItems - failed to remove conditoonal text "
                                            "from source story>");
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
    InterfacePtr<ICommand> cmd;
    InterfacePtr<IQvCreateCmd2PassStyle> factory(target, PMIID(IID_IQVCREATECMD2PASSSTYLE));
    if (factory)
        cmd.reset(factory->CreatePassStyleCmd(target));
    if (!cmd) {
        InterfacePtr<IPMUnknown> table(target, PMIID(IID_ITABLEMODEL));
        if (table)
            cmd.reset(CmdUtils::CreateCommand(ClassID(kPassTableStylesCmdBoss)));
    }
    if (!cmd)
        return kSuccess;
    InterfacePtr<IQvStylingIntDataList> codeData(cmd, PMIID(IID_IQVSTYLINGINTDATALIST));
    if (codeData)
        codeData->SetCodes(codes);
    InterfacePtr<IUIDData> sourceData(cmd, PMIID(IID_IUIDDATA));
    if (!sourceData)
        return kSuccess;
    sourceData->Set(source);
    cmd->SetItemList(UIDList(target));
    InterfacePtr<IBoolData> whole(cmd, PMIID(IID_IBOOLDATA));
    if (whole)
        whole->Set(kTrue);
    InterfacePtr<IGridAreaData> areaData(cmd, PMIID(IID_IGRIDAREADATA));
    if (areaData)
        areaData->Set(area);
    return CmdUtils::ProcessCommand(cmd);
}

ErrorCode QvStylingUtils::ApplyGildenToText(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes,
                                            ILibrary* library, const UIDList& targets, const RangeData& range)
{
    StylingLog::Scope log("QvStylingUtils::ApplyGildenToText");
    ErrorCode result = kFailure;
    if (targets.IsEmpty()) {
        StylingLog::Line(8, "<QvStylingUtils::ApplyGildenToText - targetItemList is empty>");
        log.Leave();
        return result;
    }
    AcquireWaitCursor waitCursor;
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    if (!seq) {
        StylingLog::Line(8, "<QvStylingUtils::ApplyGildenToText - cmdSequence is nil>");
        log.Leave();
        return result;
    }
    SetSequenceName(seq, "ApplyGildensCmdNameKey", 1);
    UIDList placed;
    bool sourceDeleted = false;
    try {
        FlavorSwitchOff flavorOff;
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(selection ? selection->QueryActiveSelection() : nullptr);
        InterfacePtr<ILibrarySuite> suite;
        InterfacePtr<IControlView> view;
        if (!GetPlacing("ApplyGildenToText", suite, view)) {
            flavorOff.Restore();
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
            CmdUtils::EndCommandSequence(seq);
            log.Exit(" errCode=[%d]", static_cast<int>(result));
            return result;
        }
        InterfacePtr<IQvStylingSelectionSuite> textSuite(suite, PMIID(IID_IQVSTYLINGSELECTIONSUITE));
        bool16 canPlace = suite->CanPlaceLibraryItems(items, library, view);
        if (!canPlace) {
            RangeData selected;
            if (textSuite && manager && textSuite->GetTextSelection(selected) && selected.End() > selected.Start()) {
                manager->DeselectAll(nullptr);
                canPlace = suite->CanPlaceLibraryItems(items, library, view);
            }
        }
        if (canPlace) {
            if (range.End() > range.Start()) {
                InterfacePtr<IQvStylingSelectionSuite> current(
                    selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr);
                if (manager && current && !current->IsSelectionEmpty())
                    manager->DeselectAll(nullptr);
            }
            result = suite->DoPlaceLibraryItems(items, library, placed, view);
        }
        flavorOff.Restore();
        if (placed.IsEmpty() || result != kSuccess) {
            StylingLog::Line(8,
                             "<QvStylingUtils::ApplyGildenToText - ILibrarySuite::DoPlaceLibraryItems() fails with "
                             "error code=[%d]>",
                             static_cast<int>(result));
        } else {
            // The source: the placed item of the target story's text type, else the first.
            UIDRef source = placed.GetRef(0);
            const SourceMap map = TextTypes::MapSourcesByTextType(placed);
            const QvTextType targetType = TextTypes::GetTextType(targets.GetRef(0));
            if (!map.empty() && !QvTextType::IsUndefinedName(targetType.GetName())) {
                auto typed = map.find(TextTypes::KeyOf(targetType));
                if (typed != map.end())
                    source = typed->second;
            }
            SourceStory from = FindSourceStory(source);
            if (!from.story) {
                StylingLog::Line(8, "<QvStylingUtils::ApplyGildenToText - %s is nil ", from.missing);
            } else if ((result = UnlockStory(from.story)) != kSuccess) {
                StylingLog::Line(8,
                                 "<QvStylingUtils::ApplyGildenToText - kSetItemLockDataCmdBoss command fails with "
                                 "errCode=[%d]",
                                 static_cast<int>(result));
            } else if (RemoveConditions(from.story, from.end) != kSuccess) {
                StylingLog::Line(8, "<QvStylingUtils::ApplyGildenToText - IConditionalTextFacade::ApplyConditionsToText() "
                                    "fails");
            } else {
                InterfacePtr<IQvStylingCoreUtils> core(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
                IQvStylingCoreUtils::ParaInfoList leading, repeating, trailing;
                core->GetParagraphStyleSequence(from.story, 0, from.end, leading, repeating, trailing);
                InterfacePtr<ITextModel> target(targets.GetRef(0), PMIID(IID_ITEXTMODEL));
                if (!target) {
                    StylingLog::Line(8, "<QvStylingUtils::ApplyGildenToText - targetStory is nil ");
                } else {
                    StyleCodeSelection selected;
                    selected.codes = codes;
                    core->ApplyParagraphStyleSequence(selected, target, range.Start(), range.End(), leading, repeating,
                                                      trailing);
                    result = DeleteItems(placed);
                    sourceDeleted = result == kSuccess;
                    if (result != kSuccess)
                        StylingLog::Line(8, "<QvStylingUtils::ApplyGildenToText - kDeleteCmdBoss fails with errCode=[%d]",
                                         static_cast<int>(result));
                }
            }
        }
    } catch (...) {
        // A source that gives no styling (no paragraph strand, no style) ends the operation as a failure.
        result = kFailure;
    }
    // The source never stays in the document, whatever stopped the operation.
    if (!sourceDeleted)
        RemovePlacedSource(placed);
    if (result != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    CmdUtils::EndCommandSequence(seq);
    log.Exit(" errCode=[%d]", static_cast<int>(result));
    return result;
}

bool16 QvStylingUtils::ApplyAssetToSelection(K2Vector<LibraryAssetID> items, const K2Vector<int32>& codes,
                                             ILibrary* library, const UIDList& targets, const RangeData& range)
{
    StylingLog::Scope log("QvStylingUtils::ApplyAssetToSelection");
    ErrorCode status = kFailure;
    if (targets.IsEmpty()) {
        StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - itemList is empty>");
        log.Leave();
        return kFalse;
    }
    AcquireWaitCursor waitCursor;
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    if (!seq) {
        StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - cmdSequence is nil>");
        log.Leave();
        return kFalse;
    }
    SetSequenceName(seq, "ApplyGildensCmdNameKey", 1);
    UIDList placed;
    bool sourceDeleted = false;
    try {
        FlavorSwitchOff flavorOff;
        InterfacePtr<ILibrarySuite> suite;
        InterfacePtr<IControlView> view;
        ErrorCode placing = kFailure;
        bool stop = false;
        if (!GetPlacing("ApplyAssetToSelection", suite, view)) {
            stop = true;
        } else if (suite->CanPlaceLibraryItems(items, library, view)) {
            if (range.End() > range.Start()) {
                InterfacePtr<ITextModel> story(targets.GetRef(0), PMIID(IID_ITEXTMODEL));
                if (!story) {
                    StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - targetStory is nil>");
                    stop = true;
                } else {
                    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
                    InterfacePtr<IQvStylingSelectionSuite> current(
                        selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr);
                    if (current && !current->IsSelectionEmpty())
                        current->SelectText(targets.GetRef(0), RangeData(range.Start(), range.Start()));
                }
            }
            if (!stop)
                status = placing = suite->DoPlaceLibraryItems(items, library, placed, view);
        }
        flavorOff.Restore();
        if (stop) {
            ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        } else if (placing != kSuccess || placed.IsEmpty()) {
            StylingLog::Line(8,
                             "<QvStylingUtils::ApplyAssetToSelection - ILibrarySuite::DoPlaceLibraryItems() fails "
                             "with error code=[%d]>",
                             static_cast<int>(placing));
        } else if (range.End() == range.Start()) {
            // No pairing by text type: the first placed item styles every target.
            bool passed = true;
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kQvStyling_PassElementStyleCmdBoss)));
            if (cmd) {
                cmd->SetItemList(targets);
                InterfacePtr<IUIDData> sourceData(cmd, PMIID(IID_IUIDDATA));
                InterfacePtr<IQvStylingIntDataList> codeData(cmd, PMIID(IID_IQVSTYLINGINTDATALIST));
                // A command without its data passes nothing: a failure, not a success.
                if (!sourceData) {
                    StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - cmdData is nil ");
                    status = kFailure;
                    passed = false;
                } else if (!codeData) {
                    StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - attributeBossListData is nil ");
                    status = kFailure;
                    passed = false;
                } else {
                    sourceData->Set(placed.GetRef(0));
                    codeData->SetCodes(codes);
                    const ErrorCode error = CmdUtils::ProcessCommand(cmd);
                    if (error != kSuccess) {
                        status = error;
                        passed = false;
                        StylingLog::Line(8,
                                         "<QvStylingUtils::ApplyAssetToSelection - kQvStyling_PassElementStyleCmdBoss "
                                         "command fails with errCode=[%d]",
                                         static_cast<int>(error));
                    }
                }
            }
            if (passed)
                sourceDeleted = DeletePlaced(placed, status);
        } else {
            SourceStory from = FindSourceStory(placed.GetRef(0));
            InterfacePtr<ITextModel> target(targets.GetRef(0), PMIID(IID_ITEXTMODEL));
            if (!from.story) {
                StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - %s is nil ", from.missing);
            } else if (!target) {
                StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - targetStory is nil ");
            } else {
                InterfacePtr<IQvStylingCoreUtils> core(UtilsBoss::QueryUtils<IQvStylingCoreUtils>());
                IQvStylingCoreUtils::ParaInfoList leading, repeating, trailing;
                core->GetParagraphStyleSequence(from.story, 0, from.end, leading, repeating, trailing);
                StyleCodeSelection selected;
                selected.codes = codes;
                core->ApplyParagraphStyleSequence(selected, target, range.Start(), range.End(), leading, repeating,
                                                  trailing);
                sourceDeleted = DeletePlaced(placed, status);
            }
        }
    } catch (...) {
        status = kFailure;
    }
    // The source never stays in the document, whatever stopped the operation.
    if (!sourceDeleted)
        RemovePlacedSource(placed);
    if (status != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    CmdUtils::EndCommandSequence(seq);
    log.Exit(" errCode=[%d]", static_cast<int>(status));
    return status == kSuccess;
}

/// Deletes the placed source of an asset application; its result becomes the status. Whether it went.
bool QvStylingUtils::DeletePlaced(const UIDList& placed, ErrorCode& status)
{
    status = DeleteItems(placed);
    if (status == kSuccess)
        return true;
    StylingLog::Line(8, "<QvStylingUtils::ApplyAssetToSelection - kDeleteCmdBoss command fails with errCode=[%d]",
                     static_cast<int>(status));
    return false;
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
    CmdUtils::ProcessCommand(cmd);
}

void QvStylingUtils::AddArticleMembers(UIDList& targets)
{
    ArticleMembers::AddArticleMembers(targets);
}

CREATE_PMINTERFACE(QvStylingUtils, kQvStylingUtilsImpl);
