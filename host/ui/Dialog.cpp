/*
 * Provides the host's dialogs. A dialog manager builds a dialog and its widget panel from a
 * plug-in's dialog resources, and the dialog runs the open, validate, apply and close steps
 * through the panel's observer and controller. Opening a movable modal dialog hands it to the
 * manager's RunModal, which drives it with the next queued script; a dialog still open afterwards
 * is cancelled. A per-window focus tracker moves key focus between widgets.
 */
#include "CDialogObserver.h"
#include "DialogDriver.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IApplication.h"
#include "IControlView.h"
#include "IDialog.h"
#include "IDialogController.h"
#include "IDialogMgr.h"
#include "IDropDownListController.h"
#include "IEventHandler.h"
#include "IObserver.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ITextControlData.h"
#include "ITriStateControlData.h"
#include "IWindow.h"
#include "InterfacePtr.h"
#include "UIResources.h"
#include "WidgetUtils.h"

#include <deque>
#include <vector>

namespace {

// Translation follows the flag, and the result is always left marked untranslatable.
PMString ResourceText(const std::string& utf8, bool translate)
{
    PMString text = PMString::FromUTF8(utf8);
    text.SetTranslatable(translate);
    text.Translate();
    text.SetTranslatable(kFalse);
    return text;
}

class Window : public CPMUnknown<IWindow>
{
public:
    explicit Window(IPMUnknown* boss) : CPMUnknown<IWindow>(boss) {}
    PMString GetTitle() const override { return fTitle; }
    void SetTitle(const PMString& title) override { fTitle = title; }

private:
    PMString fTitle;
};

class WindowFocus : public CPMUnknown<IWindowFocus>
{
public:
    explicit WindowFocus(IPMUnknown* boss) : CPMUnknown<IWindowFocus>(boss) {}

    // Setting the current widget again succeeds without notifying anyone, a disabled or hidden
    // widget is refused, and null clears the focus. The current holder may veto the change. Only
    // after the switch does it hear LostKeyFocus and the new widget GotKeyFocus.
    bool16 SetKeyFocus(IControlView* widget) override
    {
        if (widget == fFocus)
            return kTrue;
        if (widget && (!widget->IsEnabled() || !widget->IsVisible()))
            return kFalse;
        InterfacePtr<IEventHandler> losing(fFocus, PMIID(IID_IEVENTHANDLER));
        if (losing && !losing->WillGiveUpKeyFocus())
            return kFalse;
        fFocus = widget;
        if (losing)
            losing->LostKeyFocus();
        InterfacePtr<IEventHandler> getting(widget, PMIID(IID_IEVENTHANDLER));
        if (getting)
            getting->GotKeyFocus();
        return kTrue;
    }
    IControlView* GetKeyFocus() const override { return fFocus; }

private:
    IControlView* fFocus = nullptr; // a widget of this window's own panel
};

// Owns one reference to its panel, handed over by Setup and released in the destructor; fOpen
// makes Open, Close and Dismiss do nothing when the dialog is already in that state.
class Dialog : public CPMUnknown<IDialog>
{
public:
    explicit Dialog(IPMUnknown* boss) : CPMUnknown<IDialog>(boss) {}
    ~Dialog() override
    {
        if (fPanel)
            fPanel->Release();
    }

    DialogType GetDialogType() const override { return fType; }

    // Without a panel nothing happens. The panel's observer attaches before the controller fills
    // the fields, the widgets' own observers attach after that, and focus goes to the initial
    // widget last. A modeless dialog returns still open, while a movable modal one runs modally
    // inside this call.
    void Open() override
    {
        if (fOpen || !fPanel)
            return;
        InterfacePtr<IDialog> keep(this, PMIID(IID_IDIALOG)); // the script may let go of the dialog
        fOpen = true;
        InterfacePtr<IObserver> observer(fPanel, PMIID(IID_IOBSERVER));
        if (observer)
            observer->AutoAttach();
        InterfacePtr<IDialogController> controller(fPanel, PMIID(IID_IDIALOGCONTROLLER));
        if (controller)
            controller->InitializeDialogFields(Context());
        // The window shows its filled widgets: their own observers attach.
        AttachWidgetObservers(kTrue);
        InterfacePtr<IWindowFocus> focus(this, PMIID(IID_IWINDOWFOCUS));
        if (focus && fInitialFocus)
            focus->SetKeyFocus(fInitialFocus);
        if (fType != kMovableModal)
            return;
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<IDialogMgr> mgr(app.get(), PMIID(IID_IDIALOGMGR));
        if (mgr)
            mgr->RunModal(this);
        // Nobody answered the dialog: it goes as if its window were closed.
        if (fOpen)
            Dismiss(kFalse);
    }

