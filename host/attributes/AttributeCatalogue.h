#pragma once
#include "IAttrValue.h"

#include <vector>

/// The host's attribute catalogue: the attribute classes that the host defines by table, each an object
/// with a typed value (IAttrValue, 0x1B06) and the text-attribute interface (IAttrReport, 0x232). Attributes
/// are kept where the host keeps every attribute: in AttributeBossLists of text runs, styles and tables.
/// Make one with CreateObject(cls, IID_IPMUNKNOWN) (or any of its interfaces): it starts with its default.
namespace AttributeCatalogue {

/// Where an attribute applies.
enum class Scope : int32 { kCharacter, kParagraph, kTable, kCell };

struct Entry
{
    uint32 cls;
    const char* name;
    AttrValueType type;
    Scope scope;
    PMReal defaultValue;
};

/// Every entry, in table order.
PUBLIC_DECL const std::vector<Entry>& Entries();
/// The entry of a class, or null when the class is not in the catalogue.
PUBLIC_DECL const Entry* Find(ClassID cls);

} // namespace AttributeCatalogue
