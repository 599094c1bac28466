#pragma once
#include "PMTypes.h"

/// The two stored forms of a package's keypad shortcut: the old platform keypad codes (Mac 0x52-0x5C
/// without 0x5A, Windows 0x60-0x69) and the host key 0xC0000030 + digit.
namespace KeypadShortcut {

/// The host key of an old keypad code (Mac column first, then Windows); 0 when it is in neither.
int32 OldCodeToHostKey(int16 code);
/// The Windows keypad code of a host key; 0 when the key is no keypad digit.
int16 HostKeyToWindowsCode(int32 hostKey);

} // namespace KeypadShortcut