    // Undoes Open in reverse: focus is cleared first, then the widget observers and finally the
    // panel's observer are detached.
    void Close() override
    {
        if (!fOpen)
            return;
        fOpen = false;
        InterfacePtr<IWindowFocus> focus(this, PMIID(IID_IWINDOWFOCUS));
        if (focus)
            focus->SetKeyFocus(nullptr);
        AttachWidgetObservers(kFalse);
        InterfacePtr<IObserver> observer(fPanel, PMIID(IID_IOBSERVER));
        if (observer)
            observer->AutoDetach();
    }

    bool16 IsOpen() const override { return fOpen; }
    IControlView* GetDialogPanel() const override { return fPanel; }

    // Cancelling calls CancelDialog, always closes and answers true. Confirming asks the
    // controller to validate. Any widget ID other than kDefaultWidgetId gets the focus, and the
    // dialog stays open with false. Otherwise the fields are applied as if by OK and the dialog
    // closes. Without a controller, confirming closes with no checks.
    bool16 Dismiss(bool16 confirm) override
    {
        if (!fOpen)
            return kFalse;
        InterfacePtr<IDialogController> controller(fPanel, PMIID(IID_IDIALOGCONTROLLER));
        if (!confirm) {
            if (controller)
                controller->CancelDialog();
            Close();
            return kTrue;
        }
        if (controller) {
            const WidgetID wrong = controller->ValidateDialogFields(Context());
            if (wrong != kDefaultWidgetId) {
                InterfacePtr<IPanelControlData> panel(fPanel, PMIID(IID_IPANELCONTROLDATA));
                InterfacePtr<IWindowFocus> focus(this, PMIID(IID_IWINDOWFOCUS));
                if (panel && focus)
                    focus->SetKeyFocus(panel->FindWidget(wrong, 9999));
                return kFalse;
            }
            controller->ApplyDialogFields(Context(), kOKButtonWidgetID);
        }
        Close();
        return kTrue;
    }

    /// Host use: the dialog's kind, panel (taken over) and the widget that gets the focus on opening.
    void Setup(DialogType type, IControlView* panel, IControlView* initialFocus)
    {
        fType = type;
        fPanel = panel;
        fInitialFocus = initialFocus;
    }

private:
    /// The observers of the panel's widgets (the panel's own observer is attached before the fields are
    /// filled and detached last).
    void AttachWidgetObservers(bool16 attach)
    {
        InterfacePtr<IPanelControlData> panel(fPanel, PMIID(IID_IPANELCONTROLDATA));
        std::vector<InterfacePtr<IControlView>> widgets;
        // The panel's direct widgets are gathered into held references first; each then has its
        // observers attached or detached.
        for (int32 i = 0; panel && i < panel->Length(); ++i)
            widgets.emplace_back(panel->GetWidget(i), PMIID(IID_ICONTROLVIEW));
        for (auto& w : widgets)
            WidgetUtils::AttachObservers(w.get(), attach);
    }

    // Null when no session application is reachable, and the controller then gets a null context.
    static IActiveContext* Context()
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        return app ? app->GetActiveContext() : nullptr;
    }

    DialogType fType = kMovableModal;
    IControlView* fPanel = nullptr;
    IControlView* fInitialFocus = nullptr;
    bool fOpen = false;
};

class DialogMgr : public CPMUnknown<IDialogMgr>
{
public:
    explicit DialogMgr(IPMUnknown* boss) : CPMUnknown<IDialogMgr>(boss) {}

