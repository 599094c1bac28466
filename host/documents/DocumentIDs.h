#pragma once
#include "IDs.h"

/// IDs of the host's documents and persistence. Host-only numbers lie in 0x40-0x4E.
enum : uint32 {
    // Interfaces
    IID_IDOCUMENT = 0xE02,
    IID_ISTORYLIST = 0x238,

    // Boss classes
    kDocBoss = 0x40,
    /// A document's workspace (document-wide settings of plug-ins are add-ins here).
    kDocWorkSpaceBoss = 0x41,
    /// The session's workspace, root of the session database (session-wide persistent settings).
    kWorkspaceBoss = 0x42,

    // Implementations
    kDocumentImpl = 0x40,
    kStoryListImpl = 0x41,
};
