#pragma once
#include "ulmo/LogHeader.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>

namespace ulmo {

/// Context texts 1 to 4 of a record.
struct LogContext
{
    const std::u16string& c1;
    const std::u16string& c2;
    const std::u16string& c3;
    const std::u16string& c4;
};

/// Base of the file targets: name, file, threshold and encoding.
class LogTargetBase
{
public:
    /// Opens (or creates, with its byte-order mark) the log file into handle; false when none was obtained.
    virtual bool OpenFile(int& handle) = 0;
    virtual ~LogTargetBase();
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    /// Narrow record: details and format are UTF-8. args null: the format is the message as it stands.
    /// timeMs: milliseconds since 1970-01-01 UTC, 0 = now. lock: serialise with other writers.
    virtual bool WriteRecord(std::int32_t level, const LogContext& context, const char* detail1,
                             const char* detail2, const char* format, va_list* args, std::uint64_t timeMs,
                             bool lock) = 0;
    /// Wide record: details and format are UTF-16.
    virtual bool WriteRecord(std::int32_t level, const LogContext& context, const char16_t* detail1,
                             const char16_t* detail2, const char16_t* format, va_list* args,
                             std::uint64_t timeMs, bool lock) = 0;
    virtual void WriteHeader(std::int32_t level, const LogContext& context, const LogHeader* header,
                             bool lock) = 0;

    /// The registry key.
    const std::u16string& Name() const { return fName; }
    std::int32_t GetLevel() const { return fLevel.load(); }
    bool IsEnabled() const { return fEnabled; }
    bool IsOpened() const { return fOpened; }

protected:
    LogTargetBase() = default;
    LogTargetBase(const LogTargetBase&) = delete;
    LogTargetBase& operator=(const LogTargetBase&) = delete;

    std::u16string fName;
    std::u16string fSeparator = u" | ";
    std::string fFileName = "ULMO.log";
    std::string fFullPath;
    std::atomic<std::int32_t> fLevel{30};
    int fFile = -1;
    bool fEnabled = true;
    bool fOpened = false;
    /// 1 = UTF-16 little-endian, 0 = UTF-8.
    std::int32_t fEncoding = 1;
};

} // namespace ulmo
