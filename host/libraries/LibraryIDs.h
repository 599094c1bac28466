#pragma once
#include "IDs.h"

/// An item of an object library, unique within its library; -1 means no item, a valid ID is not negative.
typedef int32 LibraryAssetID;
constexpr LibraryAssetID kInvalidLibraryAssetID = -1;

/// IDs of the host's object libraries. Host-only numbers lie in 0xC0-0xCF.
enum : uint32 {
    // Interfaces
    /// The library command utilities (on the library manager).
    IID_ILIBRARYCMDUTILS = 0x9801,
    IID_ILIBRARY = 0x9802,
    IID_ILIBRARYMETADATA = 0x9803,
    /// The items of a library (on the library).
    IID_ILIBRARYITEMS = 0x9804,
    /// A library item's ID and the library that holds it.
    IID_ILIBRARYASSET = 0x980B,
    IID_ILIBRARYITEMNAME = 0x980D,
    IID_ILIBRARYSUITE = 0x1F7,
    IID_ILIBRARYMANAGER = 0xC0,
    IID_IPLACELIBRARYITEMSCMDDATA = 0xC1,
    /// The flavor a library or library item offers (IFlavorData).
    IID_IFLAVORDATA = 0x7508,

    // Boss classes
    /// The root of a library's database.
    kLibraryBoss = 0xC0,
    /// A library item: the top of its page items.
    kLibraryAssetBoss = 0xC1,
    kLibraryManagerBoss = 0xC2,
    kPlaceLibraryItemsCmdBoss = 0xC3,

    // Implementations
    kLibraryImpl = 0xC0,
    kLibraryItemsImpl = 0xC1,
    kLibraryMetaDataImpl = 0xC2,
    kLibraryAssetImpl = 0xC3,
    kLibraryItemNameImpl = 0xC4,
    kLibraryManagerImpl = 0xC5,
    kLibraryCmdUtilsImpl = 0xC6,
    kPlaceLibraryItemsCmdImpl = 0xC8,
    kPlaceLibraryItemsCmdDataImpl = 0xC9,
    /// Libraries and library items as script objects (IScript).
    kLibraryScriptObjectImpl = 0xCA,
    kLibraryItemScriptObjectImpl = 0xCB,
    kLibraryFlavorDataImpl = 0xCC,

    // Services
    /// The library manager is the default provider of this service.
    kLibraryManagerService = 0x9801,

    // Error codes
    /// A library file that cannot be read as a library, or a file that is not a library file.
    kLibraryFileError = 0xC0,
    /// The library is read-only.
    kLibraryReadOnlyError = 0xC1,
    /// An item ID names no item of the library.
    kLibraryAssetNotFoundError = 0xC2,
    /// Another writer (another process) has the library file open for writing: the library opens read-only.
    kLibraryInUseError = 0xC3,
    /// A library command that saves at once was called while a command or command sequence is open, whose
    /// undo step would take the saved change back.
    kLibraryInCommandError = 0xC4,
    /// The library file was replaced since the library was opened: the save refuses to overwrite it.
    kLibraryFileChangedError = 0xC5,
};

/// The extension of library files (without its dot).
constexpr const char* kLibraryFileExtension = "pglb";
