/*
 * Implements the test helpers declared with the fixture: whole-file reading and writing, a
 * fork-based runner with a timeout, and an environment that points the three known folders at a
 * temporary root. The environment creates the folders and sets one variable per folder before
 * starting the host and loading the plug-in. Settings go into the local folder, and the log is
 * read back from there line by line.
 */
#include "TessalyFixture.h"

#include "Host.h"
#include "ISession.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Indexed by Folder, so the order must stay kLocal, kRoaming, kCommon.
const char* const kVariables[] = {"PLATFORM_LOCAL_APPDATA", "PLATFORM_ROAMING_APPDATA", "PLATFORM_COMMON_APPDATA"};

} // namespace

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The parent folders are created first, so settings can be written into folders that do not
    // exist yet.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string RunInChild(const std::function<int()>& body, unsigned seconds)
{
    const pid_t child = ::fork();
    if (child < 0)
        return "no child";
    // In the child, the alarm raises SIGALRM after the given seconds, and _exit ends the process
    // with body's result without running exit handlers inherited from the parent.
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    // Retries when a signal interrupts the wait; any other failure is reported as "lost child".
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return "lost child";
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "stopped";
}

bool FileExists(const std::string& path)
{
    return fs::exists(path);
}

TessalyEnvironment::TessalyEnvironment()
{
    // Folders and variables are set up first and the host is started afterwards, so the host and
    // the plug-in see the temporary folders.
    for (int f = kLocal; f <= kCommon; ++f) {
        fs::create_directories(FolderPath(static_cast<Folder>(f)));
        fEnv.push_back(std::make_unique<testkit::ScopedEnv>(kVariables[f], FolderPath(static_cast<Folder>(f))));
    }
    Host::Start();
    fLoaded = Host::LoadPlugIn(TESSALY_MODULE, fError);
}

TessalyEnvironment::~TessalyEnvironment()
{
    Host::Stop();
}

std::string TessalyEnvironment::FolderPath(Folder f) const
{
    // Same order as Folder.
    static const char* const kNames[] = {"local", "roaming", "common"};
    return fRoot + "/" + kNames[f];
}

void TessalyEnvironment::WriteSettings(Folder f, const std::string& xml) const
{
    WriteFile(FolderPath(f) + "/Tessaly/QvSettings.xml", xml);
}

void TessalyEnvironment::WriteLoggingSettings(const std::string& attributes, const std::string& children) const
{
    WriteSettings(kLocal, "<?xml version=\"1.0\"?>\n<QvSettings>\n  <Logging " + attributes + ">" + children +
                              "</Logging>\n</QvSettings>\n");
}

std::string TessalyEnvironment::LogPath() const
{
    return FolderPath(kLocal) + "/Tessaly/QvLog_Pagemont.txt";
}

std::vector<std::string> TessalyEnvironment::ReadLogLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(LogPath()));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

IQvLogging* TessalyEnvironment::QueryLogging()
{
    return UtilsBoss::QueryUtils<IQvLogging>();
}

ScopedUTC::ScopedUTC()
{
    // tzset rereads TZ so local time conversions use UTC. The destructor resets the variable first
    // and then calls tzset again to restore the previous zone.
    fTimeZone.emplace("TZ", "UTC");
    tzset();
}

ScopedUTC::~ScopedUTC()
{
    fTimeZone.reset();
    tzset();
}
