/*
 * Wraps process-level state on POSIX: stream redirection, the command line read from
 * /proc/self/cmdline, environment variables, the working directory, and the user, home, temp and
 * app-data folders. It also provides path joining and time conversions. Calls that read or change
 * process-wide state lock this object's monitor. The parsed argument list is cached on first use.
 * Text from the system reaches callers through Native, which turns std::string into library
 * strings.
 */
#include "rozozerezeda/system/Environment.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "KnownFolders.h"
#include "ModulePath.h"
#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/Collections.h"
#include "rozozerezeda/data/MutableString.h"
#include "rozozerezeda/impl/HashMap.h"
#include "rozozerezeda/thread/Monitor.h"

extern char** environ;

namespace rozozerezeda {
namespace system {

namespace {
data::IVCString* Native(const std::string& text) { return data::AutoStringNative(text.data(), text.size()); }
} // namespace

WinEnvironment* WinEnvironment::Instance()
{
    static StaticObject<WinEnvironment> instance;
    return instance.Get();
}

uint32_t WinEnvironment::ProcessId() const { return static_cast<uint32_t>(::getpid()); }

void WinEnvironment::Redirect(data::IVCString* path, data::IVCString* mode, int which)
{
    base::CheckNotNull(path);
    base::CheckNotNull(mode);
    // Indexed by which: 0 for stdin, 1 for stdout, 2 for stderr, matching the three Redirect
    // wrappers below.
    static const char* const kFormats[] = {"freopen('%@', '%@', stdin) failed", "freopen('%@', '%@', stdout) failed",
                                           "freopen('%@', '%@', stderr) failed"};
    FILE* streams[] = {stdin, stdout, stderr};
    const std::string p = data::ToUTF8(path);
    const std::string m = data::ToUTF8(mode);
    if (!std::freopen(p.c_str(), m.c_str(), streams[which]))
        RaisePosixError(errno, kFormats[which], path, mode);
}

void WinEnvironment::RedirectStdin(data::IVCString* path, data::IVCString* mode) { Redirect(path, mode, 0); }
void WinEnvironment::RedirectStdout(data::IVCString* path, data::IVCString* mode) { Redirect(path, mode, 1); }
void WinEnvironment::RedirectStderr(data::IVCString* path, data::IVCString* mode) { Redirect(path, mode, 2); }

data::IVCList* WinEnvironment::Arguments()
{
    thread::VCSynchronized sync(this);
    if (!arguments_) {
        base::PoolScope pool;
        // cmdline holds each argument followed by a NUL, so "ls\0-l\0" yields ["ls", "-l"]. An
        // empty argument shows up as two adjacent NULs and yields an empty string.
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Ref<data::MutableList> list(new data::MutableList(0));
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find('\0', start);
            if (end == std::string::npos)
                end = all.size();
            list->Add(Native(all.substr(start, end - start)));
            start = end + 1;
        }
        // Copy makes a new immutable List that is not left to the pool, so it outlives the
        // PoolScope and is cached for later calls.
        arguments_ = list->Copy();
    }
    return arguments_;
}

data::IVCString* WinEnvironment::ModulePath() { return Native(platform::ExecutablePath()); }

data::IVCString* WinEnvironment::GetVariable(data::IVCString* name, data::IVCString* defaultValue)
{
    base::CheckNotNull(name);
    // The name is converted before taking the lock. Only getenv runs under it, which keeps it
    // apart from the setenv and unsetenv calls in SetVariable.
    const std::string n = data::ToUTF8(name);
    thread::VCSynchronized sync(this);
    const char* value = std::getenv(n.c_str());
    if (!value)
        return defaultValue;
    return Native(value);
}

void WinEnvironment::SetVariable(data::IVCString* name, data::IVCString* value)
{
    base::CheckNotNull(name);
    const std::string n = data::ToUTF8(name);
    thread::VCSynchronized sync(this);
    // A null value removes the variable; otherwise it is set with overwrite on.
    if (value) {
        if (::setenv(n.c_str(), data::ToUTF8(value).c_str(), 1) != 0)
            RaisePosixError(errno, "setenv('%@', '%@') failed", name, value);
    } else if (::unsetenv(n.c_str()) != 0) {
        RaisePosixError(errno, "unsetenv('%@') failed", name);
    }
}

data::MutableMap* WinEnvironment::Variables()
{
    Ref<data::MutableMap> map(new data::MutableMap(0));
    thread::VCSynchronized sync(this);
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const std::size_t eq = text.find('=');
        // Entries without '=' or with an empty name are skipped. The value is everything after the
        // first '=', so "A=b=c" maps A to "b=c".
        if (eq == std::string::npos || eq == 0)
            continue;
        map->Put(Native(text.substr(0, eq)), Native(text.substr(eq + 1)));
    }
    return AutoRelease(map.Detach());
}

data::IVCString* WinEnvironment::CurrentDirectory()
{
    thread::VCSynchronized sync(this);
    std::vector<char> buffer(256);
    // Starts at 256 bytes and doubles while getcwd reports ERANGE; any other errno raises.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            RaiseSysError("getcwd", errno);
        buffer.resize(buffer.size() * 2);
    }
    return Native(buffer.data());
}

