/*
 * Runs the host lifecycle: Start registers the host's factories and the service registry, defines
 * the session and utils boss classes, makes one instance of each, then runs the start hooks.
 * LoadPlugIn opens a shared module, checks it, reads its resource file, then adds its classes,
 * add-ins, services, string tables and translations to the object model. Stop runs the stop hooks,
 * terminates the plug-ins, releases both bosses and clears the registries, returning what the
 * hooks reported as not saved. One recursive mutex serializes these steps.
 */
#include "Host.h"

#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "HostIDs.h"
#include "HostStartHooks.h"
#include "IObjectModel.h"
#include "ISession.h"
#include "ObjectModel.h"
#include "PluginResources.h"
#include "ServiceRegistry.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <mutex>

namespace {

class Session : public CPMUnknown<ISession>
{
public:
    explicit Session(IPMUnknown* boss) : CPMUnknown<ISession>(boss) {}
    // The count is the plug-ins loaded through LoadPlugIn; the host itself is not in that list.
    int32 CountLoadedPlugIns() const override { return static_cast<int32>(Host::LoadedPlugIns().size()); }
};

class ObjectModelService : public CPMUnknown<IObjectModel>
{
public:
    explicit ObjectModelService(IPMUnknown* boss) : CPMUnknown<IObjectModel>(boss) {}

    void RegisterImplementationLink(PluginID plugin, int32 id, intptr_t value) override
    {
        ObjectModel::Instance().RegisterLink(plugin, id, value);
    }

    // Copies the registration into a FactoryInfo; the two trailing arguments are not used.
    void RegisterFactory(PluginID plugin, ImplementationID impl, ImplementationCreateFunc create,
                         ImplementationDestroyFunc destroy, ImplementationSizeFunc size,
                         ImplementationReadWriteFunc readWrite, intptr_t, intptr_t) override
    {
        FactoryInfo info;
        info.plugin = plugin;
        info.impl = impl;
        info.create = create;
        info.destroy = destroy;
        info.size = size;
        info.readWrite = readWrite;
        ObjectModel::Instance().RegisterFactory(info);
    }

    IPMUnknown* CreateObject(ClassID cls, PMIID iid) override { return ObjectModel::Instance().CreateObject(cls, iid); }
};

template <class T>
void RegisterHostFactory(ImplementationID impl)
{
    FactoryInfo info;
    info.plugin = kHostPluginID;
    info.impl = impl;
    info.create = &CreateImplementation<T>;
    info.destroy = &DestroyImplementation<T>;
    info.size = &SizeOfImplementation<T>;
    ObjectModel::Instance().RegisterFactory(info);
}

std::recursive_mutex gHostMutex;
BossObject* gSession = nullptr;
BossObject* gUtils = nullptr;

std::vector<LoadedPlugIn>& Loaded()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& loaded = *new std::vector<LoadedPlugIn>();
    return loaded;
}

std::vector<Host::StopHook>& StopHooks()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& hooks = *new std::vector<Host::StopHook>();
    return hooks;
}

/// What the stop routines of the running stop could not save.
std::vector<std::string>& NotSaved()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& lines = *new std::vector<std::string>();
    return lines;
}

} // namespace

namespace Host {

void Start()
{
    std::lock_guard<std::recursive_mutex> lock(gHostMutex);
    // A second Start while running does nothing, so hooks run once per start.
    if (gSession)
        return;
    RegisterHostFactory<Session>(ImplementationID(kSessionImpl));
    RegisterHostFactory<ObjectModelService>(ImplementationID(kObjectModelImpl));
    RegisterServiceRegistry(ObjectModel::Instance());

    ClassDefinition session;
    session.id = ClassID(kSessionBoss);
    session.name = "kSessionBoss";
    session.plugin = kHostPluginID;
    session.interfaces[PMIID(IID_ISESSION)] = ImplementationID(kSessionImpl);
    session.interfaces[PMIID(IID_IOBJECTMODEL)] = ImplementationID(kObjectModelImpl);
    session.interfaces[PMIID(IID_ISERVICEREGISTRY)] = ImplementationID(kServiceRegistryImpl);
    ObjectModel::Instance().DefineClass(session);

    ClassDefinition utils;
    utils.id = ClassID(kUtilsBoss);
    utils.name = "kUtilsBoss";
    utils.plugin = kHostPluginID;
    ObjectModel::Instance().DefineClass(utils);

    // Each boss is held by one reference from here until Stop.
    gSession = new BossObject(ClassID(kSessionBoss));
    gSession->AddRef();
    gUtils = new BossObject(ClassID(kUtilsBoss));
    gUtils->AddRef();
    ObjectModel::InterfacesChanged();
    HostStartHooks::RunAll();
}

std::vector<std::string> Stop()
{
    std::lock_guard<std::recursive_mutex> lock(gHostMutex);
    if (!gSession)
        return {};
    NotSaved().clear();
    // The hooks run on a copy, in reverse order of adding, so a hook that adds another does not
    // disturb the loop.
    const std::vector<StopHook> hooks = StopHooks();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        (*it)();
    std::vector<std::string> notSaved;
    notSaved.swap(NotSaved());
    for (LoadedPlugIn& p : Loaded())
        if (p.plugIn)
            p.plugIn->Terminate();
    BossObject* utils = gUtils;
    BossObject* session = gSession;
    // The globals are cleared before the releases, so lookups made during teardown find no
    // session.
    gUtils = nullptr;
    gSession = nullptr;
    ObjectModel::InterfacesChanged();
    utils->Release();
    session->Release();
    Loaded().clear();
    ObjectModel::Instance().Reset();
    StringTableStore::Clear();
    TranslationTable::Clear();
    return notSaved;
}

bool IsRunning()
{
    std::lock_guard<std::recursive_mutex> lock(gHostMutex);
    return gSession != nullptr;
}

BossObject* SessionBoss()
{
    return gSession;
}

BossObject* UtilsBossObject()
{
    return gUtils;
}

bool LoadPlugIn(const std::string& modulePath, std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(gHostMutex);
    if (!gSession) {
        error = "the host is not running";
        return false;
    }
    // RTLD_NOW resolves all symbols at open, so a missing symbol fails here; RTLD_LOCAL keeps the
    // module's symbols from later modules.
    void* handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : ("cannot open " + modulePath);
        return false;
    }
    auto getPlugIn = reinterpret_cast<GetPlugInFunc>(dlsym(handle, "GetPlugIn"));
    IPlugIn* plugIn = getPlugIn ? getPlugIn() : nullptr;
    if (!plugIn) {
        error = modulePath + ": no GetPlugIn";
        dlclose(handle);
        return false;
    }
    // The plug-in is asked about compatibility with version 1 and whether it can load at all.
    if (!plugIn->IsCompatible(1) || !plugIn->CanLoad()) {
        error = modulePath + ": the plug-in refuses to load";
        return false;
    }
    const IDFile resourceFile = plugIn->GetResourceFile();
    PluginResources resources;
    if (!PluginResources::Read(PluginResources::PathForModule(resourceFile.GetPath()), resources, error))
        return false;
    // A second module with an already loaded plug-in ID is refused.
    for (const LoadedPlugIn& p : Loaded())
        if (p.id == resources.id) {
            error = modulePath + ": plug-in ID already loaded by " + p.modulePath;
            return false;
        }

