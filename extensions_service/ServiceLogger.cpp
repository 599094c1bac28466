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

#include <vector>

namespace {

const char* const kMarkerNames[] = {
    "PlugroveLog_Fatal",  "PlugroveLog_Critical",    "PlugroveLog_Error", "PlugroveLog_Warning",
    "PlugroveLog_Notice", "PlugroveLog_Information", "PlugroveLog_Debug", "PlugroveLog_Trace",
};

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
        if (name.find(kServiceLogFileName) == std::string::npos)
            continue;
        Poco::File entry(folderPath + name);
        if (entry.isLink() || entry.isFile())
            entry.remove();
    }
}

} // namespace

std::string serviceLogPath(const std::string& folder)
{
    return folderWithSeparator(folder) + kServiceLogFileName;
}

int serviceLogLevel(const std::string& folder)
{
    const Poco::StringTokenizer folders(
        folder, ";", Poco::StringTokenizer::TOK_IGNORE_EMPTY | Poco::StringTokenizer::TOK_TRIM);
    int level = Poco::Message::PRIO_FATAL;
    for (const char* marker : kMarkerNames)
    {
        Poco::Path found;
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
}

void endServiceLogger()
{
    Poco::Logger::destroy(kServiceLoggerName);
}

bool serviceLogEnabled()
{
    Poco::Logger::Ptr logger = Poco::Logger::has(kServiceLoggerName);
    return logger && logger->getLevel() >= Poco::Message::PRIO_DEBUG;
}

void writeServiceLog(const std::string& text, const char* file, int line)
{
    // The registry hands out a counted reference: the logger and its channel stay alive for this
    // write even when endServiceLogger runs meanwhile.
    Poco::Logger::Ptr logger = Poco::Logger::has(kServiceLoggerName);
    if (logger && logger->getLevel() >= Poco::Message::PRIO_DEBUG)
        logger->debug(text, file, line);
}
