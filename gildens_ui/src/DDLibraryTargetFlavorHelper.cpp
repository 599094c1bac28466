/*
 * Handles drops onto a library panel in three ways, chosen in ProcessDragDropCommand by the
 * dragged data's flavor. Package items (the Gildens flavor) are moved from their source library
 * into the panel's library by TransferPackage. Page items go to the host's helper, but first
 * DecideReplace may ask the user whether same-named items of a package library should be replaced.
 * When the user says yes, the host adds the item, RenameNewItems gives every new item the dragged
 * name, and only then are the old same-named items removed. Every other drag step is passed
 * straight to the host's helper, so only the type checks and the drop itself differ.
 */
#include "CAlert.h"
#include "CPMUnknown.h"
#include "DataObjectIterator.h"
#include "GildensUIID.h"
#include "IDataExchangeHandler.h"
#include "IDragDropController.h"
#include "IDragDropSource.h"
#include "IDragDropTarget.h"
#include "IDragDropTargetFlavorHelper.h"
#include "IGildenPersistInfo.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibrarySource.h"
#include "ILibraryState.h"
#include "ILibraryView.h"
#include "IPageItemScrapData.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "IWidgetParent.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "LibraryFlavorData.h"
#include "LibraryUtils.h"
#include "StringUtils.h"

#include <algorithm>
#include <memory>

namespace {

/// What to do with dropped page items.
enum ReplaceDecision { kCancelDrop = 0, kAddAsUsual = 1, kReplace = 2 };

/// The items that keep their place, those the new item replaces, the dragged item's name and the library,
/// for one drop.
struct ReplaceContext
{
    // Every named library item whose name differs from the dragged one. With replaced, it makes up
    // the named items present before the drop, which RenameNewItems subtracts to find what the
    // host added.
    K2Vector<LibraryAssetID> keep;
    // The named items whose name matches the dragged item's name; they are removed only after a
    // successful add.
    K2Vector<LibraryAssetID> replaced;
    PMString itemName;
    // Holds its own reference, so the add, the renaming and the removal all act on the same
    // library.
    InterfacePtr<ILibrary> library;
};

/// The library shown by the panel that holds the drop target (one reference), or null.
ILibrary* QueryTargetLibrary(const IPMUnknown* target)
{
    // Walks up from the target widget to the ILibraryView that contains it; a target with no such
    // parent yields null.
    InterfacePtr<IWidgetParent> parent(target, PMIID(IID_IWIDGETPARENT));
    InterfacePtr<ILibraryView> view(
        parent ? static_cast<ILibraryView*>(parent->QueryParentFor(PMIID(IID_ILIBRARYVIEW))) : nullptr);
    ILibrary* library = view ? view->GetLibrary() : nullptr;
    // The AddRef gives the caller the one reference it owns and releases through its InterfacePtr.
    if (library)
        library->AddRef();
    return library;
}

bool16 SameName(const PMString& a, const PMString& b)
{
    // The "Untitled" check and the split of library items in DecideReplace both use this one
    // comparison, so they agree on what counts as the same name.
    return a.Compare(kFalse, b) == 0;
}

} // namespace

/// The drop helper of library panels: takes drags of package items, and offers to replace same-named
/// items of a package library by a dropped page item styled from a package. Everything else goes to the
/// host's helper, which the boss carries under IID_IHOSTLIBRARYDROPHELPER.
class DDLibraryTargetFlavorHelper : public CPMUnknown<IDragDropTargetFlavorHelper>
{
public:
    explicit DDLibraryTargetFlavorHelper(IPMUnknown* boss) : CPMUnknown<IDragDropTargetFlavorHelper>(boss) {}

    int32 GetHelperType() const override { return 2; }
    // Drag tracking and the enter, within and leave callbacks all belong to the host, for package
    // drags too.
    bool16 HelperWillDoDragTracking() const override { return Host()->HelperWillDoDragTracking(); }
    DragDrop::TargetResponse HandleCouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                                    const IDragDropSource* source,
                                                    const IDragDropController* controller) const override
    {
        // Null data, or data without the package flavor, goes to the host unchanged.
        if (!Offers(data))
            return Host()->HandleCouldAcceptTypes(target, data, source, controller);
        return PackageResponse(target, data, source);
    }
    bool16 DoDragEnter_PreflightDragData(IDragDropTarget* target, IDragDropController* controller) override
    {
        return Host()->DoDragEnter_PreflightDragData(target, controller);
    }
    void DoDragEnter(IDragDropTarget* target) override { Host()->DoDragEnter(target); }
    void DoDragWithin(IDragDropTarget* target, const PMPoint& point) override { Host()->DoDragWithin(target, point); }
    void DoDragLeave(IDragDropTarget* target) override { Host()->DoDragLeave(target); }
    ErrorCode ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                     DragDrop::DropType type) override;
    PMRect GetDragDataBounds(IDragDropTarget* target, IDragDropController* controller) const override
    {
        return Host()->GetDragDataBounds(target, controller);
    }
    DragDrop::TargetResponse CouldAcceptTypes(const IDragDropTarget* target, DataObjectIterator* data,
                                              const IDragDropSource* source,
                                              const IDragDropController* controller) const override
    {
        if (!Offers(data))
            return Host()->CouldAcceptTypes(target, data, source, controller);
        return PackageResponse(target, data, source);
    }
    void PrepareHelperForDrag(IDragDropController* controller) override { Host()->PrepareHelperForDrag(controller); }

