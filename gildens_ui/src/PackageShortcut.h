#pragma once
#include "PMTypes.h"

/// Applying the package whose keypad shortcut the user pressed.
namespace PackageShortcut {

/// Reads the pressed key from the host; unless the front view's shortcut context assigns it to a host
/// action, applies the package of that shortcut. False when nothing was applied (the key then belongs to
/// the host), also when a host object on the way is missing.
bool ApplyPressedKey();

/// Applies to the selection the newest package (by time stamp; among equal ones the last visited) of the
/// open libraries whose shortcut is the key code with the modifiers; false when none applies.
bool ApplyPackageOfShortcut(uint32 keyCode, int16 modifiers);

} // namespace PackageShortcut
