/*
 * Serves "CopyFile": reads both path arguments, has copyPath replace whatever is at the
 * destination with a copy of the source, and answers true for any status of zero or above.
 */
#include "CopyFileCommand.h"

#include "FileOperationHelpers.h"
#include "ServiceLogger.h"

void CCopyFileCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string source = stringArgument(request, "srcPath");
    const std::string destination = stringArgument(request, "destPath");
    const PlugroveStatus status = copyPath(source, destination);
    putResults(request, status >= 0);
    SERVICE_LOG_DEBUG("CopyFile Command: Param srcPath: " + logValue(source) + " Param destPath: "
                      + logValue(destination) + " Result: " + statusText(status));
}
