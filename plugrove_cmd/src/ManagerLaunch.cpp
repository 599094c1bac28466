/*
 * Forwards to ManagerLauncher::launch and returns its status unchanged.
 */
#include "ManagerLaunch.h"

#include "ManagerLauncher.h"

std::int32_t LaunchManagerApplication(const std::string& locale)
{
    return ManagerLauncher::launch(locale);
}
