#pragma once
#include "SoString.h"

namespace RoZavirod {

/// One application of the application registry.
class SendrelConnectorAppInfo : public SoHeap
{
public:
    SendrelConnectorAppInfo();

    /// Every field back to its default.
    void Reset();

    /// All sixteen fields equal (the version compared as a double).
    bool operator==(const SendrelConnectorAppInfo& other) const;
    bool operator!=(const SendrelConnectorAppInfo& other) const { return !(*this == other); }

    SoString specifier;             ///< "Specifier" or "ProductCode", lower case; else from the domain
    SoString path;                  ///< "Path"; else derived
    SoString windowClassName;       ///< "WindowClassName"; else the specifier's family
    SoString bundleIdentifier;      ///< "BundleIdentifier"
    SoString displayName;           ///< "DisplayName"
    double version;                 ///< "SendrelVersion"
    bool allowMultipleInstances;    ///< "AllowMultipleInstances"
    bool isShellTool;               ///< "IsShellTool"
    bool supportsLorvex;            ///< "SupportsLorvex"
    bool messageAuthentication;     ///< "MessageAuthentication"
    bool messageDigest;             ///< "MessageDigest"
    SoString executableBasename;    ///< "ExecutableBasename"
    SoString executableExtension;   ///< "ExecutableExtensionWin"
    SoString omvDictionary;         ///< "OMVDictionary"
    SoString developerInstallPath;  ///< "DeveloperInstallPath"
    SoString redirectTo;            ///< "RedirectTo"
};

} // namespace RoZavirod
