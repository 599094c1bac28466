#pragma once
#include "IDs.h"

/// IDs of the host's scripting area.
enum : uint32 {
    // Interfaces
    IID_ISCRIPTPROVIDER = 0x310,
    IID_ISCRIPT = 0x311,
    IID_ISCRIPTREQUESTDATA = 0x312,
    IID_ISCRIPTERRORUTILS = 0x770C, // on the utilities boss
    IID_ISCRIPTUTILS = 0x7715,      // on the utilities boss
    IID_IUNITOFMEASURELIST = 0x1203, // on the session

    // Implementations
    kScriptErrorUtilsImpl = 0x310,
    kScriptUtilsHostImpl = 0x311,
    kUnitOfMeasureListImpl = 0x312,

    // Services: boss classes that carry an IScriptProvider
    kScriptProviderService = 0x310,
};

/// Error codes of scripting requests.
enum : int32 {
    /// A value has the wrong form.
    kInvalidParameterErr = 0x770D,
    /// The request holds no value for a script ID (or a list that needs an element is empty).
    kReqParamMissingErr = 0x770F,
    /// The value's type is not one the reader accepts.
    kInvalidParameterTypeErr = 0x7710,
    /// Reported by the script-error utilities for a missing required parameter.
    kMissingRequiredParameterError = 0x7711,
    /// Reported by the script-error utilities for an invalid parameter.
    kInvalidParameterError = 0x7712,
    /// No provider handles the method or property (the base provider's answer).
    kScriptNotHandledError = 0x7713,
    /// A ScriptData accessor was asked for a type the value does not hold.
    kScriptDataTypeMismatchError = 0x7714,
    /// A file value names no existing file where one is required.
    kScriptFileNotFoundError = 0x7716,
    /// The script object stands for what no longer exists (its document or library was closed).
    kScriptObjectGoneError = 0x7717,
};
