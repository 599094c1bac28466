#pragma once
#include "IPlugIn.h"
#include "WBaseResourceAccess.h"

/// The plug-in object behind GetPlugIn: one static instance per plug-in.
class PlugIn : public IPlugIn
{
public:
    PlugIn() = default;
    ~PlugIn() override = default;

    bool16 IsCompatible(int32 hostVersion) override;
    bool16 CanLoad() override;
    bool16 IsLoadOnDemand() override;
    bool16 CanUnload() override;
    void Terminate() override;
    PluginID GetPluginID() const override;
    void SetPluginID(PluginID id) override;
    IDFile GetResourceFile() const override;
    /// Hands the implementation links, then the factory records, from the heads of their lists, to the
    /// session's object-model service; does nothing without a session or without the service.
    void Register(int32 pluginID) override;

private:
    PluginID fPluginID;
};

/// Resource access of the plug-in, over its static resource-file record.
class WResourceAccess : public WBaseResourceAccess
{
public:
    WResourceAccess();
    explicit WResourceAccess(const IDFile* file);
    explicit WResourceAccess(PluginID plugin);
    ~WResourceAccess() override;
};

/// Fills the plug-in's resource-file record: with a file it becomes the resource file, with null the
/// record says there is none and keeps its old file.
void StoreResourceFile(const IDFile* file);

/// Reasons of the module's attach routine.
enum : int32 { kProcessDetach = 0, kProcessAttach = 1, kThreadAttach = 2, kThreadDetach = 3 };
/// The module's attach routine: on process attach it records the module's own file as the resource file.
/// Every reason answers true.
int32 PlugInLibraryMain(int32 reason);

/// The plug-in's one export.
extern "C" __attribute__((visibility("default"))) IPlugIn* GetPlugIn();
