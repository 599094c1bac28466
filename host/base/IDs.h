#pragma once
#include "PMTypes.h"

#include <functional>

/// A 32-bit identifier of one number space. Spaces are distinct types, so that a class ID can never be
/// passed where an interface ID is expected although both reuse the same numbers.
template <class Space>
class IDValue
{
public:
    constexpr IDValue() : fID(0) {}
    constexpr IDValue(uint32 id) : fID(id) {}
    constexpr uint32 Get() const { return fID; }
    constexpr bool IsValid() const { return fID != 0; }
    friend constexpr bool operator==(IDValue a, IDValue b) { return a.fID == b.fID; }
    friend constexpr bool operator!=(IDValue a, IDValue b) { return a.fID != b.fID; }
    friend constexpr bool operator<(IDValue a, IDValue b) { return a.fID < b.fID; }

private:
    uint32 fID;
};

struct ClassIDSpace;
struct InterfaceIDSpace;
struct ImplementationIDSpace;
struct PluginIDSpace;
struct ServiceIDSpace;

typedef IDValue<ClassIDSpace> ClassID;
typedef IDValue<InterfaceIDSpace> PMIID;
typedef IDValue<ImplementationIDSpace> ImplementationID;
typedef IDValue<PluginIDSpace> PluginID;
typedef IDValue<ServiceIDSpace> ServiceID;

constexpr ClassID kInvalidClass(0);
constexpr PMIID kInvalidInterfaceID(0);
constexpr ImplementationID kInvalidImpl(0);
constexpr PluginID kInvalidPlugin(0);

namespace std {
template <class S>
struct hash<IDValue<S>>
{
    size_t operator()(IDValue<S> v) const noexcept { return std::hash<uint32>()(v.Get()); }
};
} // namespace std
