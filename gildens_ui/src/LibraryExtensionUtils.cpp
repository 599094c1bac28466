#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "IDataBase.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionExt.h"
#include "ILibraryExtensionUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "KeypadShortcut.h"

/// Reads package shortcuts (converting the old keypad form once per item) and writes package data through
/// the package-data command.
class LibraryExtensionUtils : public CPMUnknown<ILibraryExtensionUtils>
{
public:
    explicit LibraryExtensionUtils(IPMUnknown* boss) : CPMUnknown<ILibraryExtensionUtils>(boss) {}
    ~LibraryExtensionUtils() override = default;

    int32 GetShortcutKey(const UIDRef& item, int16* modifiers) override
    {
        InterfacePtr<ILibraryExtension> data(item, PMIID(IID_ILIBRARYEXTENSION));
        if (!data)
            return 0;
        InterfacePtr<ILibraryExtensionExt> dataExt(item, PMIID(IID_ILIBRARYEXTENSIONEXT));
        if (!dataExt)
            return 0;
        const int16 oldKey = data->GetShortcut(modifiers);
        const bool16 flag = dataExt->NeedsKeyUpgrade();
        // A flag that is neither 0 nor 1 is not understood: the item is read converted and stays as it is.
        if (flag != kFalse && flag != kTrue)
            return KeypadShortcut::OldCodeToHostKey(oldKey);
        if (flag == kTrue) {
            int16 storedModifiers = 0;
            data->GetShortcut(&storedModifiers);
            const GlobalTime stamp = data->GetTimeStamp();
            const int32 hostKey = KeypadShortcut::OldCodeToHostKey(oldKey);
            // An item of a read-only library is read converted all the same, and stays as it is. A failed
            // upgrade leaves the item as it was: its key is the one stored.
            if (InReadOnlyLibrary(item))
                return hostKey;
            const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
            if (SetPackageData(item, data->GetEntries(), kTrue, hostKey, storedModifiers, &stamp) != kSuccess)
                ErrorUtils::PMSetGlobalErrorCode(before); // the read goes on; the caller's work is not failed
        }
        return dataExt->GetKey();
    }

    VirtualKey GetShortcutVirtualKey(const UIDRef& item, int16* modifiers) override
    {
        return VirtualKey(static_cast<uint32>(GetShortcutKey(item, modifiers)));
    }

    ErrorCode SetPackageData(const UIDRef& item, const K2Vector<AttributeDataEntry>& entries, bool16 withShortcut,
                             int32 hostKey, int16 modifiers, const GlobalTime* time) override
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kLibExtensionDataCmdBoss)));
        if (!cmd)
            return kFailure;
        cmd->SetItemList(UIDList(item));
        InterfacePtr<ILibraryExtension> data(cmd.get(), PMIID(IID_ILIBRARYEXTENSION));
        InterfacePtr<ILibraryExtensionExt> dataExt(cmd.get(), PMIID(IID_ILIBRARYEXTENSIONEXT));
        if (!data || !dataExt)
            return kFailure;
        data->SetEntries(entries);
        if (withShortcut) {
            GlobalTime stamp;
            if (time)
                stamp = *time;
            else
                stamp.CurrentTime();
            const int16 windowsCode = KeypadShortcut::HostKeyToWindowsCode(hostKey);
            dataExt->SetKey(hostKey);
            data->SetShortcut(windowsCode, modifiers);
            data->SetTimeStamp(stamp);
        }
        return CmdUtils::ProcessCommand(cmd);
    }

private:
    static bool InReadOnlyLibrary(const UIDRef& item)
    {
        IDataBase* db = item.GetDataBase();
        InterfacePtr<ILibrary> library(
            db ? static_cast<ILibrary*>(db->Instantiate(db->GetRootUID(), PMIID(IID_ILIBRARY))) : nullptr);
        return library && library->IsReadOnly();
    }
};

CREATE_PMINTERFACE(LibraryExtensionUtils, kLibraryExtensionUtilsImpl);
