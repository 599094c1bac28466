#pragma once
#include <cstdint>

/// The command line's log "PGCL.log": one target and one logger, both named "PlugroveCoreLib".

/// Sets up the log in logFolder (UTF-8; the folder must exist) with threshold WARN lowered by the marker files,
/// and the caller name as context text 2. Failures are not reported: records then go nowhere.
/// Calling it again replaces the target and the logger.
void InitCoreLibraryLog(const char* logFolder, const char* callerName);

/// Replaces the caller name that every record carries (UTF-8); nothing before InitCoreLibraryLog.
void SetLogCallerName(const char* callerName);

/// Level of a level kind: 0 FATAL, 1 ERROR, 2 WARN, 3 INFO, 4 DEBUG, 5 TRACE, any other ERROR.
std::int32_t ToLogLevel(int kind);

/// Whether records of the kind's level are written; ask before building a message.
bool IsLogLevelEnabled(int kind);

/// Write message (UTF-8, taken as it stands) at DEBUG, INFO, WARN or ERROR.
void LogDebug(const char* message);
void LogInfo(const char* message);
void LogWarn(const char* message);
void LogError(const char* message);
