/*
 * Declares the numeric IDs through which the host finds the styling engine's plug-in, interfaces,
 * command bosses and implementations; each interface header binds its default IID to one of these
 * enumerators. They sit in one unnamed enum of uint32, so each converts directly wherever the host
 * expects an ID.
 */
#pragma once
#include "IDs.h"

// IDs of the styling engine QvStyling (prefix 0x496, from 0x49681 on). Implementation IDs, interface IDs
// and boss class IDs are separate spaces that reuse the same numbers.
enum : uint32 {
    // The prefix and the plug-in ID share one value; every other ID here lies above it.
    kQvStylingPrefix = 0x49680,

    // Plug-in
    kQvStylingPluginID = 0x49680,

    // Interfaces
    IID_IQVCREATECMD2PASSSTYLE = 0x49681,
    IID_IQVSTYLINGDATAEXCHANGEHANDLER = 0x49682,
    IID_IQVSTYLINGUTILS = 0x49683,
    IID_IQVSTYLINGCOREUTILS = 0x49684,
    // IQvGildenFlavorSwitch is only an IBoolData typedef, so this IID alone tells the session's
    // switch apart from other boolean data.
    IID_IQVGILDENFLAVORSWITCH = 0x49685,
    IID_IQVGILDENSTARGET = 0x49686,
    // Every pass command's boss carries the code list under this IID; PassCodes throws when it is
    // missing.
    IID_IQVSTYLINGINTDATALIST = 0x49688,
    IID_IQVSTYLINGSELECTIONSUITE = 0x49689,
    IID_IGILDENPERSISTINFO = 0x4968A,
    IID_ISETGILDENCMDDATA = 0x4968B,
    IID_IREAPPLYGILDENCMDDATA = 0x4968C,

    // Boss classes
    kQvStyling_PassElementStyleCmdBoss = 0x49683,
    kPassTableStylesCmdBoss = 0x49684,
    kClearRowOverridesCmdBoss = 0x49689,
    kClearColumnOverridesCmdBoss = 0x4968A,
    kClearTableOverridesCmdBoss = 0x4968B,
    kSetGildenPersistInfoCmdBoss = 0x4968C,
    kReapplyGildenCmdBoss = 0x4968D,
    kSplineScriptProviderBoss = 0x4968E,

    // Implementations
    kPassElementStyleCmdImpl = 0x49682,
    kPassTableStylesCmdImpl = 0x49683,
    kStyleDataExchHandlerImpl = 0x49684,
    kGildensFlavorDataImpl = 0x49685,
    kQvStylingCoreUtilsImpl = 0x49686,
    kQvStylingUtilsImpl = 0x49687,
    kTableFrameGildensTargetImpl = 0x49689,
    kTF_CreateCmd2PassStyleImpl = 0x4968A,
    kClearRowOverridesCmdImpl = 0x4968C,
    kClearColumnOverridesCmdImpl = 0x4968D,
    kClearTableOverridesCmdImpl = 0x4968E,
    kQvStylingIntDataListImpl = 0x4968F,
    kGildenISuiteTextCSBImpl = 0x49690,
    kGdLayoutSelectionSuiteCSBImpl = 0x49691,
    kGildenSelectionSuiteASBImpl = 0x49692,
    kGildenISuiteTableCSBImpl = 0x49693,
    kGildenPersistInfoImpl = 0x49694,
    kSetGildenPersistInfoCmdImpl = 0x49695,
    kSetGildenCmdDataImpl = 0x49696,
    kReapplyGildenCmdImpl = 0x49697,
    kReapplyGildenCmdDataImpl = 0x49698,
    kSplineScriptProviderImpl = 0x49699,
};
