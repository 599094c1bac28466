#pragma once
#include "IDs.h"

/// IDs of the host's commands. Host-only numbers lie in 0x50-0x5F.
enum : uint32 {
    // Interfaces
    IID_ICOMMAND = 0x50,
    IID_ICOMMANDSEQUENCE = 0x51,
    /// The host's integer command data: an IIntData (time area) under this ID on command bosses.
    IID_ICOMMANDINTDATA = 0x1002,
    IID_IBOOLDATA = 0x1003,
    IID_IUIDDATA = 0x1004,
    IID_IREALNUMBERDATA = 0x1008,
    IID_IRANGEDATA = 0xB607,

    // Boss classes
    kCommandSequenceBoss = 0x50,

    // Implementations (plug-ins bind their command bosses' data to these; the integer data is the time
    // area's kIntDataImpl)
    kCommandSequenceImpl = 0x50,
    kUIDDataImpl = 0x51,
    kBoolDataImpl = 0x52,
    /// A boolean (IBoolData) that reads true until it is set: a switch that starts on.
    kTrueBoolDataImpl = 0x53,
    kRealNumberDataImpl = 0x54,
    kRangeDataImpl = 0x55,

    // Error codes
    /// An undo or redo whose step's objects changed since the step was done or undone (see CmdUtils::Undo).
    kHistoryChangedError = 0x5E,
};
