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