    plugIn->SetPluginID(resources.id);
    // Register runs before the classes are defined, with the ID from the resource file.
    plugIn->Register(static_cast<int32>(resources.id.Get()));

    ObjectModel& om = ObjectModel::Instance();
    for (const ClassDefinition& cls : resources.classes)
        om.DefineClass(cls);
    for (const auto& addin : resources.addins)
        om.AddInterfaceToClass(addin.first, addin.second.first, addin.second.second);
    for (const auto& service : resources.services)
        om.AddServiceProvider(service.first, service.second);
    for (const auto& table : resources.stringTables)
        for (const auto& s : table.second)
            StringTableStore::Add(resources.id, table.first, s.first, s.second);
    for (const auto& t : resources.translations)
        TranslationTable::Add(t.first, t.second);

    LoadedPlugIn loaded;
    loaded.name = resources.name;
    loaded.id = resources.id;
    loaded.modulePath = modulePath;
    loaded.plugIn = plugIn;
    loaded.handle = handle;
    Loaded().push_back(loaded);
    return true;
}

std::vector<std::string> LoadPlugInsIn(const std::string& folder)
{
    std::vector<std::string> modules, errors;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // Only names ending in .so and longer than that suffix count.
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
                modules.push_back(folder + "/" + name);
        }
        closedir(dir);
    } else {
        errors.push_back("cannot read the plug-in folder " + folder);
    }
    // Sorting makes the load order independent of the directory's listing order.
    std::sort(modules.begin(), modules.end());
    for (const std::string& m : modules) {
        std::string error;
        if (!LoadPlugIn(m, error))
            errors.push_back(error);
    }
    // Two implementations under one ID: objects of the first would silently be made by the second.
    for (ImplementationID impl : ObjectModel::Instance().DuplicateRegistrations()) {
        char line[96];
        std::snprintf(line, sizeof line, "implementation ID 0x%X is registered twice", impl.Get());
        errors.push_back(line);
    }
    return errors;
}

const std::vector<LoadedPlugIn>& LoadedPlugIns()
{
    return Loaded();
}

bool AddStopHook(StopHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(gHostMutex);
    StopHooks().push_back(hook);
    return true;
}

void ReportNotSaved(const std::string& what)
{
    std::lock_guard<std::recursive_mutex> lock(gHostMutex);
    NotSaved().push_back(what);
}

} // namespace Host

ISession* GetExecutionContextSession()
{
    BossObject* session = Host::SessionBoss();
    if (!session)
        return nullptr;
    ISession* s = static_cast<ISession*>(session->QueryInterface(PMIID(IID_ISESSION)));
    if (s)
        s->Release(); // borrowed: the host keeps the session alive
    return s;
}

IObjectModel* GetObjectModelInstance()
{
    BossObject* session = Host::SessionBoss();
    if (!session)
        return nullptr;
    IObjectModel* om = static_cast<IObjectModel*>(session->QueryInterface(PMIID(IID_IOBJECTMODEL)));
    if (om)
        om->Release();
    return om;
}

namespace UtilsBoss {
IPMUnknown* QueryUtils(PMIID iid)
{
    BossObject* utils = Host::UtilsBossObject();
    // Unlike the session calls above, this keeps the reference, so the caller must release it.
    return utils ? utils->QueryInterface(iid) : nullptr;
}

const std::atomic<uint64>& InterfaceGeneration()
{
    return ObjectModel::InterfaceGenerationCounter();
}
} // namespace UtilsBoss
