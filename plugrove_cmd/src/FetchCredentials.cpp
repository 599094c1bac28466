// Automatic sign-in. The sign-in library is not installed with this build, so every attempt takes the
// path of a library that cannot be loaded: logged, -606, and the command goes on without credentials.
#include "CPlugrove.h"

#include "CoreLibraryLog.h"
#include "PlugroveCoreLib.h"

std::int32_t CPlugrove::fetchCredentials()
{
    PlugroveIsProd(); // chooses the sign-in service once the library is there
    if (IsLogLevelEnabled(1))
        LogError("Failed to load ZeidLib library");
    return kSignInUnavailable;
}
