/*
 * Sets up and writes the service's POCO debug log. initServiceLogger takes the level from marker
 * files, removes earlier logs and registers a logger with a rotating file channel. gDebugEnabled
 * mirrors whether that level reaches debug, so serviceLogEnabled and writeServiceLog return before
 * the registry lookup while the log is off. logValue and writeServiceLog both escape through
 * escapeOf so that an entry stays on one line; logValue also reads UTF-8 with sequenceAt and caps
 * its output at kLogValueLimit.
 */
#include "ServiceLogger.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Path.h>
#include <Poco/PatternFormatter.h>
#include <Poco/StringTokenizer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Ordered from priority 1 to 8, so that serviceLogLevel can count the level up as it goes;
// reordering changes the levels.
const char* const kMarkerNames[] = {
    "PlugroveLog_Fatal",  "PlugroveLog_Critical",    "PlugroveLog_Error", "PlugroveLog_Warning",
    "PlugroveLog_Notice", "PlugroveLog_Information", "PlugroveLog_Debug", "PlugroveLog_Trace",
};

/// Whether the logger exists at debug level or finer, so that writers can skip the registry (and its
/// lock) while the log is off.
std::atomic<bool> gDebugEnabled{false};

std::string folderWithSeparator(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

/// Removes every file or link in the folder whose name contains the log file's name.
void removeOldLogs(const std::string& folderPath)
{
    std::vector<std::string> names;
    Poco::File(folderPath).list(names);
    for (const std::string& name : names)
    {
        // A substring test, so the time-stamped archives that the channel names after the log file
        // go too.
        if (name.find(kServiceLogFileName) == std::string::npos)
            continue;
        Poco::File entry(folderPath + name);
        if (entry.isLink() || entry.isFile())
            entry.remove();
    }
}

/// The escape of one character (code point), or nothing when it stands as it is.
std::string escapeOf(uint32_t c)
{
    switch (c)
    {
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
    {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        return escape;
    }
    return std::string();
}

/// The length of the UTF-8 sequence that starts with the byte (1 for a stray byte) and its code point.
std::size_t sequenceAt(const std::string& text, std::size_t at, uint32_t& c)
{
    const auto b = static_cast<unsigned char>(text[at]);
    // The lead byte decides the length: 110xxxxx gives two, 1110xxxx three, 11110xxx four; a
    // continuation byte or 0xF8 and above counts as one stray byte.
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (n == 1 || at + n > text.size())
    {
        c = b;
        return 1;
    }
    // 0x7F >> n keeps the lead's payload bits. For "é" (C3 A9): 0xC3 & 0x1F = 0x03, then (0x03 <<
    // 6) | 0x29 = 0xE9.
    c = b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i)
    {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // A bad continuation byte makes the lead a stray byte; the bytes after it are then read
        // again on their own.
        if ((next & 0xC0) != 0x80)
        {
            c = b;
            return 1;
        }
        c = (c << 6) | (next & 0x3F);
    }
    return n;
}

} // namespace

std::string logValue(const std::string& text)
{
    std::string out;
    out.reserve(std::min(text.size(), kLogValueLimit) + 8);
    for (std::size_t at = 0; at < text.size();)
    {
        uint32_t c = 0;
        const std::size_t n = sequenceAt(text, at, c);
        // For a stray byte, c holds the raw byte rather than a code point, so it is copied
        // unescaped even when it falls in the C1 range.
        const std::string escape = n == 1 && c >= 0x80 ? std::string() : escapeOf(c);
        const std::size_t width = escape.empty() ? n : escape.size();
        // The limit counts output bytes, escapes included. A whole sequence or escape either fits
        // or stops the loop, so no character is split; the marker may run up to eight bytes past
        // the limit.
        if (out.size() + width > kLogValueLimit)
        {
            out += "...[cut]";
            break;
        }
        if (escape.empty())
            out.append(text, at, n);
        else
            out += escape;
        at += n;
    }
    return out;
}

std::string serviceLogPath(const std::string& folder)
{
    return folderWithSeparator(folder) + kServiceLogFileName;
}

int serviceLogLevel(const std::string& folder)
{
    const Poco::StringTokenizer folders(
        folder, ";", Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
    // Rises by one for each marker that is not found; 0 when none of the eight exists in any
    // listed folder.
    int level = Poco::Message::PRIO_FATAL;
    for (const char* marker : kMarkerNames)
    {
        Poco::Path found;
        // Each marker is searched across all listed folders before the next one, so Fatal anywhere
        // beats Trace anywhere.
        if (Poco::Path::find(folders.begin(), folders.end(), marker, found))
            return level;
        ++level;
    }
    return 0;
}

void initServiceLogger(const std::string& folder)
{
    const int level = serviceLogLevel(folder);
    const std::string folderPath = folderWithSeparator(folder);
    // An empty folder would mean the file-system root: never clean up there.
    if (!folder.empty())
        removeOldLogs(folderPath);

    Poco::AutoPtr<Poco::FileChannel> fileChannel(new Poco::FileChannel);
    fileChannel->setProperty("rotation", "1M");
    fileChannel->setProperty("archive", "timestamp");
    fileChannel->setProperty("purgeCount", "10");
    fileChannel->setProperty("path", folderPath + kServiceLogFileName);
    fileChannel->setProperty("times", "local");

    Poco::AutoPtr<Poco::PatternFormatter> formatter(
        new Poco::PatternFormatter("[%p] %w %b %d %H:%M:%S.%i %Y (%U, %u) -%t"));
    formatter->setProperty("times", "local");

    Poco::AutoPtr<Poco::FormattingChannel> channel(new Poco::FormattingChannel(formatter, fileChannel));
    Poco::Logger::create(kServiceLoggerName, channel, level);
    // PRIO_DEBUG is 7, so only the Debug and Trace markers switch the writers on.
    gDebugEnabled.store(level >= Poco::Message::PRIO_DEBUG);
}

void endServiceLogger()
{
    // Cleared before the destroy, so new writers stop at the flag rather than reaching the
    // registry.
    gDebugEnabled.store(false);
    Poco::Logger::destroy(kServiceLoggerName);
}

bool serviceLogEnabled()
{
    // The relaxed load only gates the lookup; the level is checked again on the logger itself.
    if (!gDebugEnabled.load(std::memory_order_relaxed))
        return false;
    Poco::Logger::Ptr logger = Poco::Logger::has(kServiceLoggerName);
    return logger && logger->getLevel() >= Poco::Message::PRIO_DEBUG;
}

void writeServiceLog(const std::string& text, const char* file, int line)
{
    // The registry hands out a counted reference: the logger and its channel stay alive for this
    // write even when endServiceLogger runs meanwhile.
    if (!gDebugEnabled.load(std::memory_order_relaxed))
        return;
    Poco::Logger::Ptr logger = Poco::Logger::has(kServiceLoggerName);
    if (!logger || logger->getLevel() < Poco::Message::PRIO_DEBUG)
        return;
    // Only C0 controls and DEL are escaped here, byte by byte; unlike logValue, UTF-8 and C1 bytes
    // pass through.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    if (std::find_if(text.begin(), text.end(), control) == text.end())
    {
        logger->debug(text, file, line);
        return;
    }
    std::string oneLine;
    for (char c : text)
        oneLine += control(c) ? escapeOf(static_cast<unsigned char>(c)) : std::string(1, c);
    logger->debug(oneLine, file, line);
}
