/*
 * Checks a library file by walking from "/" through each canonical folder with openat and
 * O_NOFOLLOW, testing owner and write bits with fstat on the open descriptors, and then opening
 * the last component the same way. open does the whole check and hands back the descriptor. load
 * calls open, picks a "/proc/self/fd/" name for that descriptor that no loaded library already
 * has, passes it to dlopen, and closes every descriptor it made.
 */
#include "TrustedLibraryFile.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool TrustedOwner(const struct stat& st)
{
    // Root or the effective user; any other owner could have written the file or folder.
    return st.st_uid == 0 || st.st_uid == ::geteuid();
}

bool WritableByOthers(const struct stat& st)
{
    // Any group or other write bit counts, whatever the group.
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string CheckFolder(const struct stat& st, const std::string& path)
{
    if (!S_ISDIR(st.st_mode))
        return "\"" + path + "\" is not a folder";
    if (!TrustedOwner(st))
        return "folder \"" + path + "\" is owned by another user";
    // The sticky bit is the only exemption, and it applies to folders only; the file itself gets
    // no such exemption.
    if (WritableByOthers(st) && (st.st_mode & S_ISVTX) == 0)
        return "folder \"" + path + "\" can be written by others";
    return {};
}

std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

/// Whether a loaded library goes by the name.
bool LoadedUnder(const std::string& name)
{
    struct Search
    {
        const std::string* name;
        bool found;
    } search{&name, false};
    ::dl_iterate_phdr(
        [](struct dl_phdr_info* info, std::size_t, void* data) -> int {
            // The callback stops the walk by returning 1 at the first match.
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && *s->name == info->dlpi_name)
                s->found = true;
            return s->found ? 1 : 0;
        },
        &search);
    return search.found;
}

std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string piece;
    // The appended "/" flushes the last piece, and empty pieces are dropped; "/usr//lib" gives
    // {"usr", "lib"}.
    for (char c : path + "/") {
        if (c == '/') {
            if (!piece.empty())
                parts.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    return parts;
}

} // namespace

int TrustedLibraryFile::open(const std::string& path, std::string& refusal)
{
    refusal.clear();
    const std::size_t slash = path.rfind('/');
    // Refuses an empty path, a relative one, and one ending in "/", which has no file name. A path
    // with no "/" also fails the first-character test.
    if (path.empty() || path[0] != '/' || slash == path.size() - 1) {
        refusal = "\"" + path + "\" is not an absolute file path";
        return -1;
    }
    // Only the folder part goes through realpath; the file name is used as given, so a link there
    // fails later with ELOOP.
    const std::string name = path.substr(slash + 1);
    // Links in the folder part are resolved first; the canonical folders are then checked one by one.
    char* resolved = ::realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), nullptr);
    // Any realpath failure is reported as a missing path.
    if (!resolved) {
        refusal = "\"" + path + "\" does not exist";
        return -1;
    }
    const std::string folder = resolved;
    std::free(resolved);

    int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        refusal = "cannot open \"/\"";
        return -1;
    }
    std::string walked;
    struct stat st{};
    // The root folder gets the same check as every folder below it.
    if (::fstat(dir, &st) != 0 || !(refusal = CheckFolder(st, "/")).empty()) {
        ::close(dir);
        return -1;
    }
    for (const std::string& part : Components(folder)) {
        walked += "/" + part;
        // The previous descriptor is closed whether or not this open works. A component that has
        // become a link since realpath fails here instead of being followed.
        const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        if (next < 0) {
            refusal = "cannot open folder \"" + walked + "\"";
            return -1;
        }
        dir = next;
        // The checks use the descriptor that was just opened, so the folder checked is the one the
        // next openat starts from.
        if (::fstat(dir, &st) != 0 || !(refusal = CheckFolder(st, walked)).empty()) {
            ::close(dir);
            return -1;
        }
    }

    // O_NONBLOCK keeps a FIFO planted under the name from blocking the open; its type is refused
    // just below.
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Saved before close, which may change errno.
    const int openError = errno;
    ::close(dir);
    if (fd < 0) {
        refusal = openError == ENOENT ? "\"" + path + "\" does not exist"
                  : openError == ELOOP ? "\"" + path + "\" is a link"
                                       : "cannot open \"" + path + "\"";
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refusal = "\"" + path + "\" is not a regular file";
    else if (!TrustedOwner(st))
        refusal = "\"" + path + "\" is owned by another user";
    else if (WritableByOthers(st))
        refusal = "\"" + path + "\" can be written by others";
    else
        return fd;
    ::close(fd);
    return -1;
}

void* TrustedLibraryFile::load(const std::string& path, int flags, std::string& refusal)
{
    const int fd = open(path, refusal);
    if (fd < 0)
        return nullptr;
    // The loader takes a name that matches a loaded library for that library, so the descriptor is
    // duplicated until its "/proc/self/fd/" name is not the name of one.
    std::vector<int> descriptors{fd};
    // At most 64 descriptors are tried. Each duplicate gets the lowest free number, which is a
    // different name from the ones in use.
    while (LoadedUnder(DescriptorPath(descriptors.back())) && descriptors.size() < 64) {
        const int next = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (next < 0)
            break;
        descriptors.push_back(next);
    }
    const std::string name = DescriptorPath(descriptors.back());
    // When every name tried still matches a loaded library, dlopen is not called at all.
    void* handle = LoadedUnder(name) ? nullptr : ::dlopen(name.c_str(), flags);
    if (!handle) {
        const char* error = ::dlerror();
        refusal = "cannot load \"" + path + "\": " + (error ? error : "no free descriptor name");
    }
    // All duplicates and the checked descriptor are closed, whether or not the load worked.
    for (int d : descriptors)
        ::close(d);
    return handle;
}
