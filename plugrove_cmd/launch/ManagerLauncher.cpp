#include "ManagerLauncher.h"

#include "FindApplication.h"

#include <Poco/Exception.h>
#include <Poco/Process.h>
#include <sys/stat.h>

namespace {

bool IsStartableFile(const std::string& path)
{
    struct stat st{};
    return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

const char* const ManagerLauncher::kManagerSpecifier = "plugrove-7.0";

// The launch prints and logs nothing on any path: a path that cannot be started is passed over silently.
std::int32_t ManagerLauncher::launch(const std::string& locale)
{
    const Poco::Process::Args args{locale};
    RoZavirod::PCDConnector connector(true, 1);
    RoZavirod::SoString found;
    const std::int32_t status = FindApplication(connector, kManagerSpecifier, found);
    if (status != 0)
        return status;
    const std::string path = found.CStr();
    if (!IsStartableFile(path))
        return status;
    try {
        Poco::ProcessHandle started = Poco::Process::launch(path, args);
        (void)started;
    } catch (const Poco::Exception&) {
        // dropped: the status stays 0
    }
    return status;
}
