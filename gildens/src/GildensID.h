#pragma once
#include "IDs.h"

// IDs of the item-style plug-in Gildens (prefix 0x496, from 0x49600 on). Implementation IDs, interface
// IDs and boss class IDs are separate spaces that reuse the same numbers.
enum : uint32 {
    kGildensPrefix = 0x49600,

    // Plug-in
    kGildensPluginID = 0x49600,

    // Boss classes
    kPassImageItemStyleCmdBoss = 0x49602,
    kPassSplineItemStyleCmdBoss = 0x49603,
    kPassMultiColumnItemStyleCmdBoss = 0x49604,
    kPassParaStyleSequenceCmdBoss = 0x49606,
    kLibraryScriptProviderBoss = 0x4960D,
    kPageItemScriptProviderBoss = 0x4960E,

    // Implementations
    kImg_CreateCmd2PassStyleImpl = 0x49602,
    kPassSplineItemStyleCmdImpl = 0x49604,
    kPassMultiColumnItemStyleCmdImpl = 0x49605,
    kPassImageItemStyleCmdImpl = 0x49606,
    kSI_CreateCmd2PassStyleImpl = 0x49607,
    kMCI_CreateCmd2PassStyleImpl = 0x49608,
    kPassParaStyleSequenceCmdImpl = 0x4960A,
    kSplineGildensTargetImpl = 0x4960B,
    kImageGildensTargetImpl = 0x4960C,
    kLibraryScriptProviderImpl = 0x4960D,
    kPageItemScriptProviderImpl = 0x4960E,
};

// Script IDs of packages: four characters, the first in the most significant byte.
enum : uint32 {
    /// "Qpsl": a library is a package library (boolean).
    kPackageLibraryPropertyScriptID = 0x5170736C,
    /// "Qsal": a library item's attribute entries as text.
    kAttributeListPropertyScriptID = 0x5173616C,
    /// "Qsvk": the host key of a library item's keypad shortcut (int32).
    kShortcutKeyPropertyScriptID = 0x5173766B,
    /// "Qsvm": the shortcut's modifiers (int32).
    kShortcutModifiersPropertyScriptID = 0x5173766D,
    /// "Qeas": applies a library item to objects of a document.
    kApplyPackageMethodScriptID = 0x51656173,
    /// "Qpsa": the parameter of "Qeas", the objects that receive the package.
    kApplyPackageTargetsParamScriptID = 0x51707361,
};
