/*
 * Drives the package dialog. On open it loads the library item's package entries, or the defaults
 * when there are none, into the tree view's working list, and shows the item's shortcut. On
 * validation it checks the column-matching codes, possibly ticking missing ones after asking, and
 * then checks the shortcut against other library items. On apply it hands the entries and the
 * parsed shortcut to ILibraryExtensionUtils::SetPackageData in one call.
 */
#include "AttributeCodeNames.h"
#include "AutoSelectAlerts.h"
#include "CDialogController.h"
#include "IAttributeDataList.h"
#include "IControlView.h"
#include "ILibrary.h"
#include "ILibraryAsset.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibraryManager.h"
#include "IPanelControlData.h"
#include "IQvPanelUIUtils.h"
#include "IServiceRegistry.h"
#include "IShortcutUtils.h"
#include "ISession.h"
#include "ITextControlData.h"
#include "IUIDData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PackageDialogDefaults.h"
#include "PersistUtils.h"
#include "SystemBeep.h"

namespace {

typedef K2Vector<AttributeDataEntry> Entries;

namespace Code = AttributeCodes;

// Any entry with the code and flag 1 counts, not just the first.
bool Ticked(int32 code, const Entries& entries)
{
    for (const AttributeDataEntry& e : entries)
        if (e.code == code && e.enabled == 1)
            return true;
    return false;
}

/// A shortcut text read with the host's shortcut utilities: key code and modifiers stay 0 for a text they
/// cannot read.
void ParseShortcut(const PMString& text, int32& keyCode, int16& modifiers)
{
    // Zeroed first, so unparsable text or missing utilities leave 0 and 0.
    keyCode = 0;
    modifiers = 0;
    InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
    VirtualKey key;
    bool16 keypad = kFalse;
    if (shortcuts && shortcuts->ParseShortcutString(text, key, modifiers, keypad))
        keyCode = static_cast<int32>(key.GetVirtualKey());
}

} // namespace

/// The controller of the package dialog: fills the attribute tree's working list from the library item's
/// package data (or the default choice) and the shortcut field from its keypad shortcut, checks the
/// column-matching codes and that no other package uses the shortcut, and stores both in one command.
class CustomLibDataDlgController : public CDialogController
{
public:
    explicit CustomLibDataDlgController(IPMUnknown* boss) : CDialogController(boss) {}
    ~CustomLibDataDlgController() override = default;

    void InitializeDialogFields(IActiveContext*) override
    {
        InterfacePtr<IAttributeDataList> list(QueryWorkingList());
        if (!list)
            return;
        // Cleared before loading, so an item without extension data leaves an empty list and an
        // untouched field.
        list->ClearEntries();
        const UIDRef item = ItemRef();
        InterfacePtr<ILibraryExtension> data(item, PMIID(IID_ILIBRARYEXTENSION));
        if (!data)
            return;
        Entries entries = data->GetEntries();
        // An item with no stored entries opens with the default choice.
        if (entries.empty())
            entries = PackageDialogDefaults::GetDefaultEntries();
        list->SetEntries(entries);

        InterfacePtr<ITextControlData> field(
            static_cast<ITextControlData*>(QueryWidgetInterface(kGildenUIShortcutWidgetID, PMIID(IID_ITEXTCONTROLDATA))));
        if (!field)
            return;
        PMString text;
        text.SetTranslatable(kFalse);
        InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
        // A stored key of 0 means no shortcut, so the field gets the empty string.
        if (utils && utils->GetShortcutKey(item, nullptr) != 0) {
            int16 modifiers = 0;
            const VirtualKey key = utils->GetShortcutVirtualKey(item, &modifiers);
            if (shortcuts)
                text = shortcuts->GetShortcutString(key, modifiers, kTrue);
        }
        field->SetString(text, kTrue, kTrue);
    }

    WidgetID ValidateDialogFields(IActiveContext*) override
    {
        InterfacePtr<IAttributeDataList> list(QueryWorkingList());
        if (list) {
            const Entries entries = list->GetEntries();
            // The four flags are read once from a snapshot. The ticks added below are not re-read.
            const bool columns = Ticked(Code::kMatchWidthOfColumns, entries),
                       gutter = Ticked(Code::kMatchWidthOfGutter, entries),
                       number = Ticked(Code::kMatchNumberOfColumns, entries),
                       width = Ticked(Code::kMatchWidth, entries);
            // The column rules apply only while match width is ticked.
            if (width) {
                int32 missing = 0;
                const char* label = nullptr;
                // Exactly one of the three column codes is missing. Example: columns and gutter
                // ticked, number not, so number of columns is the code to add.
                if (!number && columns && gutter) {
                    missing = Code::kMatchNumberOfColumns;
                    label = "0x49640Match Number of Columns";
                } else if (number && !columns && gutter) {
                    missing = Code::kMatchWidthOfColumns;
                    label = "0x49640Match Width of Columns";
                } else if (number && columns && !gutter) {
                    missing = Code::kMatchWidthOfGutter;
                    label = "0x49640Match Width of Gutter";
                }
                if (missing) {
                    PMString translated(label);
                    translated.Translate();
                    InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
                    // Uses IQvPanelUIUtils when available, otherwise the local alerts. On Cancel,
                    // validation returns a non-default widget ID and skips the shortcut check.
                    if (!(panels ? panels->ConfirmAutoSelect(translated) : AutoSelectAlerts::ConfirmAutoSelect(translated)))
                        return WidgetID(IID_ITEXTCONTROLDATA);
                    // Adds the missing code as ticked.
                    list->UpdateEntry(AttributeDataEntry(missing, 1), IAttributeDataList::kAppend);
                }
                // Only width of columns is ticked of the three, so both gutter and number of
                // columns are offered together. Other combinations, such as gutter alone, add
                // nothing.
                if (columns && !gutter && !number) {
                    InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
                    if (!(panels ? panels->ConfirmAutoSelectBoth() : AutoSelectAlerts::ConfirmAutoSelectBoth()))
                        return WidgetID(IID_ITEXTCONTROLDATA);
                    list->UpdateEntry(AttributeDataEntry(Code::kMatchWidthOfGutter, 1), IAttributeDataList::kAppend);
                    list->UpdateEntry(AttributeDataEntry(Code::kMatchNumberOfColumns, 1), IAttributeDataList::kAppend);
                }
            }
        }
        // Reached after the column rules pass or do not apply.
        return ValidateShortcut();
    }

