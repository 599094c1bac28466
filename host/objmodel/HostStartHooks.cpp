#include "HostStartHooks.h"

#include <mutex>
#include <vector>

namespace {

std::mutex& HooksMutex()
{
    static std::mutex m;
    return m;
}

std::vector<HostStartHooks::Hook>& Hooks()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& hooks = *new std::vector<HostStartHooks::Hook>();
    return hooks;
}

} // namespace

namespace HostStartHooks {

bool Add(Hook hook)
{
    std::lock_guard<std::mutex> lock(HooksMutex());
    Hooks().push_back(hook);
    return true;
}

void RunAll()
{
    std::vector<Hook> hooks;
    {
        std::lock_guard<std::mutex> lock(HooksMutex());
        hooks = Hooks();
    }
    for (Hook h : hooks)
        h();
}

} // namespace HostStartHooks
