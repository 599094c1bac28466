#pragma once
#include "IDs.h"

/// IDs of a story's strands as run sequences and of its text data. Host-only numbers lie in 0x160-0x16F.
enum : uint32 {
    // Interfaces
    /// A strand's runs by position (IStrand), asked of the text model with the strand's class.
    IID_ISTRAND = 0x208,
    /// The story's text read chunk by chunk (ITextDataStrand).
    IID_ITEXTDATASTRAND = 0x209,
    /// Where the story boss keeps the IStrand of its paragraph and its character strand.
    IID_IPARASTRANDRUNS = 0x160,
    IID_ICHARSTRANDRUNS = 0x161,

    // Boss classes
    /// The strand class of the story's text data.
    kTextDataStrandBoss = 0x234,

    // Implementations
    kParaStrandRunsImpl = 0x165,
    kCharStrandRunsImpl = 0x166,
    kTextDataStrandImpl = 0x167,
};
