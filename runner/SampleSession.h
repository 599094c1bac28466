#pragma once
// The sample session: two documents and a package library worked through the loaded plug-ins' own
// commands, actions and headless dialogs, with a report of each step.
#include <cstdio>
#include <string>

namespace runner {

/// Runs the session with the plug-ins already loaded; writes its files into `folder` and the report to
/// `out` (and to session-report.txt in the folder). 0 when every step passed, 1 otherwise.
int RunSampleSession(const std::string& folder, std::FILE* out);

/// Points the host's known folders at `folder` and asks Tessaly for a full log there; call before the
/// host starts. The log is `folder`/Tessaly/QvLog_Pagemont.txt.
bool PrepareSessionFolder(const std::string& folder, std::string& error);

} // namespace runner
