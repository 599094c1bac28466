#pragma once
#include "IDs.h"

/// IDs of the host's text model. Host-only numbers lie in 0x60-0x7F, and those of styles in 0x140-0x14F.
enum : uint32 {
    // Interfaces
    IID_ITEXTMODEL = 0x202,
    /// A strand's attribute runs (IAttributeStrand); the character strand under this ID.
    IID_IATTRIBUTESTRAND = 0x20A,
    /// The character-attribute strand of a story, reached directly on the text model (IAttributeStrand).
    IID_ITEXTATTRIBUTES = 0x233,
    IID_ITEXTTHREADOWNER = 0x26C,
    /// A story's threads asked of the story (ITextStoryThread).
    IID_ITEXTSTORYTHREAD = 0x271,
    /// Stories and their frames (ITextUtils, on the utilities boss).
    IID_ITEXTUTILS = 0x28A,
    IID_ITEXTATTRUTILS = 0x28D,
    IID_ITEXTMODELCMDS = 0x2FE,
    IID_ITEXTTHREADHIERARCHY = 0x2FF,
    IID_ITEXTATTRUID = 0x1B01,
    IID_IITEMLOCKDATA = 0x2C50,
    IID_ILANGUAGE = 0x2D0C,
    IID_ITEXTTHREAD = 0x60,
    /// The paragraph-attribute strand of a story (IAttributeStrand).
    IID_IPARAATTRSTRAND = 0x61,
    /// A style object (IStyleInfo).
    IID_ISTYLEINFO = 0x140,
    /// The styles of a document, on its workspace (IStyleTable).
    IID_ISTYLETABLE = 0xCA0D,

    // Boss classes
    kCharAttrStrandBoss = 0x235,
    kLanguageAttrBoss = 0x1B1D,
    kSetItemLockDataCmdBoss = 0x2C22,
    kTextStoryBoss = 0x60,
    kParaAttrStrandBoss = 0x236,
    kLanguageBoss = 0x62,
    kTextThreadBoss = 0x63,
    kReplaceTextCmdBoss = 0x64,
    kApplyTextAttrCmdBoss = 0x65,
    kRemoveTextAttrCmdBoss = 0x66,
    /// The text thread of a table cell: kTextThreadBoss plus the table's cell interface.
    kCellTextThreadBoss = 0x6F,
    /// Style objects, one class per kind (see IStyleInfo).
    kParaStyleBoss = 0x140,
    kCharStyleBoss = 0x141,
    kTableStyleBoss = 0x142,
    kCellStyleBoss = 0x143,
    kCreateStyleCmdBoss = 0x144,
    kEditStyleCmdBoss = 0x145,
    kApplyStyleCmdBoss = 0x146,

    // Implementations
    kTextStoryImpl = 0x60,
    kCharAttrStrandImpl = 0x61,
    kParaAttrStrandImpl = 0x62,
    kTextThreadOwnerImpl = 0x63,
    kTextThreadHierarchyImpl = 0x64,
    kTextModelCmdsImpl = 0x65,
    kItemLockDataImpl = 0x66,
    kLanguageImpl = 0x67,
    kTextAttrUIDImpl = 0x68,
    kTextThreadImpl = 0x69,
    kReplaceTextCmdImpl = 0x6A,
    kApplyTextAttrCmdImpl = 0x6B,
    kRemoveTextAttrCmdImpl = 0x6C,
    kTextAttrUtilsImpl = 0x6D,
    kSetItemLockDataCmdImpl = 0x6E,
    kTextStoryThreadImpl = 0x169,
    /// The text utilities live with the page items, which hold the frames (0x28A).
    kTextUtilsImpl = 0x168,
    kStyleInfoImpl = 0x140,
    kStyleTableImpl = 0x141,
    kCreateStyleCmdImpl = 0x142,
    kEditStyleCmdImpl = 0x143,
    kApplyStyleCmdImpl = 0x144,

    // Error codes
    /// The story is locked against the change.
    kItemLockedError = 0x60,
    /// A text position or range lies outside the text, or would remove a thread's terminator.
    kTextRangeError = 0x61,
    /// A style is missing, of the wrong kind for its use, or would be based on itself.
    kStyleError = 0x62,
};

/// Characters with a meaning in the text model.
enum : UTF16TextChar {
    kTextChar_CR = 0x000D,
    /// Ends the text of a table cell (its thread's terminator).
    kTextChar_EndOfCell = 0x001B,
};
