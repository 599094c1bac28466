/*
 * Runs the library panel's package actions and reports their outcome. UpdateActionStates sets each
 * listed action's state from the panel's selected item count, the document selection, the front
 * view and the library's flavor, and leaves actions it doesn't handle untouched. DoAction sends
 * the same IDs to one static helper each. Package applications run inside ErrorLeftBy, and a
 * non-success error code is shown in a modal alert, as are a failed placing and a failed library
 * creation. The host key action first tries the package shortcut and, when no package was applied,
 * is passed on to the host's own action component.
 */
#include "CActionComponent.h"
#include "CAlert.h"
#include "CreateObject.h"
#include "ErrorUtils.h"
#include "FileUtils.h"
#include "GildenUIActions.h"
#include "IActionComponent.h"
#include "IApplication.h"
#include "IContextMenuMgr.h"
#include "IControlView.h"
#include "IDialog.h"
#include "IDialogMgr.h"
#include "IKeyEventInfo.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryView.h"
#include "IQvGildenFlavorSwitch.h"
#include "IQvPanelUIUtils.h"
#include "IQvStylingSelectionSuite.h"
#include "IQvStylingUtils.h"
#include "ISaveFileDialog.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "IUIDData.h"
#include "IViewUtils.h"
#include "IWidgetParent.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "KeptSequenceError.h"
#include "LibraryUtils.h"
#include "LocaleSetting.h"
#include "PackageShortcut.h"
#include "PersistUtils.h"
#include "StringUtils.h"

namespace {

PMString Translated(const char* key)
{
    // Looks the key up as a translatable string.
    PMString text(key);
    text.Translate();
    return text;
}

/// Tells the user of a failure: the translated message of a key, its ^1 replaced, with an "OK" button.
void AlertFailure(const char* key, const PMString& parameter)
{
    PMString message = Translated(key);
    StringUtils::ReplaceStringParameters(&message, parameter);
    // Shows one button labelled OK, without translation; the message's ^1 carries the parameter.
    CAlert::ModalAlert(message, PMString("OK", PMString::kDontTranslateDuringCall), kNullString, kNullString, 1, 2);
}

/// Tells the user that applying a package failed: the host took the application back whole.
void AlertApplyFailure(ErrorCode error)
{
    // The host's text for the error code fills the message.
    AlertFailure("0x49640ApplyFailed", ErrorUtils::PMGetErrorString(error));
}

/// Runs an action that applies a package, and tells the user when it failed.
template <typename Apply>
void ApplyOrAlert(Apply apply)
{
    // ErrorLeftBy runs the callable and returns the error code it left; kSuccess shows nothing.
    const ErrorCode error = ErrorLeftBy(apply);
    if (error != kSuccess)
        AlertApplyFailure(error);
}

IQvStylingSelectionSuite* QuerySelectionSuite()
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    return selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr;
}

bool HasFrontView()
{
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    InterfacePtr<IControlView> front(views ? views->QueryFrontView() : nullptr);
    // The view reference is released at once; only its presence matters.
    return front != nullptr;
}

/// The library of the action's widget: that of its own library view, else of its nearest parent with one
/// (one reference), or null.
ILibrary* QueryPanelLibrary(IPMUnknown* widget)
{
    if (!widget)
        return nullptr;
    // A widget that is itself a library view is used directly; otherwise the nearest ancestor that
    // is one is used.
    InterfacePtr<ILibraryView> view(widget, PMIID(IID_ILIBRARYVIEW));
    if (!view) {
        InterfacePtr<IWidgetParent> up(widget, PMIID(IID_IWIDGETPARENT));
        view.reset(up ? static_cast<ILibraryView*>(up->QueryParentFor(PMIID(IID_ILIBRARYVIEW))) : nullptr);
    }
    ILibrary* library = view ? view->GetLibrary() : nullptr;
    if (library)
        library->AddRef();
    return library;
}

/// The state of a mark action: ticked when the library already has that flavor, else enabled unless the
/// library is read-only.
int16 MarkState(IQvStylingUtils* engine, IPMUnknown* widget, bool package)
{
    InterfacePtr<ILibrary> library(QueryPanelLibrary(widget));
    if (!library)
        return kActionDisabled;
    // Example: the mark-package action (package true) on a package library is ticked, while the
    // mark-plain action on that same library is enabled unless the library is read-only. No
    // library disables both actions.
    if ((engine->IsGildenFlavor(library.get()) != 0) == package)
        return kActionTicked;
    return library->IsReadOnly() ? kActionDisabled : kActionEnabled;
}

/// Carries out the panel's package actions and the key action the action filter hands over.
class GildenUIActionComponent : public CActionComponent
{
public:
    explicit GildenUIActionComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    ~GildenUIActionComponent() override = default;

