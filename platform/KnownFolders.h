#pragma once
#include <string>

namespace platform {

/// The known folders of the user and the machine, as absolute paths without a trailing "/".
/// Each can be moved by an environment variable of its own (named in the comment), so that tests
/// run in a temporary folder and never touch the real home or system folders.

/// PLATFORM_LOCAL_APPDATA, else $XDG_DATA_HOME, else ~/.local/share.
std::string LocalAppDataFolder();
/// PLATFORM_ROAMING_APPDATA, else $XDG_CONFIG_HOME, else ~/.config.
std::string RoamingAppDataFolder();
/// PLATFORM_COMMON_APPDATA, else the first folder of $XDG_CONFIG_DIRS, else /etc/xdg.
std::string CommonAppDataFolder();
/// PLATFORM_PROGRAM_FILES, else <install prefix>/lib/programs.
std::string ProgramFilesFolder();
/// PLATFORM_COMMON_FILES, else <install prefix>/lib/common-files.
std::string CommonFilesFolder();
/// $TMPDIR, else /tmp.
std::string TempFolder();
/// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder();

/// Joins two path pieces with exactly one "/" between them.
std::string JoinPath(const std::string& folder, const std::string& name);

} // namespace platform
