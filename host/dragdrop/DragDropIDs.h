#pragma once
#include "IPMUnknown.h"

/// IDs of the host's drag and drop. Host-only numbers lie in 0x5A0-0x5AF.
enum : uint32 {
    // Interfaces
    /// What a drop target offers its flavor helpers (IDragDropTargetFlavorHelper).
    IID_IDRAGDROPTARGETFLAVORHELPER = 0x132,
    /// The page items a page-item handler carries (IPageItemScrapData).
    IID_IPAGEITEMSCRAPDATA = 0xF03,
    /// The dragged items of a library handler and the library they come from (ILibrarySource).
    IID_ILIBRARYSOURCE = 0x9807,
    /// Whether a library's items can be changed now (ILibraryState, on the library).
    IID_ILIBRARYSTATE = 0x9812,
    /// The session's cursor (ICursorMgr).
    IID_ICURSORMGR = 0x7501,
    IID_IDRAGDROPCONTROLLER = 0x5A0,
    IID_IDRAGDROPTARGET = 0x5A1,
    IID_IDRAGDROPSOURCE = 0x5A2,
    IID_IDATAEXCHANGEHANDLER = 0x5A3,
    /// The modifier keys held now (IKeyboardState, on the session).
    IID_IKEYBOARDSTATE = 0x5A4,

    // Boss classes
    kDragDropControllerBoss = 0x5A0,
    /// The data-exchange handler of dragged page items (flavor kPageItemFlavor).
    kPageItemScrapHandlerBoss = 0x5A1,
    /// The data-exchange handler of dragged library items.
    kLibraryScrapHandlerBoss = 0x5A2,
    /// The source of a drag of page items.
    kLayoutDragSourceBoss = 0x5A3,
    /// The flavor helper of library panels; plug-ins may bind their own helper here in the host's place.
    kLibraryPanelDropHelperBoss = 0x5A6,

    // Implementations
    kDragDropControllerImpl = 0x5A0,
    kPageItemScrapHandlerImpl = 0x5A1,
    kLibraryScrapHandlerImpl = 0x5A2,
    kPageItemScrapDataImpl = 0x5A3,
    kLibrarySourceImpl = 0x5A4,
    kLibraryStateImpl = 0x5A5,
    kCursorMgrImpl = 0x5A6,
    kKeyboardStateImpl = 0x5A7,
    kLayoutDragSourceImpl = 0x5A9,
    kPageItemDropTargetImpl = 0x5AA,
    kLibraryListDropTargetImpl = 0x5AB,
    kLibraryListDragSourceImpl = 0x5AC,
    /// The host's library-panel flavor helper: page items become a new item, library items are copied in.
    kLibraryPanelDropHelperImpl = 0x5AD,

    // Services
    /// Flavor helpers consulted for drops on page items (each provider carries IDragDropTargetFlavorHelper).
    kLayoutDropHelperService = 0x5A0,
    /// Data-exchange handlers of flavors beside the host's (each provider carries IDataExchangeHandler and
    /// ILibrarySource): a library drag of such a flavor is carried by the provider whose flavor it is.
    kDataExchangeHandlerService = 0x5A1,

    // Modifier keys (IKeyboardState)
    kShiftKey = 0x1,
    kCommandControlKey = 0x2,
    kOptionAltKey = 0x4,
};

/// The resource type of cursors.
constexpr uint32 kCursorRsrcType = 0x43555253; // 'CURS'
