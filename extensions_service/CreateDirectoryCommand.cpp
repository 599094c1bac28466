/*
 * Serves "CreateDirectory": createDirectoryPath makes "srcPath" and its parents; a non-negative
 * status answers true, and the number itself goes only to the debug log.
 */
#include "CreateDirectoryCommand.h"

#include "FileOperationHelpers.h"
#include "ServiceLogger.h"

void CCreateDirectoryCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    const PlugroveStatus status = createDirectoryPath(path);
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("CreateDirectory Command: Param path: " + logValue(path) + " Result: " + statusText(status));
}
