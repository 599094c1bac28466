#pragma once
#include "IDs.h"

/// IDs of a story's options and of the document's style attribute lists.
enum : uint32 {
    // Interfaces
    /// The document's resolved style attributes (IStyleAttributeList, on the document boss).
    IID_ISTYLEATTRIBUTELIST = 0x246,
    /// A story's own text options: optical margins and whether it keeps options of its own (ITextStoryOptions).
    IID_ITEXTSTORYOPTIONS = 0x257,
    /// A story's option values (IStoryOptions).
    IID_ISTORYOPTIONS = 0xCD01,
    /// The data of the apply-story-options command (IStoryOptionsCmdData).
    IID_ISTORYOPTIONSCMDDATA = 0xCD15,

    // Boss classes: commands
    kSetOwnStoryOptionsCmdBoss = 0x215,
    kOpticalMarginAlignmentCmdBoss = 0x278,
    kOpticalMarginAlignmentSizeCmdBoss = 0x279,
    kApplyStoryOptionsCmdBoss = 0xCD03,
    /// The class that names optical margin alignment as switched on.
    kOpticalMarginAlignmentOnClass = 0x13804,

    // Implementations (host-only numbers 0x3D0-0x3DF)
    kStyleAttributeListImpl = 0x3D0,
    kTextStoryOptionsImpl = 0x3D1,
    kStoryOptionsImpl = 0x3D2,
    kStoryOptionsCmdDataImpl = 0x3D3,
    kApplyStoryOptionsCmdImpl = 0x3D4,
    kStoryOptionCmdImpl = 0x3D5,

    // Error codes
    /// A story option out of its range, or a command given no story.
    kStoryOptionError = 0x3D0,
};
