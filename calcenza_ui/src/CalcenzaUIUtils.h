#pragma once
#include "CAlert.h"
#include "CalcenzaUIID.h"
#include "IControlView.h"
#include "IDialog.h"
#include "IDialogMgr.h"
#include "IPanelControlData.h"
#include "InterfacePtr.h"
#include "PMString.h"

/// Helpers the actions and dialogs of the plug-in share.
namespace CalcenzaUIUtils {

/// A widget of a dialog's panel, nested panels included (borrowed), or null.
inline IControlView* FindWidget(const IPMUnknown* panelBoss, WidgetID id)
{
    InterfacePtr<IPanelControlData> panel(panelBoss, PMIID(IID_IPANELCONTROLDATA));
    return panel ? panel->FindWidget(id, 9999) : nullptr;
}

/// Enables or disables a widget of a dialog's panel; nothing when it is missing.
inline void SetEnabled(const IPMUnknown* panelBoss, WidgetID id, bool enable)
{
    if (IControlView* w = FindWidget(panelBoss, id)) {
        if (enable)
            w->Enable();
        else
            w->Disable();
    }
}

/// The modal alert of a message key with the one button "OK"; the key is translated here, or by the alert.
inline void ShowAlert(const char* messageKey, bool translateHere = true)
{
    PMString message(messageKey);
    if (translateHere)
        message.Translate();
    CAlert::ModalAlert(message, PMString("OK"), kNullString, kNullString, 1, 1);
}

/// A new modal dialog of the plug-in's resources in the user-interface locale (one reference), or null.
inline IDialog* CreateModalDialog(const IPMUnknown* application, int32 resourceID)
{
    InterfacePtr<IDialogMgr> mgr(application, PMIID(IID_IDIALOGMGR));
    if (!mgr)
        return nullptr;
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(kCalcenzaUIPluginID), kViewRsrcType, resourceID);
    return mgr->CreateNewDialog(spec, IDialog::kMovableModal);
}

} // namespace CalcenzaUIUtils
