#include "ManagerLaunch.h"

// The application registry is not installed with this build: the manager application cannot be found.
std::int32_t LaunchManagerApplication(const std::string& /*locale*/)
{
    return -1;
}
