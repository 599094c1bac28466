/*
 * Answers the addExecPermission request with true without touching the file, and logs the srcPath
 * argument and an OK status at debug level.
 */
#include "AddPermissionCommand.h"

#include "ServiceLogger.h"

void CAddPermissionCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    putResults(request, true);
    SERVICE_LOG_DEBUG("addpermission Command: Param srcPath: " + logValue(path)
                      + " Result: " + statusText(kPlugroveOK));
}
