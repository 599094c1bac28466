#pragma once
#include "PMTypes.h"

#include <functional>

/// The identifier of a persistent object within its database; 0 is no object.
class UID
{
public:
    constexpr UID() : fID(0) {}
    constexpr UID(uint32 id) : fID(id) {}
    constexpr uint32 Get() const { return fID; }
    constexpr bool IsValid() const { return fID != 0; }
    friend constexpr bool operator==(UID a, UID b) { return a.fID == b.fID; }
    friend constexpr bool operator!=(UID a, UID b) { return a.fID != b.fID; }
    friend constexpr bool operator<(UID a, UID b) { return a.fID < b.fID; }

private:
    uint32 fID;
};

constexpr UID kInvalidUID(0);

namespace std {
template <>
struct hash<UID>
{
    size_t operator()(UID v) const noexcept { return std::hash<uint32>()(v.Get()); }
};
} // namespace std