private:
    /// The host's helper; the resources bind it on this boss.
    InterfacePtr<IDragDropTargetFlavorHelper> Host() const
    {
        // Queried afresh at each call; the helper keeps no pointer to the host of its own.
        return InterfacePtr<IDragDropTargetFlavorHelper>(this, PMIID(IID_IHOSTLIBRARYDROPHELPER));
    }
    static bool Offers(DataObjectIterator* data)
    {
        return data && data->FlavorExistsWithPriorityInAllObjects(kGildensFlavor).fCanDo != 0;
    }
    static DragDrop::TargetResponse PackageResponse(const IDragDropTarget* target, DataObjectIterator* data,
                                                    const IDragDropSource* source)
    {
        // A drag that started in this same panel is refused, so package items can't be dropped
        // back onto their own library.
        if (target && target->IsSourceOfDrag(source))
            return kWontAcceptTargetResponse;
        DragDrop::TargetResponse accept;
        // The exchange reports the package flavor's availability as the data gives it; no drop
        // feedback is asked for.
        accept.fExchange = data->FlavorExistsWithPriorityInAllObjects(kGildensFlavor);
        accept.fAccept = 1;
        accept.fFeedback = 0;
        return accept;
    }

    ReplaceDecision DecideReplace(IDragDropTarget* target, IDataExchangeHandler* handler, ReplaceContext& context);
    ErrorCode TransferPackage(IDragDropTarget* target, IDataExchangeHandler* handler);
    void RenameNewItems(const ReplaceContext& context);
};

ErrorCode DDLibraryTargetFlavorHelper::ProcessDragDropCommand(IDragDropTarget* target, IDragDropController* controller,
                                                              DragDrop::DropType type)
{
    // A null controller or handler leaves the flavor as 0.
    InterfacePtr<IDataExchangeHandler> handler(controller ? controller->QuerySourceHandler() : nullptr);
    const PMFlavor flavor = handler ? handler->GetFlavor() : 0;
    ReplaceContext context;
    ReplaceDecision decision = kAddAsUsual;
    // Only page-item drags can replace, so kReplace never pairs with TransferPackage: a replacing
    // add is always done by the host.
    if (flavor == kPageItemFlavor) {
        decision = DecideReplace(target, handler, context);
        if (decision == kCancelDrop)
            return kSuccess; // the user cancelled: nothing is added, and the drop is done
    }
    const ErrorCode result = flavor == kGildensFlavor ? TransferPackage(target, handler)
                                                      : Host()->ProcessDragDropCommand(target, controller, type);
    // A failed add, or any decision other than kReplace, ends here with the add's own result.
    if (result != kSuccess || decision != kReplace)
        return result;
    // The replaced items go only once the new item is saved: a failed add leaves them as they were.
    RenameNewItems(context);
    // The rename runs before the removal; its outcome isn't checked.
    InterfacePtr<ILibraryCmdUtils> commands(LibraryUtils::QueryLibraryCmdUtils());
    // The drop's result is that of the removal; a missing command utility reports kFailure even
    // though the new item was already added and renamed.
    return commands ? commands->RemoveItems(context.replaced, context.library) : ErrorCode(kFailure);
}

