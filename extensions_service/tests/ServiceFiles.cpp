/*
 * Test helpers that fill a temporary folder with files, folders and links, inspect entries, encode
 * POSIX ACL attribute values and run code under an unprivileged file-system identity. Files and
 * folders are created first and then chmod-ed, so they get the requested mode whatever the umask.
 * Identity and ownership change only when the process runs as root.
 */
#include "ServiceFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
        // The inner scope closes the stream, flushing the content, before the mode is set.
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
    // Missing parent folders are created too, but only the last one gets the given mode.
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
}

void TempFolder::makeLink(const std::string& name, const std::string& target) const
{
    fs::create_symlink(target, *this / name);
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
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
    // Unlike the two checks above, stat follows links, so this reports a link target's mode.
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
        // Each step opens "d" relative to the previous folder and then closes that folder, so one
        // descriptor is held at a time. For top/d/d with no deeper "d", this returns 2.
        const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        if (next < 0)
            return depth;
        folder = next;
        ++depth;
    }
}

std::string aclValue(std::initializer_list<AclEntry> entries)
{
    std::string value;
    const auto put = [&value](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Values are written low byte first: the version 2 as 02 00 00 00, and kMask as 10 00.
    put(2, 4);
    for (const AclEntry& entry : entries)
    {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return value;
}

std::string aclOf(const std::string& item, const char* kind)
{
    const std::string name = std::string("system.posix_acl_") + kind;
    char value[512];
    const ssize_t n = ::lgetxattr(item.c_str(), name.c_str(), value, sizeof value);
    // A failed call, including a value longer than 512 bytes, returns an empty string.
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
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
    // The join keeps fn, which is captured by reference, alive until the worker is done.
    worker.join();
}

void giveToNobody(const std::string& path)
{
    if (runsAsRoot())
        ::lchown(path.c_str(), kNobody, kNobody);
}
