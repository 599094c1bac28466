// The graphical manager application's stand-in: records how it was started, then ends at once.
//
// Each start appends one line of JSON to <local application data>/Korvane/Plugrove Manager/starts.log:
//   {"program":"<its path>","arguments":["<argument>",...],"workingFolder":"<folder>","pid":<id>}

#include "KnownFolders.h"
#include "ModulePath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Json(const std::string& text)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Works like mkdir -p: it creates each prefix that ends before a '/' and then the whole path. The
// empty prefix of an absolute path is skipped, and a folder that already exists is accepted.
bool MakeFolders(const std::string& path)
{
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        partial = path.substr(0, i);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string line = "{\"program\":" + Json(platform::ExecutablePath()) + ",\"arguments\":[";
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? "," : "") + Json(argv[i]);
    char cwd[PATH_MAX];
    // When getcwd fails, the working folder is recorded as an empty string rather than ending the
    // program.
    line += "],\"workingFolder\":" + Json(::getcwd(cwd, sizeof cwd) ? cwd : "") +
            ",\"pid\":" + std::to_string(::getpid()) + "}\n";

    const std::string folder = platform::JoinPath(platform::LocalAppDataFolder(), "Korvane/Plugrove Manager");
    if (!MakeFolders(folder))
        return 1;
    const std::string path = platform::JoinPath(folder, "starts.log");
    // Each start appends one line, and O_NOFOLLOW refuses a log whose last path component is a
    // symbolic link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return 1;
    // A short write counts as a failure, just like an error, and the exit status is then 1.
    const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    return ok ? 0 : 1;
}
