/*
 * Answers IsDirectory with whether checkPathKind finds a folder at srcPath, then logs the path and
 * status.
 */
#include "IsDirectoryCommand.h"

#include "ServiceLogger.h"

void CIsDirectoryCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    const PlugroveStatus status = checkPathKind(path, PathKind::kDirectory);
    // Any negative status answers false, a missing or bad path included.
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("isDirectory Command: Param srcPath: " + logValue(path) + " Result: " + statusText(status));
}
