#pragma once
#include "PMString.h"
#include "UIIDs.h"
#include "VirtualKey.h"

class IShortcutContext;

/// Modifier keys of a shortcut, as bits.
enum : int16 {
    kShortcutModifierShift = 0x1,
    kShortcutModifierCtrl = 0x2,
    kShortcutModifierAlt = 0x4,
};

/// Shortcuts as text (on the utilities boss): the modifiers in the order "Ctrl", "Alt", "Shift", each
/// followed by "+", then the key: "Num 0" to "Num 9" for the keypad digits, "Space", or the character of
/// any other printable key (a letter in upper case). "Ctrl+Num 5" is the keypad 5 with Ctrl.
class IShortcutUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISHORTCUTUTILS);

    /// The text of a key with its modifiers (empty for no key); translated names the modifiers and keys
    /// with the host's translations of their English names.
    virtual PMString GetShortcutString(const VirtualKey& key, int16 modifiers, bool16 translated = kTrue) const = 0;
    /// Reads a shortcut text (names of modifiers and keys in any case, English or translated). False when
    /// it names no key, with key and modifiers left as they were; usesKeypad tells a keypad key.
    virtual bool16 ParseShortcutString(const PMString& text, VirtualKey& key, int16& modifiers,
                                       bool16& usesKeypad) const = 0;
    /// The action a key with its modifiers is assigned to in a context; 0 when none (or no context). other,
    /// when not null, receives the number of further contexts that assign the key.
    virtual ActionID GetActionForShortcut(const IShortcutContext* context, const VirtualKey& key, int16 modifiers,
                                          int32* other) const = 0;
    /// Assigns a key with its modifiers to an action in the context of a name (action 0: takes the key back).
    virtual void SetShortcutForAction(const PMString& contextName, const VirtualKey& key, int16 modifiers,
                                      ActionID action) = 0;
};
