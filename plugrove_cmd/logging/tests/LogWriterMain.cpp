// Writes records to PGCL.log the way the command line does, so that tests can run several writers at once.
// Usage: pgcl_log_writer <log folder> <writer name> <record count>
// Exits with 3 when the target gave up its file lock (a wait for it ran out), which ends its writing.
#include "CoreLibraryLog.h"
#include "ulmo/LogTargetDefault.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    InitCoreLibraryLog(argv[1], "PlugroveCmd");
    SetLogCallerName(argv[2]);
    const int count = std::atoi(argv[3]);
    const std::string padding(120, argv[2][0]);
    for (int i = 0; i < count; ++i) {
        const std::string message = std::string(argv[2]) + " record " + std::to_string(i) + " " + padding;
        if (IsLogLevelEnabled(2))
            LogWarn(message.c_str());
    }
    const ulmo::LogTargetDefault* target = ulmo::DefaultTarget();
    return target && !target->IsMutexUsable() ? 3 : 0;
}
