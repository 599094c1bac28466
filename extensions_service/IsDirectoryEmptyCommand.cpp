/*
 * Answers directoryIsEmpty from checkDirectoryEmpty on srcPath and logs the path and status.
 */
#include "IsDirectoryEmptyCommand.h"

#include "FileOperationHelpers.h"
#include "ServiceLogger.h"

void CIsDirectoryEmptyCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    const PlugroveStatus status = checkDirectoryEmpty(path);
    // Only 0 counts as empty; -1 (entries), -161 (unlistable) and -168 all answer false.
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("isDirectoryEmpty Command: Param srcPath: " + logValue(path)
                      + " Result: " + statusText(status));
}
