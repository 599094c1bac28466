#pragma once
// The sample session: two documents and a package library worked through the loaded plug-ins' own
// commands, actions and headless dialogs, with a report of each step.
#include <cstdio>
#include <string>
#include <vector>

namespace runner {

/// Runs the session with the plug-ins already loaded; writes its files into `folder` and the report to
/// `out` (and to session-report.txt in the folder). 0 when every step passed, 1 otherwise.
int RunSampleSession(const std::string& folder, std::FILE* out);

/// The plug-ins the session works through that the host has not loaded, by name; empty when none is missing.
std::vector<std::string> MissingPlugIns();

/// Points the host's known folders at `folder`; call before the host starts. Touches no file.
void PointKnownFoldersAt(const std::string& folder);

/// Makes `folder` ready for a session: a new Tessaly log there in place of the previous run's
/// (`folder`/Tessaly/QvLog_Pagemont.txt), and Tessaly's settings file (`folder`/Tessaly/QvSettings.xml), which
/// asks for a full log, written when none is there; whatever stands at that path is left as it is, a link
/// too. Checks first that every folder and file the session writes can be written: on false, with the reason
/// and a hint of --out in `error`, nothing of the previous run is changed. Call once the plug-ins are loaded,
/// before they log.
bool PrepareSessionFolder(const std::string& folder, std::string& error);

} // namespace runner
