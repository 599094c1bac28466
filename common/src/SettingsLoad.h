#pragma once

/// Whether the calling thread is loading the settings file. Readers on other threads wait for the first load;
/// what the load itself asks of the settings and of the logging service on its own thread must not.
namespace SettingsLoad {

inline int& Depth()
{
    static thread_local int depth = 0;
    return depth;
}

/// Whether the calling thread is loading the settings file now.
inline bool OnThisThread()
{
    return Depth() > 0;
}

/// Marks the calling thread as loading the settings file while it lives.
class Scope
{
public:
    Scope() { ++Depth(); }
    ~Scope() { --Depth(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace SettingsLoad
