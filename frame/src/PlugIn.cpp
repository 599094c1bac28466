/*
 * Supplies the plug-in's exported object and the resource-file record that its resource access
 * reads. Static construction fills that record. The attach helper runs PlugInLibraryMain with the
 * process-attach reason, which finds the path of the module holding that function and stores it
 * through StoreResourceFile. The helper's destructor runs the detach reason, which changes
 * nothing. Register walks two linked lists, the implementation links and then the factory records,
 * and hands their entries to the session's object-model service under the given plug-in ID.
 */
#include "PlugIn.h"

#include "IObjectModel.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "ModulePath.h"

namespace {

// Defined in this order: the record and the plug-in object are constructed before the attach runs.
WBaseResourceAccess::ResourceFileInfo gResourceFileInfo;
PlugIn gPlugIn;

struct LibraryAttach
{
    // Runs while the module's statics are constructed. The matching detach in the destructor
    // reaches PlugInLibraryMain, which acts only on attach.
    LibraryAttach() { PlugInLibraryMain(kProcessAttach); }
    ~LibraryAttach() { PlugInLibraryMain(kProcessDetach); }
} gLibraryAttach;

} // namespace

bool16 PlugIn::IsCompatible(int32) { return kTrue; }
bool16 PlugIn::CanLoad() { return kTrue; }
bool16 PlugIn::IsLoadOnDemand() { return kFalse; }
bool16 PlugIn::CanUnload() { return kTrue; }
void PlugIn::Terminate() {}

PluginID PlugIn::GetPluginID() const
{
    return fPluginID;
}

void PlugIn::SetPluginID(PluginID id)
{
    fPluginID = id;
}

IDFile PlugIn::GetResourceFile() const
{
    WResourceAccess access;
    return access.GetResourceFile();
}

void PlugIn::Register(int32 pluginID)
{
    // The signed argument is converted to unsigned, so a negative int32 becomes a large ID rather
    // than being rejected.
    const PluginID plugin(static_cast<uint32>(pluginID));
    ISession* session = GetExecutionContextSession();
    if (!session)
        return;
    {
        // This pointer is released at the end of the block, and a fresh one is queried for the
        // factories; each query has its own early return.
        InterfacePtr<IObjectModel> om(session, PMIID(IID_IOBJECTMODEL));
        if (!om)
            return;
        // Links are taken in list order from the head, and those whose value is 0 are skipped.
        for (ImplementationLink* link = ImplementationLinkHead(); link; link = link->fNext)
            if (link->fValue != 0)
                om->RegisterImplementationLink(plugin, link->fID, link->fValue);
    }
    InterfacePtr<IObjectModel> om(session, PMIID(IID_IOBJECTMODEL));
    if (!om)
        return;
    // Every factory record is registered, unfiltered; the probe test expects implementations added
    // A, B, C to come back C, B, A.
    for (ImplementationFactory* f = FactoryListHead(); f; f = f->fNext)
        om->RegisterFactory(plugin, f->fImplementationID, f->fCreate, f->fDestroy, f->fSize, f->fReadWrite,
                            f->fWord1, f->fWord2);
}

// All three constructors pass the same static record, so each access object sees whatever the
// attach stored.
WResourceAccess::WResourceAccess() : WBaseResourceAccess(gResourceFileInfo) {}
WResourceAccess::WResourceAccess(const IDFile* file) : WBaseResourceAccess(gResourceFileInfo, file) {}
WResourceAccess::WResourceAccess(PluginID plugin) : WBaseResourceAccess(gResourceFileInfo, plugin) {}
WResourceAccess::~WResourceAccess() = default;

void StoreResourceFile(const IDFile* file)
{
    // With null only noFile changes, so an earlier file stays in the record; in both branches
    // reserved and cookie are reset.
    if (file) {
        gResourceFileInfo.file = *file;
        gResourceFileInfo.noFile = 0;
    } else {
        gResourceFileInfo.noFile = 1;
    }
    gResourceFileInfo.reserved = 0;
    gResourceFileInfo.cookie = nullptr;
}

int32 PlugInLibraryMain(int32 reason)
{
    if (reason == kProcessAttach) {
        // The module that holds this function is the plug-in's own file.
        const std::string path = platform::ModulePathOf(reinterpret_cast<const void*>(&PlugInLibraryMain));
        // An empty path means the module could not be located, and the record is then marked as
        // having no file.
        if (path.empty()) {
            StoreResourceFile(nullptr);
        } else {
            IDFile file;
            file.SetTString(WideString::FromUTF8(path));
            StoreResourceFile(&file);
        }
    }
    // Every reason, thread reasons and detach included, returns 1.
    return 1;
}

extern "C" IPlugIn* GetPlugIn()
{
    return &gPlugIn;
}