    void UpdateActionStates(IActiveContext*, IActionStateList* list, GSysPoint, IPMUnknown* widget) override
    {
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        InterfacePtr<IApplication> app(QuerySessionApplication());
        // A missing utility, application or list leaves every state as it was.
        if (!engine || !panels || !app || !list)
            return;
        for (int32 i = 0; i < list->Length(); ++i) {
            const uint32 action = list->GetNthAction(i).Get();
            int16 state = kActionDisabled;
            switch (action) {
            case kPackageDialogActionID:
                // The package dialog needs exactly one selected panel item.
                state = panels->CountSelectedItems(widget) == 1 ? kActionEnabled : kActionDisabled;
                break;
            case kApplyPackageActionID: {
                InterfacePtr<IQvStylingSelectionSuite> suite(QuerySelectionSuite());
                // Applying needs a non-empty document selection and exactly one selected item.
                state = suite && !suite->IsSelectionEmpty() && panels->CountSelectedItems(widget) == 1
                            ? kActionEnabled
                            : kActionDisabled;
                break;
            }
            case kReapplyPackageActionID:
                state = HasFrontView() && panels->CountSelectedItems(widget) == 1 ? kActionEnabled : kActionDisabled;
                break;
            case kPlacePackageItemsActionID:
                // Placing needs a front view and at least one selected item.
                state = HasFrontView() && panels->CountSelectedItems(widget) > 0 ? kActionEnabled : kActionDisabled;
                break;
            case kMarkPackageLibraryActionID:
                state = MarkState(engine.get(), widget, true);
                break;
            case kMarkPlainLibraryActionID:
                state = MarkState(engine.get(), widget, false);
                break;
            case kNewPackageLibraryActionID:
                state = kActionEnabled;
                break;
            default:
                // Actions not handled here are skipped without calling SetNthActionState.
                if (action != kHostKeyActionID.Get())
                    continue; // not ours: left as it is
                // The host key action is always enabled; PerformKeyAction decides at run time
                // whether this plug-in or the host handles the key.
                state = kActionEnabled;
            }
            list->SetNthActionState(i, state);
        }
        InterfacePtr<IPMUnknown> menus(app->QueryMenuManager());
        InterfacePtr<IContextMenuMgr> contextMenus(menus, PMIID(IID_ICONTEXTMENUMGR));
        if (contextMenus)
            contextMenus->QueryMenu(kLibraryPanelMenuActionID);
    }

