/*
 * Serves "Exist": checkPathExists stats the prepared path, following links, and any non-negative
 * status answers true.
 */
#include "ExistCommand.h"

#include "FileOperationHelpers.h"
#include "ServiceLogger.h"

void CExistCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    const PlugroveStatus status = checkPathExists(path);
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("exist Command: Param srcPath: " + logValue(path) + " Result: " + statusText(status));
}
