/*
 * Sorts a value into a ValueKind. KindOf first compares the value's exact dynamic type against a
 * table of the library's concrete classes, which costs one typeid and some pointer compares. Only
 * for other classes does it try the interfaces, one dynamic_cast at a time, falling back to
 * kOther.
 */
#include "rozozerezeda/data/ValueKind.h"

#include <typeinfo>

#include "rozozerezeda/data/Collections.h"
#include "rozozerezeda/data/Data.h"
#include "rozozerezeda/data/MutableString.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/data/Values.h"
#include "rozozerezeda/impl/HashMap.h"
#include "rozozerezeda/impl/Literal.h"

namespace rozozerezeda {
namespace data {

namespace {

struct Known
{
    const std::type_info* type;
    ValueKind kind;
};

// The library's final value classes, the most frequent on the wire first.
const Known kKnown[] = {
    {&typeid(UTF16String), ValueKind::kString}, {&typeid(MutableMap), ValueKind::kMap},
    {&typeid(MutableList), ValueKind::kList},   {&typeid(Int), ValueKind::kNumber},
    {&typeid(List), ValueKind::kList},          {&typeid(Map), ValueKind::kMap},
    {&typeid(impl::VCLiteral), ValueKind::kString}, {&typeid(Bool), ValueKind::kBool},
    {&typeid(Nil), ValueKind::kNull},           {&typeid(Uint), ValueKind::kNumber},
    {&typeid(Double), ValueKind::kNumber},      {&typeid(util::Date), ValueKind::kDate},
    {&typeid(Data), ValueKind::kData},          {&typeid(DataWrapper), ValueKind::kData},
    {&typeid(MutableString), ValueKind::kString},
};

// The interfaces are tried in this fixed order, so an object implementing several gets the first
// that matches; if none matches the result is kOther.
ValueKind KindByInterface(const IVCType* value)
{
    if (dynamic_cast<const IVCString*>(value))
        return ValueKind::kString;
    if (dynamic_cast<const IVCData*>(value))
        return ValueKind::kData;
    if (dynamic_cast<const IVCNumber*>(value))
        return ValueKind::kNumber;
    if (dynamic_cast<const IVCBool*>(value))
        return ValueKind::kBool;
    if (dynamic_cast<const util::IVCDate*>(value))
        return ValueKind::kDate;
    if (dynamic_cast<const IVCList*>(value))
        return ValueKind::kList;
    if (dynamic_cast<const IVCMap*>(value))
        return ValueKind::kMap;
    if (dynamic_cast<const IVCNull*>(value))
        return ValueKind::kNull;
    return ValueKind::kOther;
}

} // namespace

ValueKind KindOf(const IVCType* value)
{
    // Null has no kind and gives kOther.
    if (!value)
        return ValueKind::kOther;
    // Comparing type_info addresses is exact within the program; a class seen through another copy of
    // its type_info (another module) simply takes the general way.
    const std::type_info* type = &typeid(*value);
    // The first exact match wins; an unlisted class, including a subclass of a listed one, has a
    // type_info of its own and falls through to the interface tests.
    for (const Known& known : kKnown)
        if (known.type == type)
            return known.kind;
    return KindByInterface(value);
}

} // namespace data
} // namespace rozozerezeda
