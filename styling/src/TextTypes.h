#pragma once
#include "PMString.h"
#include "QvTextType.h"
#include "UIDList.h"

#include <map>

/// Placed source items by text-type name (names taken untranslated).
typedef std::map<PMString, UIDRef> SourceMap;

/// How the engine finds text types and reads item lists.
namespace TextTypes {

/// The text type of a page item or element: its own text-type interface, else, for a text frame, that of
/// its multi-column item, else "Undefined".
QvTextType GetTextType(const UIDRef& item);
/// The type's name as a map key.
PMString KeyOf(const QvTextType& type);
/// The source items that have a hierarchy and a type other than "Undefined", by type name; a later item
/// of a name replaces an earlier one.
SourceMap MapSourcesByTextType(const UIDList& sources);
/// The items with every group replaced by its leaves, in order (duplicates stay).
UIDList ExpandGroups(const UIDList& items);

} // namespace TextTypes
