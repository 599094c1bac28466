#pragma once
#include "PMString.h"
#include "UIIDs.h"
#include "VirtualKey.h"

#include <vector>

/// The key the user pressed last (on the application's menu manager).
class IKeyEventInfo : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IKEYEVENTINFO);

    /// The pressed key: its text, key and modifiers; false when no key was pressed.
    virtual bool16 GetKeyShortcut(PMString& text, VirtualKey& key, int16& modifiers) const = 0;
    /// Host use: records a pressed key.
    virtual void SetPressedKey(const VirtualKey& key, int16 modifiers) = 0;
};

/// Pressing keys, as the headless host's keyboard does.
namespace KeyEvents {
/// Presses a shortcut key: the host records it and carries out its key action (kHostKeyActionID) in the
/// active context, through whichever component the action filters left it with.
PUBLIC_DECL void PressKey(const VirtualKey& key, int16 modifiers);
/// How often the host's own component handled the key action, and the host actions it carried out for
/// keys, since the host started or the record was cleared.
PUBLIC_DECL int32 CountHostKeyActions();
PUBLIC_DECL std::vector<ActionID> GetPerformedKeyActions();
PUBLIC_DECL void ClearRecord();
} // namespace KeyEvents
