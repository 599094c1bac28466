/*
 * Finds module paths through dladdr and the program's path through /proc/self/exe; _GNU_SOURCE
 * comes before the includes so that dladdr is declared.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "ModulePath.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    char* resolved = realpath(info.dli_fname, nullptr);
    // When realpath fails, the name dladdr reported is returned unresolved.
    if (!resolved)
        return info.dli_fname;
    std::string path(resolved);
    free(resolved);
    return path;
}

std::string ExecutablePath()
{
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

} // namespace platform
