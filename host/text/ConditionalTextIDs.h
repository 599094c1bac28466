#pragma once
#include "IDs.h"

/// IDs of conditional text. Host-only numbers lie in 0xE0-0xE7.
enum : uint32 {
    // Interfaces
    /// Conditional text of stories (IConditionalTextFacade, on the utilities boss).
    IID_ICONDITIONALTEXTFACADE = 0x20703,
    /// The conditions of a character run (IConditionAttr).
    IID_ICONDITIONATTR = 0xE0,

    // Boss classes
    /// The character attribute that names the conditions of text.
    kConditionAttrBoss = 0xE0,

    // Implementations
    kConditionAttrImpl = 0xE0,
    kConditionalTextFacadeImpl = 0xE1,
};
