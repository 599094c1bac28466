/*
 * Answers MakeReadableForAllUsers with true without touching the file system; srcPath is read only
 * for the log.
 */
#include "MakeReadableCommand.h"

#include "ServiceLogger.h"

void CMakeReadableCommand::execute(rozozerezeda::ncomm::INCHost::IRequest* request)
{
    const std::string path = stringArgument(request, "srcPath");
    putResults(request, true);
    // The log reports kPlugroveOK because nothing was attempted.
    SERVICE_LOG_DEBUG("makeReadable Command: Param srcPath: " + logValue(path)
                      + " Result: " + statusText(kPlugroveOK));
}
