#pragma once
#include "PMTypes.h"

/// A key of the keyboard as shortcuts name it: a 32-bit key code (a character code, or a host key such as
/// a keypad digit, 0xC0000030 + digit) and a 16-bit field of flags that the host keeps with it (0 for a key
/// made from a code). The key of code 0 is no key.
class VirtualKey
{
public:
    constexpr VirtualKey() = default;
    /// The key of a code.
    constexpr explicit VirtualKey(uint32 keyCode) : fKeyCode(keyCode) {}
    constexpr VirtualKey(uint32 keyCode, uint16 flags) : fFlags(flags), fKeyCode(keyCode) {}

    constexpr uint32 GetVirtualKey() const { return fKeyCode; }
    constexpr uint16 GetFlags() const { return fFlags; }
    /// Whether this is a key at all (its code is not 0).
    constexpr bool IsValid() const { return fKeyCode != 0; }

    friend constexpr bool operator==(const VirtualKey& a, const VirtualKey& b)
    {
        return a.fKeyCode == b.fKeyCode && a.fFlags == b.fFlags;
    }
    friend constexpr bool operator!=(const VirtualKey& a, const VirtualKey& b) { return !(a == b); }

private:
    uint16 fFlags = 0;
    uint32 fKeyCode = 0;
};

/// The host key of a keypad digit (0-9).
constexpr uint32 kVirtualKeypadDigit0 = 0xC0000030;
