#pragma once
#include "IDs.h"

/// IDs of the host's layout: spreads, pages and articles. Host-only numbers lie in 0xD0-0xDF.
enum : uint32 {
    // Interfaces
    /// The spreads of a document (on kDocBoss).
    IID_ISPREADLIST = 0x501,
    IID_ISPREAD = 0x502,
    IID_INEWSPREADCMDDATA = 0xD0,
    /// An article: named, ordered members (page items).
    IID_IARTICLE = 0x21B01,
    /// The articles of a document (on kDocBoss).
    IID_IARTICLELIST = 0x21B03,
    /// The members of an article member that has members of its own (on groups).
    IID_IARTICLEGROUPMEMBER = 0x21B04,
    IID_IARTICLECMDDATA = 0xD1,

    // Boss classes
    kSpreadBoss = 0xD0,
    kPageBoss = 0xD1,
    kNewSpreadCmdBoss = 0xD2,
    kArticleBoss = 0xD3,
    kNewArticleCmdBoss = 0xD4,
    kAddArticleMembersCmdBoss = 0xD5,
    kRemoveArticleMembersCmdBoss = 0xD6,

    // Implementations
    kSpreadListImpl = 0xD0,
    kSpreadImpl = 0xD1,
    kNewSpreadCmdImpl = 0xD2,
    kNewSpreadCmdDataImpl = 0xD3,
    kArticleListImpl = 0xD4,
    kArticleImpl = 0xD5,
    kArticleGroupMemberImpl = 0xD6,
    kArticleCmdDataImpl = 0xD7,
    kNewArticleCmdImpl = 0xD8,
    kArticleMembersCmdImpl = 0xD9,
};
