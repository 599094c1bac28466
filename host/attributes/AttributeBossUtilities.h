#pragma once
#include "IPMUnknown.h"

/// Helpers of attribute objects.
namespace AttributeBossUtilities {

/// Copies the value of one attribute into another. Attributes with values (IAttrValue) of the same type
/// copy across classes (a left-edge stroke into a right-edge one); other attributes copy only into an
/// attribute of their own class, every persistent field. False, with the destination unchanged, when the
/// two cannot take each other's value or one is null.
PUBLIC_DECL bool16 AttrCopyInto(const IPMUnknown* source, IPMUnknown* destination);

} // namespace AttributeBossUtilities
