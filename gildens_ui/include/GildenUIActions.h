#pragma once
#include "GildensUIID.h"

/// The library panel's package actions (their titles and menus are resources).
enum : uint32 {
    kPackageDialogActionID = 0x49640,
    kApplyPackageActionID = 0x49641,
    kReapplyPackageActionID = 0x49642,
    kPlacePackageItemsActionID = 0x49643,
    kMarkPackageLibraryActionID = 0x49644,
    kMarkPlainLibraryActionID = 0x49645,
    kNewPackageLibraryActionID = 0x49647,
};

/// Action states: disabled, enabled, and enabled with a tick mark.
enum : int16 { kActionDisabled = 0, kActionEnabled = 1, kActionTicked = 3 };

/// The file type of package library files in the save dialog.
constexpr uint32 kPackageLibraryFileTypeID = 0xC802;
