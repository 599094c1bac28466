#pragma once
#include "IPMUnknown.h"

#include <vector>

/// A list of text attributes: objects of attribute boss classes, at most one per class. The list holds a
/// reference of each. Text attributes are values: the text model keeps its own copies, so change text
/// attributes by applying new ones, never by changing an attribute taken from a run.
class PUBLIC_DECL AttributeBossList
{
public:
    AttributeBossList() = default;
    AttributeBossList(const AttributeBossList& other);
    AttributeBossList(AttributeBossList&& other) noexcept;
    AttributeBossList& operator=(AttributeBossList other) noexcept;
    ~AttributeBossList();

    int32 CountBosses() const { return static_cast<int32>(fBosses.size()); }
    bool16 IsEmpty() const { return fBosses.empty(); }
    /// Adds an attribute (any interface of its boss), replacing the one of the same class.
    void ApplyAttribute(const IPMUnknown* attr);
    /// Adds every attribute of another list (each replacing the one of its class).
    void ApplyAttributes(const AttributeBossList& other);
    /// Adds the attributes of another list whose classes the class list holds (each replacing the one of
    /// its class here); the class list's own attributes serve only to name classes.
    void CopyTheseAttributes(const AttributeBossList& from, const AttributeBossList& classes);
    /// Removes the attribute of a class.
    void ClearOverride(ClassID cls);
    /// Removes the attributes of the classes the other list holds.
    void ClearOverrides(const AttributeBossList& other);
    void ClearAllOverrides();

    bool16 ContainsAttribute(ClassID cls) const;
    /// The attribute of a class asked for an interface (one reference); null when absent.
    IPMUnknown* QueryByClassID(ClassID cls, PMIID iid) const;
    /// The n-th attribute asked for an interface (one reference); null when out of range.
    IPMUnknown* QueryBossN(int32 n, PMIID iid) const;
    ClassID GetClassN(int32 n) const;

    /// Same classes whose persistent fields are equal.
    bool16 IsEqual(const AttributeBossList& other) const;
    /// Bytes that are equal for equal lists: each attribute's class and persistent fields.
    std::vector<uint8> Signature() const;

private:
    struct Entry
    {
        ClassID cls;
        const IPMUnknown* boss;
    };
    std::vector<Entry> fBosses; // ordered by class
};
