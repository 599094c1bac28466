/*
 * Serves "DeleteFile": "forceDelete" is read only so that a missing or non-boolean value fails the
 * request; deletePath removes the item, and a non-negative status answers true.
 */
#include "DeleteFileCommand.h"

#include "FileOperationHelpers.h"
#include "ServiceLogger.h"

void CDeleteFileCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    (void)boolArgument(request, "forceDelete"); // required, without effect
    const PlugroveStatus status = deletePath(path);
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("DeleteFile Command: Param path: " + logValue(path) + " Result: " + statusText(status));
}
