#pragma once
#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ulmo {

class LogTargetBase;

/// Maps logger names to the targets registered under them. One per process; it does not own the targets.
/// Targets are registered during start-up, before records are written.
class LogTargetRegistry
{
public:
    /// The process's registry, created on first use.
    static LogTargetRegistry& Instance();

    /// Opens the default target and registers it under its own name; false without a default target or when
    /// it cannot be opened.
    bool Register();
    /// Removes target from every list (a target that is destroyed leaves the registry).
    void Unregister(const LogTargetBase* target);

    /// Hands a record to every target registered under loggerName, in registration order.
    void Dispatch(const std::u16string& loggerName, std::int32_t level, const std::u16string& c1,
                  const std::u16string& c2, const std::u16string& c3, const std::u16string& c4,
                  const char* detail1, const char* detail2, const char* format, va_list* args);
    void Dispatch(const std::u16string& loggerName, std::int32_t level, const std::u16string& c1,
                  const std::u16string& c2, const std::u16string& c3, const std::u16string& c4,
                  const char16_t* detail1, const char16_t* detail2, const char16_t* format, va_list* args);

private:
    LogTargetRegistry() = default;
    std::map<std::u16string, std::vector<LogTargetBase*>> fTargets;
};

} // namespace ulmo
