#pragma once
#include "IDs.h"

// IDs of the common plug-in (prefix 0x58A).
enum : uint32 {
    kTessalyPrefix = 0x58A00,

    // Plug-in
    kTessalyPluginID = 0x58A01,

    // Boss classes
    kQvXMLElementBoss = 0x58A02,
    kQvErrorStringServiceBoss = 0x58A03,
    kQvWideStringListDataBoss = 0x58A15,
    kQvApplicationScriptProviderBoss = 0x58A10,

    // Interfaces
    IID_IQVXMLELEMENT = 0x58A04,
    IID_IQVXMLSETTINGS = 0x58A05,
    IID_IQVLOGGING = 0x58A06,
    IID_IQVXMLHELPER = 0x58A0B,
    IID_IQVWIDESTRINGLISTDATA = 0x58A15,
    IID_IQVTIMERDEPTH = 0x58A18,
    IID_IQVSCRIPTUTILS = 0x58A19,
    /// Another plug-in's logging interface on the utilities boss: when present, IQvLogging hands every
    /// call to it.
    kOtherLoggingIID = 0x48F01,

    // Implementations
    kXMLElementImpl = 0x58A06,
    kXMLSettingsImpl = 0x58A07,
    kLoggingImpl = 0x58A08,
    kXMLHelperImpl = 0x58A0B,
    kApplicationScriptProviderImpl = 0x58A0F,
    kWideStringListDataImpl = 0x58A15,
    kScriptUtilsImpl = 0x58A1B,
    kErrorStringServiceImpl = 0x58A1C,

    // Error codes
    kQvSettingsFileError = 0x58A03,
    kQvSettingsLoadError = 0x58A04,

    // Resources
    kTessalyErrorStringTableRsrcID = 650,
};
