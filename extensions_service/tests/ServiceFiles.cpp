#include "ServiceFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() : testkit::TempFolder("korvane-svc")
{
    ::chmod(path().c_str(), 0755);
}

void TempFolder::writeFile(const std::string& name, const std::string& content, mode_t mode) const
{
    const std::string path = *this / name;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot write " + path);
        out << content;
    }
    ::chmod(path.c_str(), mode);
}

void TempFolder::makeFolder(const std::string& name, mode_t mode) const
{
    const std::string path = *this / name;
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
}

void TempFolder::makeLink(const std::string& name, const std::string& target) const
{
    fs::create_symlink(target, *this / name);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool entryExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isLinkEntry(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

int depthBelow(const std::string& top)
{
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    int depth = 0;
    for (;;)
    {
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        if (next < 0)
            return depth;
        folder = next;
        ++depth;
    }
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

void runUnprivileged(const std::function<void()>& fn)
{
    if (!runsAsRoot())
    {
        fn();
        return;
    }
    // The file-system identity is per thread; leaving 0 also drops the file capabilities.
    std::thread worker([&fn] {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        fn();
    });
    worker.join();
}

void giveToNobody(const std::string& path)
{
    if (runsAsRoot())
        ::lchown(path.c_str(), kNobody, kNobody);
}
