/*
 * Answers IsFile with whether checkPathKind finds a regular file at srcPath, then logs path and
 * status.
 */
#include "IsFileCommand.h"

#include "ServiceLogger.h"

void CIsFileCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    const PlugroveStatus status = checkPathKind(path, PathKind::kFile);
    // A negative status answers false, whatever its cause.
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("isFile Command: Param srcPath: " + logValue(path) + " Result: " + statusText(status));
}
