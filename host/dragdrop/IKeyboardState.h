#pragma once
#include "DragDropIDs.h"

/// The modifier keys held now (on the session). Headless: tests and the runner press and release them.
class IKeyboardState : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IKEYBOARDSTATE);

    /// A combination of kShiftKey, kCommandControlKey and kOptionAltKey.
    virtual uint32 GetModifiers() const = 0;
    virtual void SetModifiers(uint32 modifiers) = 0;
};

/// Whether Alt (Option) is held now.
PUBLIC_DECL bool16 IsOptionAltKeyPressed();
/// Whether Shift is held now.
PUBLIC_DECL bool16 IsShiftKeyPressed();
