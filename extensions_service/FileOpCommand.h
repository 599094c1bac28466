#pragma once
#include "PlugroveStatus.h"

#include <rozozerezeda/ncomm/NCHost.h>

#include <string>

/// One request that the service performs. Commands keep no state and run on several worker threads
/// at once; the twelve command objects live until the process ends.
class CFileOpCommand
{
public:
    /// The request name the command serves.
    virtual const char* name() const = 0;
    /// Reads the request's arguments, does the work, and puts the answer into the request's result map.
    /// Missing or mistyped arguments raise (the request then fails); file-system failures never do.
    virtual void execute(rozozerezeda::ncomm::INCHost::IRequest* request) = 0;

protected:
    ~CFileOpCommand() = default;
};

/// The string argument's UTF-8 text, made in one piece. Missing: base::VCNullPtr; not a string:
/// base::VCBadCast. The text and one working copy of it are counted against the request memory
/// (IRequest::holdBytes), which raises io::VCBudgetExceeded beyond it.
std::string stringArgument(rozozerezeda::ncomm::INCHost::IRequest* request, const char* key);
/// The boolean argument. Missing: base::VCNullPtr; not a boolean: base::VCBadCast.
bool boolArgument(rozozerezeda::ncomm::INCHost::IRequest* request, const char* key);
/// Puts "results" → answer into the request's result map.
void putResults(rozozerezeda::ncomm::INCHost::IRequest* request, bool answer);

/// What the file, folder and link tests ask of a path.
enum class PathKind
{
    kFile,
    kDirectory,
    kLink,
};

/// 0 when the trimmed path is of the kind (a regular file; a folder; a symbolic link), else -167, -166
/// or -183; an empty or blank path -168; otherwise the status of checkPathExists (-160, -168, -173).
/// A path that vanishes during the test answers -160.
PlugroveStatus checkPathKind(const std::string& path, PathKind kind);

/// The log line's status text: the signed decimal number.
std::string statusText(PlugroveStatus status);
