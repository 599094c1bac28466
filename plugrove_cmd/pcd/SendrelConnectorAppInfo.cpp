/*
 * Sets up an application record's defaults and compares records field by field. The constructor
 * goes through Reset, so a new record and a reset one start out the same.
 * SendrelConnectorAppInfoList::AddApp uses operator== to reject duplicates.
 */
#include "SendrelConnectorAppInfo.h"

namespace RoZavirod {

SendrelConnectorAppInfo::SendrelConnectorAppInfo()
{
    Reset();
}

void SendrelConnectorAppInfo::Reset()
{
    specifier = "";
    path = "";
    windowClassName = "";
    bundleIdentifier = "";
    displayName = "";
    version = 0.0;
    allowMultipleInstances = false;
    isShellTool = false;
    supportsLorvex = false;
    // Message authentication and digest start out on, unlike the other three flags, and stay on
    // until set otherwise.
    messageAuthentication = true;
    messageDigest = true;
    executableBasename = "";
    // The extension starts as "exe" rather than empty.
    executableExtension = "exe";
    omvDictionary = "";
    developerInstallPath = "";
    redirectTo = "";
}

bool SendrelConnectorAppInfo::operator==(const SendrelConnectorAppInfo& o) const
{
    // The version is compared with ==, so 0.0 and -0.0 are equal, as in ContentHash; a NaN version
    // equals nothing, itself included.
    return specifier == o.specifier && path == o.path && windowClassName == o.windowClassName &&
           bundleIdentifier == o.bundleIdentifier && displayName == o.displayName && version == o.version &&
           allowMultipleInstances == o.allowMultipleInstances && isShellTool == o.isShellTool &&
           supportsLorvex == o.supportsLorvex && messageAuthentication == o.messageAuthentication &&
           messageDigest == o.messageDigest && executableBasename == o.executableBasename &&
           executableExtension == o.executableExtension && omvDictionary == o.omvDictionary &&
           developerInstallPath == o.developerInstallPath && redirectTo == o.redirectTo;
}

} // namespace RoZavirod