    void ApplyDialogFields(IActiveContext*, const WidgetID&) override
    {
        InterfacePtr<IAttributeDataList> list(QueryWorkingList());
        if (!list)
            return;
        const UIDRef item = ItemRef();
        const PMString text = GetTextControlData(kGildenUIShortcutWidgetID);
        int32 keyCode = 0;
        int16 modifiers = 0;
        // An empty field stores no shortcut, with key code and modifiers 0.
        const bool withShortcut = !text.IsEmpty();
        if (withShortcut)
            ParseShortcut(text, keyCode, modifiers);
        InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        if (utils)
            utils->SetPackageData(item, list->GetEntries(), withShortcut, keyCode, modifiers, nullptr);
    }

private:
    IAttributeDataList* QueryWorkingList() const
    {
        // The working list lives on the tree view widget. The returned interface is a queried
        // reference, so callers wrap it in InterfacePtr.
        return static_cast<IAttributeDataList*>(
            QueryWidgetInterface(kGildenUITreeViewWidgetID, PMIID(IID_IATTRIBUTEDATALIST)));
    }

    UIDRef ItemRef() const
    {
        InterfacePtr<IUIDData> data(this, PMIID(IID_IUIDDATA));
        // An empty UIDRef when the dialog carries no IUIDData.
        return data ? data->GetRef() : UIDRef();
    }

    /// The shortcut field's widget when another package item of an open library has the typed shortcut
    /// (after a beep), else no widget.
    WidgetID ValidateShortcut() const
    {
        const PMString text = GetTextControlData(kGildenUIShortcutWidgetID);
        // No text means no shortcut to clash with.
        if (text.IsEmpty())
            return kDefaultWidgetId;
        int32 keyCode = 0;
        int16 modifiers = 0;
        ParseShortcut(text, keyCode, modifiers);

        InterfacePtr<IServiceRegistry> registry(static_cast<IServiceRegistry*>(
            GetExecutionContextSession() ? GetExecutionContextSession()->QueryInterface(PMIID(IID_ISERVICEREGISTRY))
                                         : nullptr));
        InterfacePtr<IPMUnknown> provider(
            registry ? registry->QueryDefaultServiceProvider(ServiceID(kLibraryManagerService)) : nullptr);
        InterfacePtr<ILibraryManager> manager(provider.get(), PMIID(IID_ILIBRARYMANAGER));
        const UIDRef own = ItemRef();
        // Without a library manager or a valid own item, the shortcut is accepted unchecked.
        if (!manager || own.GetDataBase() == nullptr || own.GetUID() == kInvalidUID)
            return kDefaultWidgetId;
        InterfacePtr<ILibraryAsset> ownAsset(own, PMIID(IID_ILIBRARYASSET));
        if (!ownAsset)
            return kDefaultWidgetId;
        InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
        if (!utils)
            return kDefaultWidgetId;

        // Checks every item of every open library.
        for (int32 l = 0; l < manager->CountLibraries(); ++l) {
            InterfacePtr<ILibrary> library(manager->QueryNthLibrary(l));
            InterfacePtr<ILibraryItems> items(library.get(), PMIID(IID_ILIBRARYITEMS));
            for (int32 i = 0; items && i < items->CountItems(); ++i) {
                const LibraryAssetID id = items->GetNthItemID(i);
                InterfacePtr<IPMUnknown> object(items->QueryItem(id));
                InterfacePtr<ILibraryItemName> name(object.get(), PMIID(IID_ILIBRARYITEMNAME));
                InterfacePtr<ILibraryExtension> data(object.get(), PMIID(IID_ILIBRARYEXTENSION));
                // Items lacking a name or package data are skipped.
                if (!name || !data)
                    continue;
                // The reference pairs the library's database with the item's UID, so equal UIDs in
                // different libraries stay distinct.
                const UIDRef ref(::GetDataBase(library), items->GetItemUID(id));
                int16 theirModifiers = 0;
                const int32 theirKey = utils->GetShortcutKey(ref, &theirModifiers);
                // An item of another library may carry the same ID: only the dialog's own item is exempt.
                if (theirKey == keyCode && theirModifiers == modifiers && ref != own) {
                    // Returning the field's widget reports it as the one that failed validation.
                    SystemBeep();
                    return kGildenUIShortcutWidgetID;
                }
            }
        }
        // No other item uses the typed key and modifiers.
        return kDefaultWidgetId;
    }
};

CREATE_PMINTERFACE(CustomLibDataDlgController, kCustomLibDataDlgControllerImpl);
