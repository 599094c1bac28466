/*
 * POSIX helpers for the log code: making private folders, owner-checked reads and marker tests,
 * complete writes that retry on EINTR, splitting paths at '/', and breaking times into local
 * calendar fields.
 */
#include "LogFiles.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulmo::files {

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Creates each prefix that ends at a '/' or at the end, skipping the leading slash. Example:
    // "/a/b" tries "/a" and then "/a/b", with EEXIST counted as success.
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsOwnedMarker(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

std::size_t ReadOwnedFile(const std::string& path, char* buffer, std::size_t size)
{
    // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO from blocking; the owner and
    // regular-file checks then run on the opened descriptor itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    std::size_t got = 0;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && S_ISREG(st.st_mode)) {
        while (got < size) {
            const ssize_t n = ::read(fd, buffer + got, size - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
    }
    ::close(fd);
    return got;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // A short write moves on and writes the rest; a return of 0 counts as failure so that the
        // loop cannot spin.
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // A path directly under the root, such as "/x", keeps "/" as its folder.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LastComponent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

LocalTime ToLocalTime(std::int64_t timeMs)
{
    std::int64_t seconds = timeMs / 1000;
    // Rounds down for times before 1970: -1 ms gives second -1 and millisecond 999.
    std::int64_t ms = timeMs % 1000;
    if (ms < 0)
        ms += 1000, --seconds;
    const time_t t = time_t(seconds);
    struct tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms)};
}

std::string DateText(const LocalTime& t)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d-%d-%d", t.year, t.month, t.day);
    return buf;
}

} // namespace ulmo::files
