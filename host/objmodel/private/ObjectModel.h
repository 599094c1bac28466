#pragma once
#include "CreateObject.h"
#include "FactoryTypes.h"
#include "PMString.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

/// One registered factory record.
struct FactoryInfo
{
    PluginID plugin;
    ImplementationID impl;
    ImplementationCreateFunc create = nullptr;
    ImplementationDestroyFunc destroy = nullptr;
    ImplementationSizeFunc size = nullptr;
    ImplementationReadWriteFunc readWrite = nullptr;
};

/// A boss class: the implementations it aggregates under interface IDs, and the class it inherits from.
struct ClassDefinition
{
    ClassID id;
    std::string name;
    ClassID parent;
    PluginID plugin;
    std::map<PMIID, ImplementationID> interfaces;
};

/// The host's registry of factories, implementation links, boss classes and services.
class PUBLIC_DECL ObjectModel
{
public:
    static ObjectModel& Instance();

    void RegisterFactory(const FactoryInfo& info);
    void RegisterLink(PluginID plugin, int32 id, intptr_t value);
    /// The factory of an implementation; false when none is registered.
    bool FindFactory(ImplementationID impl, FactoryInfo& out) const;
    /// The implementation IDs a plug-in registered, in registration order.
    std::vector<ImplementationID> RegisteredBy(PluginID plugin) const;
    /// Implementation IDs registered again for a different implementation (another plug-in or another
    /// factory) since the last Reset; the later registration replaced the earlier one.
    std::vector<ImplementationID> DuplicateRegistrations() const;
    /// The implementation links a plug-in registered (ID, value).
    std::vector<std::pair<int32, intptr_t>> LinksOf(PluginID plugin) const;

    /// Defines (or replaces) a boss class.
    void DefineClass(const ClassDefinition& def);
    /// Adds an interface to a class that may be defined elsewhere (an add-in).
    void AddInterfaceToClass(ClassID cls, PMIID iid, ImplementationID impl);
    /// Removes an interface from a class definition.
    void RemoveInterfaceFromClass(ClassID cls, PMIID iid);
    bool IsClassDefined(ClassID cls) const;
    bool FindClass(ClassID cls, ClassDefinition& out) const;
    /// The implementation a class (or a class it inherits from) binds to an interface.
    bool ResolveImplementation(ClassID cls, PMIID iid, ImplementationID& out) const;

    /// Adds a boss class to a service's providers.
    void AddServiceProvider(ServiceID service, ClassID cls);
    std::vector<ClassID> ServiceProviders(ServiceID service) const;

    /// A new object of the class, asked for the interface; null when the class or the interface is unknown.
    IPMUnknown* CreateObject(ClassID cls, PMIID iid);

    /// Forgets everything (host shutdown).
    void Reset();

    /// A count that grows whenever what a boss answers to an interface ID may change: factories
    /// registered, classes defined or changed, interfaces added to or removed from a boss, the host started
    /// or stopped.
    static uint64 InterfaceGeneration();
    static const std::atomic<uint64>& InterfaceGenerationCounter();
    /// Counts one such change.
    static void InterfacesChanged();

private:
    mutable std::recursive_mutex fMutex;
    std::map<ImplementationID, FactoryInfo> fFactories;
    std::map<PluginID, std::vector<ImplementationID>> fRegistrationOrder;
    std::vector<ImplementationID> fDuplicates;
    std::map<PluginID, std::vector<std::pair<int32, intptr_t>>> fLinks;
    std::map<ClassID, ClassDefinition> fClasses;
    std::map<ServiceID, std::vector<ClassID>> fServices;
};
