#pragma once
#include "IDFile.h"
#include "IDs.h"

/// The object a plug-in module hands to the host through its one export, GetPlugIn.
class IPlugIn
{
public:
    /// Whether the plug-in runs with this host version.
    virtual bool16 IsCompatible(int32 hostVersion) = 0;
    /// Whether the plug-in may be loaded now.
    virtual bool16 CanLoad() = 0;
    /// Whether loading may wait until an implementation is first needed.
    virtual bool16 IsLoadOnDemand() = 0;
    /// Whether the module may be unloaded before the host quits.
    virtual bool16 CanUnload() = 0;
    /// Called when the host quits.
    virtual void Terminate() = 0;
    virtual PluginID GetPluginID() const = 0;
    virtual void SetPluginID(PluginID id) = 0;
    /// The plug-in's resource file (its module).
    virtual IDFile GetResourceFile() const = 0;
    /// Hands the plug-in's implementation links and factories to the session's object-model service.
    virtual void Register(int32 pluginID) = 0;
    virtual ~IPlugIn() = default;
};

/// Signature of the export.
typedef IPlugIn* (*GetPlugInFunc)();