    IDialog* CreateNewDialog(const RsrcSpec& spec, int32 dialogType) override
    {
        PluginUIResources resources;
        if (spec.fType != kViewRsrcType || !UIResources::ForPlugIn(spec.fPlugin, resources))
            return nullptr;
        const DialogDescription* found = nullptr;
        // A description in the user-interface language wins over one without a language. The first
        // loop keeps the last language match, and the second takes the first language-less one
        // only if nothing was found. For ID 5 declared both without a language and in the current
        // language, the language one is used.
        for (const DialogDescription& d : resources.dialogs)
            if (d.id == spec.fID && d.hasLanguage && d.language == spec.fLocale.GetUserInterfaceId())
                found = &d;
        for (const DialogDescription& d : resources.dialogs)
            if (!found && d.id == spec.fID && !d.hasLanguage)
                found = &d;
        if (!found)
            return nullptr;

        InterfacePtr<IDialog> dialog(static_cast<IDialog*>(CreateObject(ClassID(kDialogBoss), PMIID(IID_IDIALOG))));
        InterfacePtr<IControlView> panel(
            static_cast<IControlView*>(CreateObject(found->panelClass, PMIID(IID_ICONTROLVIEW))));
        InterfacePtr<IPanelControlData> widgets(panel.get(), PMIID(IID_IPANELCONTROLDATA));
        InterfacePtr<IWindow> window(dialog.get(), PMIID(IID_IWINDOW));
        // Any missing piece yields null, and the held references release whatever was made.
        if (!dialog || !panel || !widgets || !window)
            return nullptr;
        window->SetTitle(ResourceText(found->title, true));
        panel->SetParent(dialog.get());
        IControlView* focus = nullptr;
        for (const WidgetDescription& w : found->widgets) {
            InterfacePtr<IControlView> made(UIResources::MakeWidget(w, focus));
            // One widget that cannot be made fails the whole dialog.
            if (!made)
                return nullptr;
            widgets->AddWidget(made);
        }
        // Any type other than modeless becomes movable modal.
        const IDialog::DialogType type = dialogType == IDialog::kModeless ? IDialog::kModeless : IDialog::kMovableModal;
        // The cast holds because kDialogBoss's IDialog is the Dialog implementation registered
        // below. forget passes the panel's reference to the dialog and the dialog's to the caller.
        static_cast<Dialog*>(dialog.get())->Setup(type, panel.forget(), focus);
        return dialog.forget();
    }

    void QueueModalScript(ModalScript script) override { fScripts.push_back(std::move(script)); }
    int32 CountQueuedScripts() const override { return static_cast<int32>(fScripts.size()); }
    int32 CountModalRuns() const override { return fRuns; }

    // Every call counts as a run, even without a script. Scripts are used first in, first out, one
    // per run. An empty script is used up without driving anything, so Open then cancels the
    // dialog.
    void RunModal(IDialog* dialog) override
    {
        ++fRuns;
        if (fScripts.empty() || !dialog)
            return;
        ModalScript script = std::move(fScripts.front());
        fScripts.pop_front();
        DialogDriver driver(dialog);
        if (script)
            script(driver);
    }

private:
    std::deque<ModalScript> fScripts;
    int32 fRuns = 0;
};

/// The observer of the host's plain dialog panel: OK and Cancel only.
class PlainDialogObserver : public CDialogObserver
{
public:
    using CDialogObserver::CDialogObserver;
};

// Defines kDialogBoss with its dialog, window and focus interfaces, and gives the session boss the
// dialog manager.
void RegisterDialogs()
{
    using namespace HostFactories;
    Register<Dialog>(kDialogImpl);
    Register<Window>(kWindowImpl);
    Register<WindowFocus>(kWindowFocusImpl);
    Register<DialogMgr>(kDialogMgrImpl);
    Register<PlainDialogObserver>(kPlainDialogObserverImpl);
    DefineClass(kDialogBoss, "kDialogBoss",
                {{IID_IDIALOG, kDialogImpl}, {IID_IWINDOW, kWindowImpl}, {IID_IWINDOWFOCUS, kWindowFocusImpl}});
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IDIALOGMGR),
                                                ImplementationID(kDialogMgrImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterDialogs);

} // namespace
