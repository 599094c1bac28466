/*
 * Turns a pressed key into applying a library package. ApplyPressedKey reads the key from the menu
 * manager's key event data and gives way when the front view's shortcut context maps it to a host
 * action. Otherwise it hands the key code and modifiers to ApplyPackageOfShortcut. That function
 * scans every item of every open library and asks the extension utilities for each item's host
 * key, so old keypad shortcuts are converted on the way. It keeps the newest match and applies its
 * package to the styling selection.
 */
#include "PackageShortcut.h"

#include "IApplication.h"
#include "IControlView.h"
#include "IKeyEventInfo.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "IQvStylingSelectionSuite.h"
#include "IQvStylingUtils.h"
#include "ISelectionUtils.h"
#include "IShortcutContext.h"
#include "IShortcutUtils.h"
#include "ISession.h"
#include "IViewUtils.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PersistUtils.h"

namespace PackageShortcut {

bool ApplyPressedKey()
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IPMUnknown> menus(app ? app->QueryMenuManager() : nullptr);
    InterfacePtr<IKeyEventInfo> keys(menus, PMIID(IID_IKEYEVENTINFO));
    PMString text;
    VirtualKey key;
    int16 modifiers = 0;
    if (!keys || !keys->GetKeyShortcut(text, key, modifiers))
        return false;
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    InterfacePtr<IControlView> front(views ? views->QueryFrontView() : nullptr);
    InterfacePtr<IShortcutContext> context(front, PMIID(IID_ISHORTCUTCONTEXT));
    InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
    if (!context || !shortcuts)
        return false;
    int32 other = 0;
    // A non-default ActionID means the host already uses this key with these modifiers in this
    // context.
    if (shortcuts->GetActionForShortcut(context.get(), key, modifiers, &other) != ActionID())
        return false; // the host's own shortcut
    return ApplyPackageOfShortcut(key.GetVirtualKey(), modifiers);
}

bool ApplyPackageOfShortcut(uint32 keyCode, int16 modifiers)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> suite(selection ? selection->QuerySuite<IQvStylingSelectionSuite>() : nullptr);
    if (!suite)
        return false;
    UIDList targets;
    suite->GetSelectedItems(targets);
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    InterfacePtr<ILibraryExtensionUtils> extensionUtils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    if (targets.IsEmpty() || !engine || !extensionUtils || !manager)
        return false;

    LibraryAssetID bestID = kInvalidLibraryAssetID;
    uint64 bestTime = 0;
    PMString bestName;
    InterfacePtr<ILibrary> bestLibrary;
    K2Vector<int32> bestCodes;
    for (int32 l = 0; l < manager->CountLibraries(); ++l) {
        InterfacePtr<ILibrary> library(manager->QueryNthLibrary(l));
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        for (int32 i = 0; items && i < items->CountItems(); ++i) {
            const LibraryAssetID id = items->GetNthItemID(i);
            InterfacePtr<IPMUnknown> item(items->QueryItem(id));
            InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
            InterfacePtr<ILibraryExtension> data(item, PMIID(IID_ILIBRARYEXTENSION));
            if (!name || !data)
                continue;
            int16 itemModifiers = 0;
            // Reading the key can also run the upgrade command for an item still holding the old
            // keypad form, so a search may change items.
            const int32 hostKey = extensionUtils->GetShortcutKey(::GetUIDRef(item.get()), &itemModifiers);
            const uint64 stamp = data->GetTimeStamp().GetTime();
            // Ties do not skip, because the test is stamp < bestTime; with bestTime starting at 0,
            // the first match is taken whatever its stamp.
            if (static_cast<uint32>(hostKey) != keyCode || itemModifiers != modifiers || stamp < bestTime)
                continue;
            bestID = id;
            bestTime = stamp;
            bestName = name->GetName();
            bestLibrary = library;
            // An item with no entries uses the engine's default codes; otherwise only its enabled
            // codes are applied.
            bestCodes = data->GetEntries().empty() ? engine->GetDefaultAttributeCodes() : data->GetEnabledCodes();
        }
    }
    // A match whose item has an empty name, even one that replaced an earlier match, yields false.
    if (bestID < 0 || bestName.IsEmpty() || !bestLibrary)
        return false;
    suite->ApplyGilden(K2Vector<LibraryAssetID>{bestID}, bestCodes, bestLibrary.get(), targets, bestName);
    return true;
}

} // namespace PackageShortcut
