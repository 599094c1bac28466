#pragma once
#include "IDs.h"
#include "UIIDs.h"

// IDs of the package panel plug-in (block 0x49640-0x49651). Implementation IDs, interface IDs, boss class
// IDs and error codes are separate spaces that reuse the same numbers.
enum : uint32 {
    kGildensUIPrefix = 0x49640,

    // Plug-in
    kGildensUIPluginID = 0x49640,

    // Boss classes
    /// The component of the package actions and of the key action the action filter hands over.
    kGildenUIActionComponentBoss = 0x49640,
    /// The provider of the action filter.
    kGildenUIActionFilterBoss = 0x4964C,
    /// The package dialog's panel.
    kCustomLibDataDialogBoss = 0x49641,
    /// The attribute tree view of the package dialog.
    kGildenUITreeViewBoss = 0x49642,
    kLibExtensionDataCmdBoss = 0x49643,
    /// The tick boxes of the tree's group rows and leaf rows.
    kBranchCheckBoxBoss = 0x49644,
    kLeafCheckBoxBoss = 0x49645,
    /// The drop helper of page items for dragged packages.
    kGildensDDTargetHelperBoss = 0x49646,

    // Interfaces
    IID_ILIBRARYEXTENSION = 0x49640,
    IID_IATTRIBUTEDATALIST = 0x49641,
    IID_IQVPANELUIUTILS = 0x49643,
    IID_ILIBRARYEXTENSIONEXT = 0x49644,
    IID_ILIBRARYEXTENSIONUTILS = 0x49645,
    /// The host's own library-panel drop helper, kept beside the package helper on the same boss.
    IID_IHOSTLIBRARYDROPHELPER = 0x4968D,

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

    // Node type of the attribute tree's node identities
    kGildenUINodeType = 0x49641,

    // Resources ('VIEW')
    kCustomLibDataDialogResourceID = 700,
    kGildenUILeafRowResourceID = 1200,
    kGildenUIGroupRowResourceID = 2200,
};

// Widget IDs
/// The attribute tree of the package dialog.
constexpr WidgetID kGildenUITreeViewWidgetID(0x49641);
/// The rows of groups and of leaves (their widget types).
constexpr WidgetID kGildenUIGroupRowWidgetID(0x49644);
constexpr WidgetID kGildenUILeafRowWidgetID(0x49645);
/// The tick boxes of leaf rows and of group rows.
constexpr WidgetID kGildenUILeafCheckBoxWidgetID(0x49646);
constexpr WidgetID kGildenUIGroupCheckBoxWidgetID(0x49647);
/// The spacer shown in leaf rows in place of the expander.
constexpr WidgetID kGildenUISpacerWidgetID(0x49648);
/// The package dialog's shortcut field.
constexpr WidgetID kGildenUIShortcutWidgetID(0x49649);