    void DoAction(IActiveContext* context, ActionID actionID, GSysPoint point, IPMUnknown* widget) override
    {
        switch (actionID.Get()) {
        case kPackageDialogActionID:
            OpenPackageDialog(widget);
            break;
        case kApplyPackageActionID:
            ApplySelectedItem(widget);
            break;
        case kReapplyPackageActionID: {
            InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
            if (panels)
                ApplyOrAlert([&] { panels->ReapplySelectedItem(widget); });
            break;
        }
        case kPlacePackageItemsActionID:
            PlaceSelectedItems(widget);
            break;
        case kMarkPackageLibraryActionID:
        case kMarkPlainLibraryActionID:
            // Both mark actions share MarkLibrary, and the action ID picks the flavor.
            MarkLibrary(widget, actionID.Get() == kMarkPackageLibraryActionID);
            break;
        case kNewPackageLibraryActionID:
            NewPackageLibrary();
            break;
        default:
            // Every other action ID is ignored.
            if (actionID == kHostKeyActionID)
                PerformKeyAction(context, actionID, point, widget);
        }
    }

private:
    static void OpenPackageDialog(IPMUnknown* widget)
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IDialogMgr> dialogs(app, PMIID(IID_IDIALOGMGR));
        InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        if (!dialogs || !panels)
            return;
        // The dialog comes from this plug-in's view resource in the current locale.
        const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(kGildensUIPluginID), kViewRsrcType,
                            kCustomLibDataDialogResourceID);
        InterfacePtr<IDialog> dialog(dialogs->CreateNewDialog(spec, IDialog::kMovableModal));
        InterfacePtr<IUIDData> target(dialog ? dialog->GetDialogPanel() : nullptr, PMIID(IID_IUIDDATA));
        InterfacePtr<ILibraryExtension> data(panels->QuerySelectedPackageData(widget));
        // When the dialog panel or the selected package data is missing, the dialog is created but
        // never opened.
        if (!target || !data)
            return;
        // The dialog panel receives the package data's UIDRef before it opens.
        target->Set(::GetUIDRef(data.get()));
        dialog->Open();
    }

    static void ApplySelectedItem(IPMUnknown* widget)
    {
        InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        if (!panels)
            return;
        K2Vector<int32> codes;
        PMString name;
        UID panel = kInvalidUID;
        const LibraryAssetID id = panels->GetSelectedItemOfPanel(widget, codes, name, panel);
        InterfacePtr<ILibrary> library(panels->QueryLibraryOfPanel(panel));
        InterfacePtr<IQvStylingSelectionSuite> suite(QuerySelectionSuite());
        // A negative id means no item is selected, so nothing is applied.
        if (!suite || !library || id < 0)
            return;
        UIDList targets;
        suite->GetSelectedItems(targets);
        // Applies to the current document selection; an empty selection does nothing and shows no
        // alert.
        if (!targets.IsEmpty())
            ApplyOrAlert([&] { suite->ApplyGilden(K2Vector<LibraryAssetID>{id}, codes, library.get(), targets, name); });
    }

    static void PlaceSelectedItems(IPMUnknown* widget)
    {
        InterfacePtr<IQvGildenFlavorSwitch> flavorSwitch(QueryGildenFlavorSwitch());
        const bool16 saved = flavorSwitch ? flavorSwitch->GetBool() : bool16(kTrue);
        // The flavor switch is off while placing; saved holds its earlier value, or kTrue when no
        // switch exists.
        if (flavorSwitch)
            flavorSwitch->Set(kFalse);
        // The destructor puts the saved value back on every return path, the early returns below
        // included.
        struct Restore
        {
            IQvGildenFlavorSwitch* flavorSwitch;
            bool16 value;
            ~Restore()
            {
                if (flavorSwitch)
                    flavorSwitch->Set(value);
            }
        } restore{flavorSwitch.get(), saved};

        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        if (!engine || !panels)
            return;
        K2Vector<LibraryAssetID> ids;
        UID panel = kInvalidUID;
        panels->GetSelectedItemIDs(widget, ids, panel);
        InterfacePtr<ILibrary> library(panels->QueryLibraryOfPanel(panel));
        if (ids.empty() || !library)
            return;
        // A failed placement takes the whole placing back: say so rather than leave nothing placed unexplained.
        const ErrorCode error = panels->PlaceAndTagItems(ids, library.get(), nullptr);
        if (error != kSuccess)
            AlertFailure("0x49640PlaceItemsFailed", ErrorUtils::PMGetErrorString(error));
    }

    static void MarkLibrary(IPMUnknown* widget, bool package)
    {
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<ILibrary> library(QueryPanelLibrary(widget));
        // Read-only libraries are left alone, matching the disabled state MarkState gives them.
        if (engine && library && !library->IsReadOnly())
            engine->SetGildenFlavor(library.get(), package ? kTrue : kFalse);
    }

    static void NewPackageLibrary()
    {
        const IDFile defaultFile = FileUtils::PMStringToSysFile(Translated("IDS_QV_STYLES_DefaultGdLibNameKey"));
        InterfacePtr<ISaveFileDialog> dialog(
            static_cast<ISaveFileDialog*>(::CreateObject(ClassID(kSaveFileDialogBoss), PMIID(IID_ISAVEFILEDIALOG))));
        if (!dialog)
            return;
        // The save dialog offers one file family, with the pglb extension, under a translated
        // family name.
        dialog->AddFileFamily(Translated("IDS_QV_STYLES_GildensLibraryKey"),
                              PMString("pglb", PMString::kDontTranslateDuringCall));
        dialog->SetFileTypeID(kPackageLibraryFileTypeID);
        IDFile chosen;
        // Cancelling the dialog ends here with nothing created.
        if (!dialog->DoDialog(&defaultFile, chosen, 0, kTrue, kTrue, Translated("IDS_QV_STYLES_NewGdLibDialogTitleKey")))
            return;
        InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
        if (!cmdUtils)
            return;
        // A missing ILibraryCmdUtils returns quietly above; a failed creation shows an alert with
        // the chosen file's path.
        if (cmdUtils->CreateLibrary(chosen, nullptr) != kSuccess) {
            // Tell the user rather than leave a library that was never made unexplained.
            AlertFailure("0x49640NewLibraryFailed", FileUtils::SysFileToPMString(chosen));
            return;
        }
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<IQvPanelUIUtils> panels(UtilsBoss::QueryUtils<IQvPanelUIUtils>());
        if (!engine || !panels)
            return;
        // The library of the newest library panel is taken as the one just created and is marked
        // with the package flavor.
        InterfacePtr<IControlView> newest(panels->GetNewestLibraryPanelView());
        InterfacePtr<ILibrary> library(newest ? panels->QueryLibraryOfPanel(::GetUID(newest.get())) : nullptr);
        if (library)
            engine->SetGildenFlavor(library.get(), kTrue);
    }

    static void PerformKeyAction(IActiveContext* context, ActionID actionID, GSysPoint point, IPMUnknown* widget)
    {
        bool applied = false;
        // ApplyPressedKey reports whether a key matched a package; the error code counts only when
        // it did.
        const ErrorCode error = ErrorLeftBy([&] { applied = PackageShortcut::ApplyPressedKey(); });
        if (applied) {
            if (error != kSuccess)
                AlertApplyFailure(error);
            return;
        }
        // Hand the key back to the host's own component.
        InterfacePtr<IActionComponent> host(static_cast<IActionComponent*>(
            ::CreateObject(ClassID(kHostActionComponentBoss), PMIID(IID_IACTIONCOMPONENT))));
        if (host)
            host->DoAction(context, actionID, point, widget);
    }
};

} // namespace

CREATE_PMINTERFACE(GildenUIActionComponent, kGildenUIActionComponentImpl);
