#pragma once
#include "AttributeBossList.h"
#include "AttributeClassIDs.h"
#include "TestValueAttr.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

/// The text attribute classes of the styling tests: each an ITestValueAttr with IAttrReport (its strand and
/// whether clearing keeps it come from the class's entry in TestAttrs::Classes()).
namespace TestAttrs {

struct ClassInfo
{
    uint32 cls;
    const char* name;
    bool paragraph;
    bool kept;
};

/// Character attributes: size, color, note (kept when cleared); CJK: the host catalogue's classes 0x42AD ("tcy"),
/// 0x427D ("ruby", the joining class) and 0x422D ("kenten"). Paragraph attributes: align, indent, and
/// para-note (kept when cleared).
enum : uint32 {
    kSize = 0x7E341,
    kColor = 0x7E342,
    kNote = 0x7E343,
    kAlign = 0x7E344,
    kIndent = 0x7E345,
    kParaNote = 0x7E346,
    kTcy = kCJKSetting42ADAttrBoss,
    kRuby = kCJKSetting427DAttrBoss,
    kKenten = kCJKSetting422DAttrBoss,
};

const std::vector<ClassInfo>& Classes();
/// Registers the implementations and defines the classes (after Host::Start).
void Define();
/// A list of attributes: {class, value} pairs.
AttributeBossList Make(std::initializer_list<std::pair<uint32, int32>> values);
/// A list as "name=value,..." in class order; "" for an empty list.
std::string Show(const AttributeBossList& list);

} // namespace TestAttrs
