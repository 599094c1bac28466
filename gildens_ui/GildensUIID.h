#pragma once
#include "IDs.h"

// IDs of the package panel plug-in (block 0x49640-0x49651). Implementation IDs, interface IDs, boss class
// IDs and error codes are separate spaces that reuse the same numbers.
enum : uint32 {
    kGildensUIPrefix = 0x49640,

    // Plug-in
    kGildensUIPluginID = 0x49640,

    // Boss classes
    kLibExtensionDataCmdBoss = 0x49643,

    // Interfaces
    IID_ILIBRARYEXTENSION = 0x49640,
    IID_IATTRIBUTEDATALIST = 0x49641,
    IID_IQVPANELUIUTILS = 0x49643,
    IID_ILIBRARYEXTENSIONEXT = 0x49644,
    IID_ILIBRARYEXTENSIONUTILS = 0x49645,

    // Implementations
    kGildenUIActionComponentImpl = 0x49640,
    kGildenUITreeObserverImpl = 0x49641,
    kGildenUIHierarchyAdapterImpl = 0x49642,
    kGildenUIWidgetMgrImpl = 0x49643,
    kLibraryExtensionImpl = 0x49644,
    kLibAssetitemEHImpl = 0x49645,
    kLibExtensionDataCmdImpl = 0x49646,
    kAttributeDataListImpl = 0x49647,
    kBranchCheckBoxObserverImpl = 0x49648,
    kLeafCheckBoxObserverImpl = 0x49649,
    kCustomLibDataDlgControllerImpl = 0x4964A,
    kGildenUIActionFilterImpl = 0x4964B,
    kQvPanelUIUtilsImpl = 0x4964D,
    kDDTargetFlavorHelperImpl = 0x4964E,
    kDDLibraryTargetFlavorHelperImpl = 0x4964F,
    kLibraryExtensionExtImpl = 0x49650,
    kLibraryExtensionUtilsImpl = 0x49651,
};
