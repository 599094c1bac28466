/*
 * Keeps one process-wide map from logger name to the log targets that receive that logger's
 * records, and fans each record out to them. Register opens the default target and files it under
 * the target's own name. Unregister drops a target from every name. Dispatch looks up the logger's
 * name and hands each listed target the same level, context and detail strings. Records for a name
 * with no targets are dropped.
 */
#include "ulmo/LogTargetRegistry.h"

#include "ulmo/LogTargetDefault.h"

#include <algorithm>

namespace ulmo {

LogTargetRegistry& LogTargetRegistry::Instance()
{
    // A function-local static, so the registry is built on first use and every Logger shares the
    // same one.
    static LogTargetRegistry registry;
    return registry;
}

bool LogTargetRegistry::Register()
{
    LogTargetDefault* target = DefaultTarget();
    // A missing target, or one that fails to open, is not filed and the caller gets false.
    if (!target || !target->Open())
        return false;
    std::vector<LogTargetBase*>& list = fTargets[target->Name()];
    // Registering the same target twice leaves one entry, though Open is still called each time.
    if (std::find(list.begin(), list.end(), target) == list.end())
        list.push_back(target);
    return true;
}

void LogTargetRegistry::Unregister(const LogTargetBase* target)
{
    for (auto it = fTargets.begin(); it != fTargets.end();) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), target), list.end());
        // A name whose list becomes empty is erased, so Dispatch never finds an empty entry; erase
        // returns the next iterator, which keeps the loop valid.
        it = list.empty() ? fTargets.erase(it) : std::next(it);
    }
}

void LogTargetRegistry::Dispatch(const std::u16string& loggerName, std::int32_t level, const std::u16string& c1,
                                 const std::u16string& c2, const std::u16string& c3, const std::u16string& c4,
                                 const char* detail1, const char* detail2, const char* format, va_list* args)
{
    auto it = fTargets.find(loggerName);
    if (it == fTargets.end())
        return;
    const LogContext context{c1, c2, c3, c4};
    for (LogTargetBase* target : it->second) {
        if (args) {
            // Each target reads the arguments from the start.
            va_list copy;
            va_copy(copy, *args);
            target->WriteRecord(level, context, detail1, detail2, format, &copy, 0, true);
            va_end(copy);
        } else {
            target->WriteRecord(level, context, detail1, detail2, format, nullptr, 0, true);
        }
    }
}

void LogTargetRegistry::Dispatch(const std::u16string& loggerName, std::int32_t level, const std::u16string& c1,
                                 const std::u16string& c2, const std::u16string& c3, const std::u16string& c4,
                                 const char16_t* detail1, const char16_t* detail2, const char16_t* format,
                                 va_list* args)
{
    auto it = fTargets.find(loggerName);
    if (it == fTargets.end())
        return;
    const LogContext context{c1, c2, c3, c4};
    for (LogTargetBase* target : it->second) {
        if (args) {
            va_list copy;
            va_copy(copy, *args);
            target->WriteRecord(level, context, detail1, detail2, format, &copy, 0, true);
            va_end(copy);
        } else {
            target->WriteRecord(level, context, detail1, detail2, format, nullptr, 0, true);
        }
    }
}

} // namespace ulmo
