#pragma once
#include "IDs.h"

/// IDs of the host's XML structure. Host-only numbers lie in 0xE8-0xEF.
enum : uint32 {
    // Interfaces
    /// Finding and tagging the elements of page items (IXMLUtils, on the utilities boss).
    IID_IXMLUTILS = 0xBF1D,
    /// Deleting elements (IXMLElementCommands, on the utilities boss).
    IID_IXMLELEMENTCOMMANDS = 0xBF30,
    IID_IIDXMLELEMENT = 0xE8,
    /// The root of a document's structure (IXMLStructure, on kDocBoss).
    IID_IXMLSTRUCTURE = 0xE9,
    IID_IXMLCMDDATA = 0xEA,

    // Boss classes
    kXMLElementBoss = 0xE8,
    kTagItemCmdBoss = 0xE9,
    kDeleteElementCmdBoss = 0xEA,

    // Implementations
    kHostXMLElementImpl = 0xE8,
    kXMLStructureImpl = 0xE9,
    kXMLUtilsImpl = 0xEA,
    kXMLElementCommandsImpl = 0xEB,
    kXMLCmdDataImpl = 0xEC,
    kTagItemCmdImpl = 0xED,
    kDeleteElementCmdImpl = 0xEE,
};
