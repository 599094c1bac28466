/*
 * Reapplies a package to tagged page items. A caller first fills ReapplyGildenCmdData with the
 * library and item names, the attribute codes, the asset IDs and the library, and puts the
 * document first in the item list. Do then reads those values once, walks every spread and page of
 * that document, and calls the styling utility separately for each item whose stored tag matches.
 */
#include "CmdUtils.h"
#include "Command.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IGildenPersistInfo.h"
#include "IQvStylingUtils.h"
#include "IReapplyGildenCmdData.h"
#include "ISession.h"
#include "ISpread.h"
#include "ISpreadList.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Applies a package again to every page item of a document whose tag names the same library and item,
/// each item by its own application. An application that fails is undone alone; the others stay.
class ReapplyGildenCmd : public Command
{
public:
    explicit ReapplyGildenCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<IReapplyGildenCmdData> data(this, PMIID(IID_IREAPPLYGILDENCMDDATA));
        // With no utilities, no data or an empty item list, the command returns and changes
        // nothing.
        if (!utils || !data || fItemList.IsEmpty())
            return;
        const PMString libraryName = data->GetLibraryName(), itemName = data->GetItemName();
        const K2Vector<int32> codes = data->GetAttributeCodes();
        const K2Vector<LibraryAssetID> ids = data->GetAssetIDs();
        ILibrary* library = data->GetLibrary();

        // Only the first entry is used; the document and its spread list are both queried from it.
        const UIDRef docRef = fItemList.GetRef(0);
        InterfacePtr<IDocument> document(docRef, PMIID(IID_IDOCUMENT));
        InterfacePtr<ISpreadList> spreads(docRef, PMIID(IID_ISPREADLIST));
        if (!document || !spreads)
            return;
        IDataBase* db = docRef.GetDataBase();
        // This is called before the loop, so it covers every nested application made below.
        CmdUtils::ContainNestedSequenceFailures();
        for (int32 s = 0; s < spreads->GetSpreadCount(); ++s) {
            InterfacePtr<ISpread> spread(db, spreads->GetNthSpreadUID(s), PMIID(IID_ISPREAD));
            // A missing spread ends the whole walk, and items already reapplied stay changed.
            if (!spread)
                return;
            for (int32 p = 0; p < spread->GetNumPages(); ++p) {
                UIDList items(db);
                spread->GetItemsOnPage(p, &items, kFalse, kTrue, kTrue);
                for (int32 i = 0; i < items.Length(); ++i) {
                    const UIDRef item = items.GetRef(i);
                    InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
                    // An item with no tag interface is skipped; the library name and the item name
                    // must both match.
                    if (tag && tag->GetLibraryName().IsEqual(libraryName, kFalse, kFalse) &&
                        tag->GetItemName().IsEqual(itemName, kFalse, kFalse))
                        utils->ApplyToLayoutSelection(ids, codes, library, UIDList(item), itemName,
                                                      IQvStylingUtils::kNoTag);
                }
            }
        }
    }
    PMString* CreateName() override { return new PMString("ReapplyGildensCmdNameKey", PMString::kTranslateDuringCall); }
};

CREATE_PMINTERFACE(ReapplyGildenCmd, kReapplyGildenCmdImpl);

/// The tag to match and the package to apply again.
class ReapplyGildenCmdData : public CPMUnknown<IReapplyGildenCmdData>
{
public:
    explicit ReapplyGildenCmdData(IPMUnknown* boss) : CPMUnknown<IReapplyGildenCmdData>(boss) {}

    PMString GetLibraryName() const override { return fLibraryName; }
    void SetLibraryName(const PMString& name) override { fLibraryName = name; }
    PMString GetItemName() const override { return fItemName; }
    void SetItemName(const PMString& name) override { fItemName = name; }
    K2Vector<int32> GetAttributeCodes() const override { return fCodes; }
    void SetAttributeCodes(const K2Vector<int32>& codes) override
    {
        // Passing the member itself skips the copy.
        if (&codes != &fCodes)
            fCodes = codes;
    }
    K2Vector<LibraryAssetID> GetAssetIDs() const override { return fIDs; }
    void SetAssetIDs(const K2Vector<LibraryAssetID>& ids) override
    {
        if (&ids != &fIDs)
            fIDs = ids;
    }
    ILibrary* GetLibrary() const override { return fLibrary; }
    // The pointer is stored as given, with no reference counting here, and Do passes it unchanged
    // to every application.
    void SetLibrary(ILibrary* library) override { fLibrary = library; }

private:
    PMString fLibraryName, fItemName;
    K2Vector<int32> fCodes;
    K2Vector<LibraryAssetID> fIDs;
    // Null until SetLibrary is called.
    ILibrary* fLibrary = nullptr;
};

CREATE_PMINTERFACE(ReapplyGildenCmdData, kReapplyGildenCmdDataImpl);
