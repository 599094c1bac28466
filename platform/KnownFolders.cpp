/*
 * Resolves each known folder from its own environment variable, then an XDG variable, then a fixed
 * fallback, stripping trailing slashes on the way. An empty variable counts as unset.
 */
#include "KnownFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string();
}

// Keeps a lone "/"; "/a//" becomes "/a".
std::string StripTrailingSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// A null xdg name skips the second lookup.
std::string FirstOf(const char* override, const char* xdg, const std::string& fallback)
{
    std::string v = Env(override);
    if (v.empty() && xdg)
        v = Env(xdg);
    return StripTrailingSlash(v.empty() ? fallback : v);
}

} // namespace

std::string HomeFolder()
{
    std::string home = Env("HOME");
    if (!home.empty())
        return StripTrailingSlash(home);
    // With no HOME, the password database entry is used, and "/" when that too is missing.
    if (const passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir)
            return StripTrailingSlash(pw->pw_dir);
    return "/";
}

// ("/a/", "/b") gives "/a/b", ("/", "b") gives "/b"; an empty piece returns the other unchanged.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (name.empty())
        return folder;
    std::string a = folder;
    while (a.size() > 1 && a.back() == '/')
        a.pop_back();
    size_t i = 0;
    while (i < name.size() && name[i] == '/')
        ++i;
    return (a == "/" ? a : a + "/") + name.substr(i);
}

std::string LocalAppDataFolder()
{
    return FirstOf("PLATFORM_LOCAL_APPDATA", "XDG_DATA_HOME", JoinPath(HomeFolder(), ".local/share"));
}

std::string RoamingAppDataFolder()
{
    return FirstOf("PLATFORM_ROAMING_APPDATA", "XDG_CONFIG_HOME", JoinPath(HomeFolder(), ".config"));
}

std::string CommonAppDataFolder()
{
    std::string v = Env("PLATFORM_COMMON_APPDATA");
    if (v.empty()) {
        std::string dirs = Env("XDG_CONFIG_DIRS");
        // Takes the first entry before ':': "a:b" gives "a", and ":b" gives empty, which falls
        // back to /etc/xdg.
        v = dirs.substr(0, dirs.find(':'));
    }
    return StripTrailingSlash(v.empty() ? std::string("/etc/xdg") : v);
}

std::string ProgramFilesFolder()
{
    return FirstOf("PLATFORM_PROGRAM_FILES", nullptr, JoinPath(PLATFORM_INSTALL_PREFIX, "lib/programs"));
}

std::string CommonFilesFolder()
{
    return FirstOf("PLATFORM_COMMON_FILES", nullptr, JoinPath(PLATFORM_INSTALL_PREFIX, "lib/common-files"));
}

std::string TempFolder()
{
    return FirstOf("TMPDIR", nullptr, "/tmp");
}

} // namespace platform
