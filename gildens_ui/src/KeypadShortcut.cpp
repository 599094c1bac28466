/*
 * Converts a keypad digit's old platform code to the host key, and a host key back to the Windows
 * code, by finding the digit's index in the three parallel tables.
 */
#include "KeypadShortcut.h"

namespace {

constexpr int kDigits = 10;
// Indexed by the keypad digit. The Mac column skips 0x5A.
constexpr int16 kMacCodes[kDigits] = {0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5B, 0x5C};
constexpr int16 kWindowsCodes[kDigits] = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69};
constexpr uint32 kHostKeys[kDigits] = {0xC0000030, 0xC0000031, 0xC0000032, 0xC0000033, 0xC0000034,
                                       0xC0000035, 0xC0000036, 0xC0000037, 0xC0000038, 0xC0000039};

} // namespace

namespace KeypadShortcut {

// For example, 0x5B is the Mac entry at index 8 and gives 0xC0000038, and 0x65 is the Windows
// entry at index 5 and gives 0xC0000035.
int32 OldCodeToHostKey(int16 code)
{
    for (int d = 0; d < kDigits; ++d)
        if (kMacCodes[d] == code)
            return static_cast<int32>(kHostKeys[d]);
    for (int d = 0; d < kDigits; ++d)
        if (kWindowsCodes[d] == code)
            return static_cast<int32>(kHostKeys[d]);
    return 0;
}

// For example, 0xC0000033 is at index 3 and gives 0x63.
int16 HostKeyToWindowsCode(int32 hostKey)
{
    for (int d = 0; d < kDigits; ++d)
        if (kHostKeys[d] == static_cast<uint32>(hostKey))
            return kWindowsCodes[d];
    return 0;
}

} // namespace KeypadShortcut
