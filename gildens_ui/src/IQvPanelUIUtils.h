#pragma once
#include "GildensUIID.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "PMMatrix.h"
#include "PMString.h"
#include "UIDRef.h"

class IControlView;
class ILibrary;
class ILibraryExtension;

/// Look-ups of the host's object-library panels and of the items selected in them, placing library
/// items as tagged page items, and the package dialog's two confirmations (on the utilities boss).
/// A panel reference is the UIDRef of a library panel widget (UIDRef::gNull: none); item IDs are
/// LibraryAssetIDs, -1 meaning none. Every pointer returned carries a reference for the caller.
class IQvPanelUIUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVPANELUIUTILS);

    /// The panel that holds the widget (the widget itself when it shows a library); with a null widget
    /// the first visible panel.
    virtual UIDRef GetLibraryPanelRef(IPMUnknown* widget) = 0;
    /// The first visible library panel.
    virtual UIDRef GetVisibleLibraryPanelRef() = 0;
    /// The last visible library panel nested two levels deep in a window. Throws the texts "Could not get
    /// Application." and "Could not get PanelManager.".
    virtual UIDRef GetLibraryPanelRefInWindow(const uint64& window) = 0;
    /// Selected rows of the panel that holds the widget; -1 when the panel or its list is missing.
    virtual int32 CountSelectedItems(IPMUnknown* widget) = 0;
    virtual int32 CountSelectedItemsInWindow(const uint64& window) = 0;
    /// The package data of the one selected item, or null.
    virtual ILibraryExtension* QuerySelectedPackageData(IPMUnknown* widget) = 0;
    virtual ILibraryExtension* QuerySelectedPackageDataInWindow(const uint64& window) = 0;
    /// The one selected item of the panel showing the library: its ID, its codes (package data's enabled
    /// codes, or the engine's defaults when it has no entries) and its name (when name is not null).
    virtual LibraryAssetID GetSelectedItemOfLibrary(ILibrary* library, K2Vector<int32>& codes, PMString* name) = 0;
    virtual LibraryAssetID GetSelectedItemOfVisibleLibrary(K2Vector<int32>& codes, PMString& name, UID& panel) = 0;
    virtual LibraryAssetID GetSelectedItemOfVisiblePanel(void* unused, K2Vector<int32>& codes, PMString& name,
                                                         UID& panel) = 0;
    virtual LibraryAssetID GetSelectedItemOfPanel(IPMUnknown* widget, K2Vector<int32>& codes, PMString& name,
                                                  UID& panel) = 0;
    /// Re-applies the one selected item to every page item tagged with it.
    virtual void ReapplySelectedItem(IPMUnknown* widget) = 0;
    virtual void ReapplySelectedItemOfVisiblePanel(void* unused) = 0;
    /// The first panel showing the library; gNull when none.
    virtual UIDRef GetLibraryPanelRefOfLibrary(ILibrary* library) = 0;
    /// The view of the panel with the highest UID, or null.
    virtual IControlView* GetNewestLibraryPanelView() = 0;
    /// The library a panel shows, or null (also for UID 0 and unknown panels).
    virtual ILibrary* QueryLibraryOfPanel(UID panel) = 0;
    virtual UID GetLibraryPanelUIDOfLibrary(ILibrary* library) = 0;
    virtual IControlView* GetLibraryPanelViewOfLibrary(ILibrary* library) = 0;
    virtual IControlView* GetVisibleLibraryPanelView() = 0;
    /// Places each item as plain page items tagged with the library and item name, in one command
    /// sequence; with a point, moves the placed items so that their centre lies on it. The first failed
    /// placement sets the global error code and ends the loop; the sequence, which then ends with the error
    /// set, is taken back whole. Returns the sequence's result (kFailure when nothing could be begun); an
    /// error stays in the global error code for the caller.
    virtual ErrorCode PlaceAndTagItems(const K2Vector<LibraryAssetID>& items, ILibrary* library,
                                       const PMPoint* point) = 0;
    /// Appends the IDs of the selected rows of the panel showing the library.
    virtual void GetSelectedItemIDsOfLibrary(ILibrary* library, K2Vector<LibraryAssetID>& items) = 0;
    /// Appends the IDs of the selected rows of the panel that holds the widget, whose UID goes to panel.
    virtual void GetSelectedItemIDs(IPMUnknown* widget, K2Vector<LibraryAssetID>& items, UID& panel) = 0;
    /// The package dialog's confirmations; true for "OK".
    virtual bool16 ConfirmAutoSelectBoth() = 0;
    virtual bool16 ConfirmAutoSelect(const PMString& label) = 0;
};
