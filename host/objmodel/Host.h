#pragma once
#include "BossObject.h"
#include "IPlugIn.h"

#include <string>
#include <vector>

/// A plug-in module the host has loaded.
struct LoadedPlugIn
{
    std::string name;
    PluginID id;
    std::string modulePath;
    IPlugIn* plugIn = nullptr;
    void* handle = nullptr;
};

/// The running host: its session, its utilities boss and the plug-ins it has loaded.
namespace Host {

/// Starts the host: registers its own implementations and makes the session and the utilities boss.
PUBLIC_DECL void Start();
/// Releases the session and the utilities boss and forgets every registration. Loaded modules stay mapped.
/// Returns what the stop routines could not save (see ReportNotSaved), one line each; empty when all went
/// well or the host was not running.
PUBLIC_DECL std::vector<std::string> Stop();
PUBLIC_DECL bool IsRunning();

/// The session's boss and the utilities boss (borrowed; null while stopped). Tests add and remove
/// interfaces on them to stand in for other plug-ins.
PUBLIC_DECL BossObject* SessionBoss();
PUBLIC_DECL BossObject* UtilsBossObject();

/// Loads one plug-in module: opens it, asks GetPlugIn for its plug-in object, reads its resources from
/// beside its resource file, gives it its plug-in ID, asks it to register and installs its boss classes,
/// services and strings. Returns false with a reason on failure.
PUBLIC_DECL bool LoadPlugIn(const std::string& modulePath, std::string& error);
/// Loads every module ("*.so") of a folder in name order; returns the reasons of the failures.
PUBLIC_DECL std::vector<std::string> LoadPlugInsIn(const std::string& folder);
PUBLIC_DECL const std::vector<LoadedPlugIn>& LoadedPlugIns();

/// Routines of host areas above the object model that Stop calls before it releases anything, in reverse
/// order of adding (areas add them from static initialisers; start routines go to HostStartHooks).
typedef void (*StopHook)();
/// Adds a routine; returns true so that it can initialise a static.
PUBLIC_DECL bool AddStopHook(StopHook hook);
/// Called by a stop routine for a document or library it could not save ("library <file>: <reason>");
/// Stop returns these lines.
PUBLIC_DECL void ReportNotSaved(const std::string& what);

} // namespace Host
