/*
 * Answers IsLink with whether checkPathKind finds a symbolic link at srcPath, then logs path and
 * status.
 */
#include "IsLinkCommand.h"

#include "ServiceLogger.h"

void CIsLinkCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    const PlugroveStatus status = checkPathKind(path, PathKind::kLink);
    // A negative status answers false, whatever its cause.
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("isLink Command: Param srcPath: " + logValue(path) + " Result: " + statusText(status));
}
