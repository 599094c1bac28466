#include "Command.h"
#include "ErrorUtils.h"
#include "IDataBase.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionExt.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Replaces the whole package data of the item list's first item (entries, both shortcut forms, time
/// stamp) by the command's own. Undo and redo come from the host's record of the item's data. An item of a
/// read-only library is refused with kLibraryReadOnlyError and keeps its data.
class LibExtensionDataCmd : public Command
{
public:
    explicit LibExtensionDataCmd(IPMUnknown* boss) : Command(boss) {}
    ~LibExtensionDataCmd() override = default;

protected:
    void Do() override
    {
        const UIDRef item = fItemList.GetRef(0);
        IDataBase* db = item.GetDataBase();
        InterfacePtr<ILibrary> library(db ? static_cast<ILibrary*>(db->Instantiate(db->GetRootUID(), PMIID(IID_ILIBRARY)))
                                          : nullptr);
        if (library && library->IsReadOnly())
            return ErrorUtils::PMSetGlobalErrorCode(kLibraryReadOnlyError);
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