void WinEnvironment::SetCurrentDirectory(data::IVCString* path)
{
    base::CheckNotNull(path);
    thread::VCSynchronized sync(this);
    if (::chdir(data::ToUTF8(path).c_str()) != 0)
        RaisePosixError(errno, "chdir('%@') failed", path);
}

data::IVCString* WinEnvironment::TempPath()
{
    std::string folder = platform::TempFolder();
    // The returned path always ends in '/'.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return Native(folder);
}

data::IVCString* WinEnvironment::NullDevice() { return data::MakeLiteral("/dev/null"); }

data::IVCString* WinEnvironment::UserName()
{
    std::vector<char> buffer(1024);
    struct passwd entry;
    struct passwd* found = nullptr;
    int error;
    // Doubles the buffer on ERANGE up to 1 MiB. If no entry is found after that, it falls back to
    // USER, then LOGNAME, then the numeric effective uid.
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found)
        return Native(found->pw_name);
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(variable))
            return Native(value);
    return AutoFormat("%u", static_cast<uint32_t>(::geteuid()));
}

data::IVCString* WinEnvironment::HomeDirectory()
{
    data::IVCString* home = GetVariable(data::MakeLiteral("HOME"), nullptr);
    // Without HOME, the null device path is returned instead.
    return home ? home : NullDevice();
}

data::IVCString* WinEnvironment::GetAppDataDirectory(data::IVCString* subPath)
{
    const std::string folder = platform::RoamingAppDataFolder();
    if (folder.empty())
        base::RaiseError("GetAppDataDirectory() failed");
    data::IVCString* path = Native(folder);
    return subPath ? CombinePath(path, subPath) : path;
}

data::IVCString* WinEnvironment::GetTempDirectory(data::IVCString* subPath)
{
    data::IVCString* path = TempPath();
    return subPath ? CombinePath(path, subPath) : path;
}

// ---- Paths

data::IVCString* NormalizeSeparators(data::IVCString* path) { return base::CheckNotNull(path); }

data::IVCString* CombinePath(data::IVCString* first, data::IVCString* second)
{
    base::CheckNotNull(first);
    base::CheckNotNull(second);
    first = NormalizeSeparators(first);
    second = NormalizeSeparators(second);
    // An empty second returns first. An empty first, or a second that starts with '/', returns
    // second. Otherwise one '/' joins them: "a" or "a/" with "b" gives "a/b", and "a" with "/b"
    // gives "/b". Each result is a copy.
    if (second->Length() == 0)
        return AutoRelease(first->Copy());
    if (first->Length() == 0 || second->CharAt(0) == u'/')
        return AutoRelease(second->Copy());
    data::MutableString* joined = data::MutableCopy(first);
    if (joined->CharAt(joined->Length() - 1) != u'/') {
        const char16_t slash = u'/';
        joined->InsertChars(joined->Length(), &slash, 1);
    }
    joined->AppendString(second);
    return AutoRelease(joined->Copy());
}

data::IVCString* LastPathComponent(data::IVCString* path)
{
    base::CheckNotNull(path);
    int32_t end = path->Length();
    // One trailing slash is dropped first, except in a one-character path, so "/usr/lib/" yields
    // "lib".
    if (end > 1 && path->CharAt(end - 1) == u'/')
        --end;
    int32_t start = end;
    while (start > 0 && path->CharAt(start - 1) != u'/')
        --start;
    // For "/", start equals end with a slash before it, so the root yields an empty string. An
    // empty path also ends up empty through the normal route.
    if (start == end && end > 0 && path->CharAt(end - 1) == u'/') // the root itself
        return data::MakeLiteral("");
    std::u16string units(static_cast<std::size_t>(end - start), u'\0');
    path->GetChars(units.data(), start, end - start);
    return data::AutoString(units.data(), end - start);
}

// ---- Time

double FileTimeToSeconds(uint32_t low, uint32_t high)
{
    // Treats high:low as a 64-bit count of 100-nanosecond ticks. high * 429.4967296 equals high *
    // 2^32 / 10^7, low / 10^7 adds the rest, and a fixed offset in seconds is then subtracted.
    return high * 429.4967296 + low / 10000000.0 - 11644473600.0;
}

uint32_t SecondsToMillis(double seconds)
{
    // Truncates toward zero, so 1.9999 seconds gives 1999.
    const double ms = std::trunc(seconds * 1000.0);
    // The negated test also catches NaN. NaN and anything above INT32_MAX milliseconds give
    // 0xFFFFFFFF; negatives give 0.
    if (!(ms <= 2147483647.0))
        return 0xFFFFFFFFu;
    if (ms < 0)
        return 0;
    return static_cast<uint32_t>(ms);
}

double NowSeconds()
{
    using namespace std::chrono;
    // Seconds since the system clock's epoch, with the fractional part kept.
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

} // namespace system
} // namespace rozozerezeda
