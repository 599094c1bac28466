/*
 * Implements the undoable tag command and its data. A caller sets both names on SetGildenCmdData,
 * puts the item in the command's item list and processes the command; Do then copies both names
 * onto that item's IGildenPersistInfo.
 */
#include "Command.h"
#include "IGildenPersistInfo.h"
#include "ISetGildenCmdData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Writes the package tag of the first item of its item list; an item that cannot be tagged is left alone.
class SetGildenPersistInfoCmd : public Command
{
public:
    explicit SetGildenPersistInfoCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ISetGildenCmdData> data(this, PMIID(IID_ISETGILDENCMDDATA));
        // Without the data or an item nothing is written; only item 0 is tagged, and later items
        // in the list are ignored.
        if (!data || fItemList.IsEmpty())
            return;
        InterfacePtr<IGildenPersistInfo> tag(static_cast<IGildenPersistInfo*>(
            fItemList.GetRef(0).Instantiate(PMIID(IID_IGILDENPERSISTINFO))));
        if (!tag)
            return;
        tag->SetLibraryName(data->GetLibraryName());
        tag->SetItemName(data->GetItemName());
    }
    // The name key is translated at the moment the name is made.
    PMString* CreateName() override { return new PMString("SetGildensCmdNameKey", PMString::kTranslateDuringCall); }
};

CREATE_PMINTERFACE(SetGildenPersistInfoCmd, kSetGildenPersistInfoCmdImpl);

/// The names the tag command writes.
class SetGildenCmdData : public CPMUnknown<ISetGildenCmdData>
{
public:
    explicit SetGildenCmdData(IPMUnknown* boss) : CPMUnknown<ISetGildenCmdData>(boss) {}

    PMString GetLibraryName() const override { return fLibraryName; }
    void SetLibraryName(const PMString& name) override { fLibraryName = name; }
    PMString GetItemName() const override { return fItemName; }
    void SetItemName(const PMString& name) override { fItemName = name; }

private:
    // Both names are held until Do reads them; each set replaces the stored value.
    PMString fLibraryName;
    PMString fItemName;
};

CREATE_PMINTERFACE(SetGildenCmdData, kSetGildenCmdDataImpl);
