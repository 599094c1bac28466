#pragma once
/// The kind of a value, as the stream format and the request protocol tell values apart.
#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace data {

enum class ValueKind
{
    kOther,
    kString,
    kData,
    kNumber,
    kBool,
    kDate,
    kList,
    kMap,
    kNull,
};

/// The kind by the interface the value carries, tested in this order: data::IVCString, data::IVCData,
/// data::IVCNumber, data::IVCBool, util::IVCDate, data::IVCList, data::IVCMap, data::IVCNull; kOther for
/// anything else and for null. The library's own classes are told by their exact type, without walking
/// the class hierarchy, so that telling a value's kind costs next to nothing on the request path.
ValueKind KindOf(const IVCType* value);

} // namespace data
} // namespace rozozerezeda
