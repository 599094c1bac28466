#include "rozozerezeda/util/Log.h"

#include <ctime>
#include <sys/time.h>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/impl/Builders.h"
#include "rozozerezeda/io/Channel.h"

namespace rozozerezeda {
namespace util {

const char* LevelName(int32_t level) noexcept
{
    switch (level) {
    case kLevelOff: return "OFF";
    case kLevelFatal: return "FATAL";
    case kLevelError: return "ERROR";
    case kLevelWarn: return "WARN";
    case kLevelInfo: return "INFO";
    case kLevelDebug: return "DEBUG";
    case kLevelTrace: return "TRACE";
    case kLevelAll: return "ALL";
    default: return "";
    }
}


StdStreamLog::StdStreamLog(io::IVCChannel* channel, int32_t level)
    : impl::AbstractLog(level), channel_(Retain(base::CheckNotNull(channel)))
{
}

StdStreamLog::StdStreamLog(StaticTag tag, io::IVCChannel* channel, int32_t level)
    : impl::AbstractLog(tag, level), channel_(Retain(base::CheckNotNull(channel)))
{
}

StdStreamLog::~StdStreamLog() { Release(channel_); }

void StdStreamLog::LogObject(int32_t level, const IVCType* object)
{
    if (level <= Level())
        LogTo(this, level, "%@", object);
}

void StdStreamLog::LogFormat(int32_t level, const char* format, const FormatArgs& args)
{
    if (level > Level())
        return;
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    struct tm local;
    ::localtime_r(&now.tv_sec, &local);

    impl::UTF8BuilderT<1023> line;
    AppendFormat(line, "%04d-%02d-%02d %02d:%02d:%02d:%03d : %-5s ", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000),
                 LevelName(level));
    AppendFormatArgs(line, format, args);
    line.AppendLatin1("\r\n", 2);
    try {
        channel_->Write(line.Bytes(), line.Length());
        channel_->Flush();
    } catch (const base::IVCException&) {
        // A log whose channel fails drops the line: logging never fails its caller.
    }
}

StdStreamLog* StandardLog()
{
    static StaticObject<StdStreamLog> log(io::StdStream::StandardError(), kLevelInfo);
    return log.Get();
}

} // namespace util

namespace impl {
void AbstractLog::Describe(data::IVCStringAppender& appender) const
{
    AppendFormat(appender, "<%& %#p>", this, this);
    AppendFormat(appender, " { level = %s }", util::LevelName(Level()));
}
} // namespace impl
} // namespace rozozerezeda
