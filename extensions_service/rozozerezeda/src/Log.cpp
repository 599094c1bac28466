/*
 * Formats and writes log lines, and renders values for logs in a bounded, escaped form.
 * StdStreamLog drops messages above its level, prefixes each line with the local time to the
 * millisecond and the level name, and writes and flushes the line on its channel. DescribeForLog
 * runs an object's Describe through an appender that escapes control and line-separator characters
 * and stops once a length limit would be passed.
 */
#include "rozozerezeda/util/Log.h"

#include <ctime>
#include <sys/time.h>

#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/impl/Builders.h"
#include "rozozerezeda/io/Channel.h"

namespace rozozerezeda {
namespace util {

// Unknown levels give an empty name.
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
    // struct tm counts years from 1900 and months from 0, hence the additions. Microseconds are
    // cut to milliseconds, so 123456 becomes 123, and the level name is left-justified in five
    // columns.
    AppendFormat(line, "%04d-%02d-%02d %02d:%02d:%02d:%03d : %-5s ", local.tm_year + 1900, local.tm_mon + 1,
                 local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000),
                 LevelName(level));
    AppendFormatArgs(line, format, args);
    line.AppendLatin1("\r\n", 2);
    try {
        // The line is built in full first, so it is written in a single call.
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

namespace {

/// Thrown by the appender once the limit is reached, to end the description early.
struct LogValueFull
{
};

/// Escapes what it is given into a bounded builder.
class LogValueAppender final : public data::IVCStringAppender
{
public:
    // A negative limit counts as zero, so any appended character ends the description.
    explicit LogValueAppender(int32_t limit) : limit_(limit < 0 ? 0 : limit) {}

    void AppendChars(const char16_t* units, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            Put(units[i]);
    }
    void AppendSubstring(const data::IVCString* string, int32_t start, int32_t count) override
    {
        base::CheckNotNull(string);
        base::CheckRange(start, count, string->Length());
        // Copies the substring out in 64-unit windows, so long strings need no larger buffer.
        char16_t window[64];
        for (int32_t at = start; at < start + count; at += 64) {
            const int32_t n = start + count - at < 64 ? start + count - at : 64;
            string->GetChars(window, at, n);
            AppendChars(window, n);
        }
    }
    void AppendBytes(const void* bytes, int32_t length, const util::IVCEncoding* encoding) override
    {
        impl::UTF16BuilderT<256> decoded;
        // Bytes are decoded to UTF-16 first, so they are escaped like any other text.
        decoded.AppendBytes(bytes, length, encoding);
        AppendChars(decoded.Chars(), decoded.Count());
    }
    void AppendLatin1(const char* text, int32_t length) override
    {
        for (int32_t i = 0; i < length; ++i)
            Put(static_cast<unsigned char>(text[i]));
    }

    const impl::UTF16Builder& Text() const noexcept { return text_; }
    void MarkCut() { text_.AppendLatin1("...[cut]", 8); }

private:
    void Put(char16_t u)
    {
        char escape[8];
        int32_t n = 0;
        switch (u) {
        case u'\\': n = 2; escape[0] = '\\'; escape[1] = '\\'; break;
        case u'\n': n = 2; escape[0] = '\\'; escape[1] = 'n'; break;
        case u'\r': n = 2; escape[0] = '\\'; escape[1] = 'r'; break;
        case u'\t': n = 2; escape[0] = '\\'; escape[1] = 't'; break;
        default:
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
                static const char kHex[] = "0123456789ABCDEF";
                n = 6;
                escape[0] = '\\';
                escape[1] = 'u';
                escape[2] = kHex[(u >> 12) & 0xF];
                escape[3] = kHex[(u >> 8) & 0xF];
                escape[4] = kHex[(u >> 4) & 0xF];
                escape[5] = kHex[u & 0xF];
            }
        }
        const int32_t width = n ? n : 1;
        // The limit is checked before anything is appended, so an escape is never split. The text
        // stays within the limit until MarkCut adds its marker.
        if (text_.Count() + width > limit_)
            throw LogValueFull();
        if (n)
            text_.AppendLatin1(escape, n);
        else
            text_.AppendChars(&u, 1);
    }

    int32_t limit_;
    impl::UTF16BuilderT<128> text_;
};

} // namespace

// A LogValueFull from the appender ends Describe early, and the text gathered so far is marked as
// cut.
data::IVCString* DescribeForLog(const IVCType* value, int32_t limit)
{
    LogValueAppender appender(limit);
    try {
        if (value)
            value->Describe(appender);
        else
            appender.AppendLatin1("(null)", 6);
    } catch (const LogValueFull&) {
        appender.MarkCut();
    }
    return data::AutoString(appender.Text().Chars(), appender.Text().Count());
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
