#pragma once
#include <cstddef>
#include <string>

/// The service's diagnostic log: the POCO logger "PlugroveLog" writing
/// "PlugroveEscalatedPrivilege.log" in a log folder. It is off (level 0) unless a marker file
/// "PlugroveLog_<Level>" lies in that folder; every line of the service is a debug line, so only the
/// Debug and Trace markers make lines appear.

inline constexpr const char* kServiceLoggerName = "PlugroveLog";
inline constexpr const char* kServiceLogFileName = "PlugroveEscalatedPrivilege.log";

/// The log file's path for a folder: the folder, "/" unless it already ends with one, the file name.
std::string serviceLogPath(const std::string& folder);

/// The level that the marker files in the folder ask for: the first of "PlugroveLog_Fatal" (1),
/// "_Critical" (2), "_Error" (3), "_Warning" (4), "_Notice" (5), "_Information" (6), "_Debug" (7),
/// "_Trace" (8) that exists wins; 0 when there is none. The folder text may list several folders
/// separated by ";" (items trimmed, empty items dropped).
int serviceLogLevel(const std::string& folder);

/// Sets up the log once per process: takes the level from the markers, removes earlier logs and
/// their archives from the folder (every file or link whose name contains the log file's name),
/// and registers the logger with a file channel that rotates at 1 MiB and keeps at most ten
/// time-stamped archives. The file is created with the first line that passes the level.
/// An empty folder gives level 0 and removes nothing. A missing or unreadable folder raises a
/// Poco::FileException; a second set-up without endServiceLogger raises Poco::ExistsException.
void initServiceLogger(const std::string& folder);

/// Destroys the logger (its file closes once the last writer is done with it). Does nothing when
/// there is none.
void endServiceLogger();

/// Whether debug lines reach the log: the logger exists and its level is 7 or more.
bool serviceLogEnabled();

/// How many bytes of a value from outside a log line shows.
inline constexpr std::size_t kLogValueLimit = 1024;

/// A client's text fit for one log line: a backslash becomes two, carriage return, line feed and tab
/// become backslash r, n and t, other control characters (C0, DEL, C1, U+2028, U+2029) backslash, u and
/// four hex digits; a text longer than kLogValueLimit bytes is cut there (at a character boundary) and
/// marked with "...[cut]".
std::string logValue(const std::string& text);

/// Writes one debug line with the writer's source file and line; nothing when the log is off. Control
/// characters left in the text are escaped, so that a line stays one line.
/// Safe from any thread, also while the logger is being ended.
void writeServiceLog(const std::string& text, const char* file, int line);

/// Writes a debug line built from `text` (evaluated only when the log is on).
#define SERVICE_LOG_DEBUG(text)                              \
    do                                                       \
    {                                                        \
        if (serviceLogEnabled())                             \
            writeServiceLog((text), __FILE__, __LINE__);     \
    } while (false)
