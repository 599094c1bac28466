#pragma once
#include "AttributeDataEntry.h"
#include "K2Vector.h"

/// The package dialog's fixed choices.
namespace PackageDialogDefaults {

/// The entries the dialog starts with for a library item whose package data has no entries: 117 entries,
/// whose codes with the flag 1 are, in order, the styling engine's default codes; the others are shown
/// unticked.
K2Vector<AttributeDataEntry> GetDefaultEntries();

} // namespace PackageDialogDefaults
