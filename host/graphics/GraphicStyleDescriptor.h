#pragma once
#include "AttributeBossList.h"
#include "GraphicIDs.h"
#include "GraphicValue.h"

#include <utility>
#include <vector>

/// The graphic style of a page item: the graphic attributes it sets (at most one per class) and its
/// transparency attributes by key (GraphicAttributeTable::MakeKey). What it does not set reads as the
/// table's default.
class GraphicStyleDescriptor : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICSTYLEDESCRIPTOR);

    /// The item's own attribute of a class asked for an interface (one reference); null when it has none.
    virtual IPMUnknown* QueryAttribute(ClassID cls, PMIID iid) const = 0;
    /// The value of a class: the item's own, else the default; false for a class outside the table.
    virtual bool16 GetValue(ClassID cls, GraphicValue& out) const = 0;
    /// The attributes the item sets.
    virtual AttributeBossList GetAttributes() const = 0;
    /// The transparency value of a key: the item's own, else the default; false for an unknown key.
    virtual bool16 GetTransparencyValue(int32 key, GraphicValue& out) const = 0;
    /// The transparency values the item sets, by key.
    virtual std::vector<std::pair<int32, GraphicValue>> GetTransparencyValues() const = 0;

    /// Host use (commands): sets attributes, each replacing the one of its class (PreDirty).
    virtual void ApplyAttributes(const AttributeBossList& attrs) = 0;
    /// Host use (commands): forgets the attributes of classes, so that they read as defaults.
    virtual void ClearAttributes(const std::vector<ClassID>& classes) = 0;
    /// Host use (commands): sets transparency values by key (a value of a key's default type).
    virtual void SetTransparencyValues(const std::vector<std::pair<int32, GraphicValue>>& values) = 0;
    /// Host use (commands): forgets the transparency values of one effect kind in one scope.
    virtual void ClearTransparencyKind(int32 kind, int32 scope) = 0;
};
