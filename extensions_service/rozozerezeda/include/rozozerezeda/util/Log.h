#pragma once
/// Logs and the standard log (timestamped lines on the standard-error handle).
#include <atomic>
#include <cstdint>

#include "rozozerezeda/Format.h"
#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace io { class IVCChannel; }
namespace util {

/// Levels: -1 "OFF", 0 "FATAL", 1 "ERROR", 2 "WARN", 3 "INFO", 4 "DEBUG", 5 "TRACE", 6 "ALL".
enum LogLevel : int32_t
{
    kLevelOff = -1,
    kLevelFatal = 0,
    kLevelError = 1,
    kLevelWarn = 2,
    kLevelInfo = 3,
    kLevelDebug = 4,
    kLevelTrace = 5,
    kLevelAll = 6,
};
/// The level's name; any other number has the empty name.
const char* LevelName(int32_t level) noexcept;

class IVCLog : public IVCType
{
public:
    using IVCType::IVCType;
    virtual int32_t Level() const = 0;
    virtual void SetLevel(int32_t level) = 0;
    virtual void LogObject(int32_t level, const IVCType* object) = 0;
    virtual void LogFormat(int32_t level, const char* format, const FormatArgs& args) = 0;
};

} // namespace util

namespace impl {
/// A log with a level; lines above the level are not written.
class AbstractLog : public util::IVCLog
{
public:
    int32_t Level() const override { return level_.load(std::memory_order_relaxed); }
    void SetLevel(int32_t level) override { level_.store(level, std::memory_order_relaxed); }
    /// "<%& %#p>" then " { level = %s }" with the level's name.
    void Describe(data::IVCStringAppender& appender) const override;

protected:
    explicit AbstractLog(int32_t level) : level_(level) {}
    AbstractLog(StaticTag tag, int32_t level) : IVCLog(tag), level_(level) {}

private:
    std::atomic<int32_t> level_;
};
} // namespace impl

namespace util {

/// Writes "yyyy-mm-dd hh:mm:ss:mmm : LEVEL message\r\n" lines, each with one Write, to its channel.
class StdStreamLog final : public impl::AbstractLog
{
public:
    /// A log over the channel (retained), at the level. Owned result.
    StdStreamLog(io::IVCChannel* channel, int32_t level);
    StdStreamLog(StaticTag tag, io::IVCChannel* channel, int32_t level);
    ~StdStreamLog() override;
    void LogObject(int32_t level, const IVCType* object) override;
    /// A line whose level is above the log's level is not written. A channel that fails drops the line.
    void LogFormat(int32_t level, const char* format, const FormatArgs& args) override;

private:
    io::IVCChannel* channel_;
};

/// The static standard log over the standard-error handle; starts at INFO.
StdStreamLog* StandardLog();

/// How many characters of a value from outside a log line shows.
constexpr int32_t kLogValueLimit = 1024;

/// A value's description ("%@") fit for one log line, for values that come from outside: a backslash
/// becomes two, carriage return, line feed and tab become backslash r, n and t, other control
/// characters (C0, DEL, C1, U+2028, U+2029) backslash, u and four hex digits; a text longer than
/// `limit` characters is cut there and marked with "...[cut]". The description stops being built at
/// the cut, so a huge value costs no more than the limit.
/// Null gives "(null)". Autoreleased.
data::IVCString* DescribeForLog(const IVCType* value, int32_t limit = kLogValueLimit);

template <class... A> inline void LogTo(IVCLog* log, int32_t level, const char* format, const A&... a)
{
    FormatArgPack<A...> pack(a...);
    log->LogFormat(level, format, pack.Args());
}
template <class... A> inline void LogAt(int32_t level, const char* format, const A&... a)
{
    LogTo(StandardLog(), level, format, a...);
}
template <class... A> inline void LogFatal(const char* format, const A&... a) { LogAt(kLevelFatal, format, a...); }
template <class... A> inline void LogError(const char* format, const A&... a) { LogAt(kLevelError, format, a...); }
template <class... A> inline void LogInfo(const char* format, const A&... a) { LogAt(kLevelInfo, format, a...); }

} // namespace util
} // namespace rozozerezeda