ReplaceDecision DDLibraryTargetFlavorHelper::DecideReplace(IDragDropTarget* target, IDataExchangeHandler* handler,
                                                          ReplaceContext& context)
{
    InterfacePtr<IPageItemScrapData> scrap(handler, PMIID(IID_IPAGEITEMSCRAPDATA));
    // The scrap yields an owned list, freed by the unique_ptr; no scrap or an empty list means no
    // replace question.
    std::unique_ptr<UIDList> dragged(scrap ? scrap->CreateUIDList() : nullptr);
    if (!dragged || dragged->IsEmpty())
        return kAddAsUsual;
    // Only the first dragged item's tag counts.
    InterfacePtr<IGildenPersistInfo> tag(dragged->GetRef(0), PMIID(IID_IGILDENPERSISTINFO));
    // Only the first ref was needed; tag holds its own interface reference, so the list can be
    // released here.
    dragged.reset();
    if (!tag)
        return kAddAsUsual;
    const PMString itemName = tag->GetItemName();
    // An empty name or the name "Untitled" never leads to a replace question.
    if (itemName.CharCount() == 0 || SameName(itemName, PMString("Untitled", PMString::kDontTranslateDuringCall)))
        return kAddAsUsual;

    InterfacePtr<ILibrary> library(QueryTargetLibrary(target));
    InterfacePtr<ILibraryState> state(library, PMIID(IID_ILIBRARYSTATE));
    // Libraries whose items can't change, and panels without a library, add as usual.
    if (!library || !state || !state->CanChangeItems())
        return kAddAsUsual;
    InterfacePtr<IQvStylingUtils> styling(UtilsBoss::QueryUtils<IQvStylingUtils>());
    // Only a library flagged with the package flavor offers replacing; a plain library adds as
    // usual.
    if (!styling || !styling->IsGildenFlavor(library))
        return kAddAsUsual;

    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    if (!items)
        return kAddAsUsual;
    K2Vector<LibraryAssetID> sameName, keep;
    // Splits every item that has a name interface into sameName or keep; items without one land in
    // neither list. Example: with dragged name "Red", items A "Red" and B "Blue" give sameName {A}
    // and keep {B}.
    for (int32 i = 0; i < items->CountItems(); ++i) {
        const LibraryAssetID id = items->GetNthItemID(i);
        InterfacePtr<IPMUnknown> item(items->QueryItem(id));
        InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
        if (!name)
            continue;
        (SameName(name->GetName(), itemName) ? sameName : keep).push_back(id);
    }
    // No same-named item means nothing to replace, so no question is asked.
    if (sameName.empty())
        return kAddAsUsual;

    PMString message("IDS_QV_STYLES_ReplaceExistingGildenLibItem");
    message.Translate();
    // The item name fills the message's parameter.
    StringUtils::ReplaceStringParameters(&message, itemName);
    // The buttons are Yes, No and Cancel. An answer of 3 cancels the whole drop, only 1 replaces,
    // and any other answer adds the item beside the existing ones.
    const int16 answer = CAlert::ModalAlert(message, PMString("Yes"), PMString("No"), PMString("Cancel"), 1, 4);
    if (answer == 3)
        return kCancelDrop;
    if (answer != 1)
        return kAddAsUsual;

    // The context is filled only on kReplace; for every other decision it stays empty and is never
    // read.
    context.replaced = sameName;
    context.keep = keep;
    context.itemName = itemName;
    context.library = library;
    return kReplace;
}

ErrorCode DDLibraryTargetFlavorHelper::TransferPackage(IDragDropTarget* target, IDataExchangeHandler* handler)
{
    // The package drag's handler carries the dragged item IDs and their source library.
    InterfacePtr<ILibrarySource> source(handler, PMIID(IID_ILIBRARYSOURCE));
    if (!source)
        return kFailure;
    const K2Vector<LibraryAssetID> ids = source->GetItemIDs();
    InterfacePtr<IPMUnknown> holder(source->QuerySourceLibrary());
    InterfacePtr<ILibrary> from(holder, PMIID(IID_ILIBRARY));
    InterfacePtr<ILibrary> to(QueryTargetLibrary(target));
    InterfacePtr<ILibraryCmdUtils> commands(LibraryUtils::QueryLibraryCmdUtils());
    // Any missing piece fails the drop without transferring anything.
    if (!from || !to || !commands)
        return kFailure;
    return commands->TransferItems(ids, from, to);
}

void DDLibraryTargetFlavorHelper::RenameNewItems(const ReplaceContext& context)
{
    // Finds the new items by difference: every named item now in the library, less those named
    // before the drop.
    InterfacePtr<ILibraryItems> items(context.library, PMIID(IID_ILIBRARYITEMS));
    if (!items)
        return;
    K2Vector<LibraryAssetID> added;
    for (int32 i = 0; i < items->CountItems(); ++i) {
        const LibraryAssetID id = items->GetNthItemID(i);
        InterfacePtr<IPMUnknown> item(items->QueryItem(id));
        InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
        if (name)
            added.push_back(id);
    }
    // Example: keep {A, B}, replaced {C}, and a library now holding A, B, C and D leave added as
    // {D}, the host's new item.
    for (const K2Vector<LibraryAssetID>* old : {&context.keep, &context.replaced})
        for (LibraryAssetID kept : *old) {
            auto it = std::find(added.begin(), added.end(), kept);
            if (it != added.end())
                added.erase(it);
        }
    for (LibraryAssetID id : added) {
        InterfacePtr<IPMUnknown> held(items->QueryItem(id));
        InterfacePtr<ILibraryAsset> item(held, PMIID(IID_ILIBRARYASSET));
        // Items that can't be edited keep the name the host gave them.
        if (!item || !item->IsEditable())
            continue;
        InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
        if (name)
            name->SetName(context.itemName);
        item->Changed();
        // UpdateItem is told that a name changed only when a name interface was found and set.
        items->UpdateItem(item, name ? kTrue : kFalse, 0);
    }
}

CREATE_PMINTERFACE(DDLibraryTargetFlavorHelper, kDDLibraryTargetFlavorHelperImpl);
