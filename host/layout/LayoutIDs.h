#pragma once
#include "IDs.h"

/// IDs of the host's layout: spreads, pages and articles. Host-only numbers lie in 0xD0-0xDF.
enum : uint32 {
    // Interfaces
    /// The spreads of a document (on kDocBoss).
    IID_ISPREADLIST = 0x501,
    IID_ISPREAD = 0x502,
    IID_INEWSPREADCMDDATA = 0xD0,

    // Boss classes
    kSpreadBoss = 0xD0,
    kPageBoss = 0xD1,
    kNewSpreadCmdBoss = 0xD2,

    // Implementations
    kSpreadListImpl = 0xD0,
    kSpreadImpl = 0xD1,
    kNewSpreadCmdImpl = 0xD2,
    kNewSpreadCmdDataImpl = 0xD3,
};
