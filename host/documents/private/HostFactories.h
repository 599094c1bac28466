#pragma once
#include "FactoryTemplates.h"
#include "HostIDs.h"
#include "ObjectModel.h"

#include <initializer_list>
#include <utility>

/// Registration of the host's own implementations and boss classes (made when the host starts).
namespace HostFactories {

template <class T>
void ReadWriteHostImplementation(IPMUnknown* implementation, IPMStream* stream, ImplementationID prop)
{
    static_cast<T*>(implementation)->ReadWrite(stream, prop);
}

/// Registers T under an implementation ID.
template <class T>
void Register(uint32 impl, ImplementationReadWriteFunc readWrite = nullptr)
{
    FactoryInfo info;
    info.plugin = kHostPluginID;
    info.impl = ImplementationID(impl);
    info.create = &CreateImplementation<T>;
    info.destroy = &DestroyImplementation<T>;
    info.size = &SizeOfImplementation<T>;
    info.readWrite = readWrite;
    ObjectModel::Instance().RegisterFactory(info);
}

/// Registers a persistent T, which has ReadWrite(IPMStream*, ImplementationID).
template <class T>
void RegisterPersistent(uint32 impl)
{
    Register<T>(impl, &ReadWriteHostImplementation<T>);
}

/// Defines a host boss class with its interfaces (interface ID, implementation ID).
inline void DefineClass(uint32 cls, const char* name, std::initializer_list<std::pair<uint32, uint32>> faces,
                        uint32 parent = 0)
{
    ClassDefinition def;
    def.id = ClassID(cls);
    def.name = name;
    def.parent = ClassID(parent);
    def.plugin = kHostPluginID;
    for (const auto& f : faces)
        def.interfaces[PMIID(f.first)] = ImplementationID(f.second);
    ObjectModel::Instance().DefineClass(def);
}

} // namespace HostFactories
