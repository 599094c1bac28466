#pragma once
#include "IPMUnknown.h"
#include "LocaleSetting.h"
#include "UIIDs.h"

#include <functional>

class IDialog;
class DialogDriver;

/// Where a resource lies: the locale, the plug-in, the type ('VIEW') and the ID.
struct RsrcSpec
{
    RsrcSpec(const PMLocaleId& locale, PluginID plugin, uint32 type, int32 id)
        : fLocale(locale), fPlugin(plugin), fType(type), fID(id)
    {
    }
    PMLocaleId fLocale;
    PluginID fPlugin;
    uint32 fType;
    int32 fID;
};

/// The resource type of dialog descriptions.
constexpr uint32 kViewRsrcType = 0x56494557; // 'VIEW'

/// The application's dialog manager: makes dialogs from plug-ins' resources, and runs modal dialogs with
/// the scripts that tests and the runner queue in place of a user.
class IDialogMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDIALOGMGR);

    /// A new, closed dialog (one reference) from a plug-in's 'VIEW' resource, the one of the locale's
    /// user-interface language when there is one, else the one without a language; null when the plug-in
    /// has no such dialog or its description is malformed.
    virtual IDialog* CreateNewDialog(const RsrcSpec& spec, int32 dialogType) = 0;

    typedef std::function<void(DialogDriver&)> ModalScript;
    /// Queues what the user does in the next modal dialog that opens. A modal dialog that opens with no
    /// script queued, or that is still open when its script ends, is cancelled.
    virtual void QueueModalScript(ModalScript script) = 0;
    virtual int32 CountQueuedScripts() const = 0;
    /// Number of modal dialogs opened so far.
    virtual int32 CountModalRuns() const = 0;
    /// Runs the next queued script on an open modal dialog (host use, by IDialog::Open).
    virtual void RunModal(IDialog* dialog) = 0;
};
