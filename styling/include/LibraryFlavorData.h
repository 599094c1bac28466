#pragma once
#include "IPMUnknown.h"
#include "PMString.h"
#include "IFlavorData.h"

/// The package flavor of libraries and library items (drag and drop, clipboard).
constexpr PMFlavor kGildensFlavor = 29542;

/// The library metadata key that marks an object a package or a plain object, and its two values.
namespace GildensFlavorTexts {
const PMString& Key();
const PMString& PackageValue();
const PMString& PageItemValue();
} // namespace GildensFlavorTexts
