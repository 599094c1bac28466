#include "Command.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionExt.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Replaces the whole package data of the item list's first item (entries, both shortcut forms, time
/// stamp) by the command's own. Undo and redo come from the host's record of the item's data.
class LibExtensionDataCmd : public Command
{
public:
    explicit LibExtensionDataCmd(IPMUnknown* boss) : Command(boss) {}
    ~LibExtensionDataCmd() override = default;

protected:
    void Do() override
    {
        const UIDRef item = fItemList.GetRef(0);
        InterfacePtr<ILibraryExtension> data(this, PMIID(IID_ILIBRARYEXTENSION));
        InterfacePtr<ILibraryExtensionExt> dataExt(this, PMIID(IID_ILIBRARYEXTENSIONEXT));
        if (!data || !dataExt)
            return;
        InterfacePtr<ILibraryExtension> target(item, PMIID(IID_ILIBRARYEXTENSION));
        if (!target)
            return;
        InterfacePtr<ILibraryExtensionExt> targetExt(item, PMIID(IID_ILIBRARYEXTENSIONEXT));
        if (!targetExt)
            return;
        target->CopyFrom(data);
        targetExt->CopyFrom(dataExt);
    }
    void DoNotify() override {}
    PMString* CreateName() override
    {
        return new PMString("Set Library Extension Data", PMString::kDontTranslateDuringCall);
    }
};

CREATE_PMINTERFACE(LibExtensionDataCmd, kLibExtensionDataCmdImpl);
