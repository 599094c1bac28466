#include "LibrarySuiteASB.h"

#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "HostFactories.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "ILibrarySuite.h"
#include "IServiceRegistry.h"
#include "ISession.h"
#include "IItemLockData.h"
#include "ISelectionManager.h"
#include "ITextModel.h"
#include "ITextTarget.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PersistUtils.h"
#include "SelectionIDs.h"

#include <algorithm>

namespace {

/// The library command utilities of the session's library manager (the default provider of the
/// library-manager service), or null.
InterfacePtr<ILibraryCmdUtils> CmdUtilsOfManager()
{
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), PMIID(IID_ISERVICEREGISTRY));
    InterfacePtr<IPMUnknown> manager(
        registry ? registry->QueryDefaultServiceProvider(ServiceID(kLibraryManagerService)) : nullptr);
    return InterfacePtr<ILibraryCmdUtils>(manager.get(), PMIID(IID_ILIBRARYCMDUTILS));
}

/// Whether the library is one of the manager's open libraries.
bool IsOpen(const ILibrary* library)
{
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    const IDataBase* db = library ? ::GetDataBase(library) : nullptr;
    for (int32 i = 0; manager && db && i < manager->CountLibraries(); ++i) {
        InterfacePtr<ILibrary> open(manager->QueryNthLibrary(i));
        if (open && ::GetDataBase(open) == db)
            return true;
    }
    return false;
}

/// Whether the selected text of a selection manager refuses placed items: items placed while text is
/// selected go to the text's place, which a story locked against insertion does not give.
bool TextRefusesPlacing(const ISelectionManager* manager)
{
    InterfacePtr<ITextTarget> text(
        manager ? static_cast<ITextTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTTARGET))) : nullptr);
    if (!text || !text->HasTextSelection())
        return false;
    InterfacePtr<IItemLockData> lock(text->GetTextModel(), PMIID(IID_IITEMLOCKDATA));
    return lock && lock->GetInsertLock();
}

/// The library suite on the abstract selection: placing library items into the document of a view. The host
/// is headless: its one view shows the front document, which is the document of every view given.
class LibrarySuiteASB : public CPMUnknown<ILibrarySuite>
{
public:
    explicit LibrarySuiteASB(IPMUnknown* boss) : CPMUnknown<ILibrarySuite>(boss) {}

    bool16 CanPlaceLibraryItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library, IControlView*) const override
    {
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        if (!items || ids.empty() || !IsOpen(library) || !DocumentUtils::GetFrontDocument())
            return kFalse;
        InterfacePtr<ISelectionManager> manager(this, PMIID(IID_ISELECTIONMANAGER));
        if (TextRefusesPlacing(manager))
            return kFalse;
        return std::all_of(ids.begin(), ids.end(),
                           [&items](LibraryAssetID id) { return items->GetItemUID(id).IsValid(); });
    }

    ErrorCode DoPlaceLibraryItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library, UIDList& placed,
                                  IControlView* view) override
    {
        if (!CanPlaceLibraryItems(ids, library, view))
            return kFailure;
        InterfacePtr<ILibraryCmdUtils> utils = CmdUtilsOfManager();
        IDataBase* db = ::GetDataBase(DocumentUtils::GetFrontDocument());
        return utils ? utils->PlaceItems(ids, library, UIDRef(db, db->GetRootUID()), placed) : kFailure;
    }
};

} // namespace

void RegisterLibrarySuiteASB()
{
    HostFactories::Register<LibrarySuiteASB>(kLibrarySuiteASBImpl);
}
