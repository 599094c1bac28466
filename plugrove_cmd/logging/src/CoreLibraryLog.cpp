/*
 * Wraps one file target and one logger, both named "PlugroveCoreLib", behind plain functions.
 * InitCoreLibraryLog tears down any earlier pair, makes the new target the default so that the
 * static SetEncoding and SetLogFile act on it, and registers it before creating the logger. Every
 * log function goes through Write, which passes null args so that the message is printed as it
 * stands.
 */
#include "CoreLibraryLog.h"

#include "ulmo/LogLevel.h"
#include "ulmo/LogTargetDefault.h"
#include "ulmo/LogTargetRegistry.h"
#include "ulmo/LogText.h"
#include "ulmo/Logger.h"

namespace {

constexpr const char* kLogName = "PlugroveCoreLib";

// Made by InitCoreLibraryLog and kept until the process ends.
ulmo::LogTargetDefault* gTarget = nullptr;
ulmo::Logger* gLogger = nullptr;

void Write(std::int32_t level, const char* message)
{
    if (gLogger && message)
        gLogger->LogV(level, nullptr, nullptr, message, nullptr);
}

} // namespace

// The logger is deleted first; deleting the target then takes it out of the registry and out of
// the default slot.
void InitCoreLibraryLog(const char* logFolder, const char* callerName)
{
    delete gLogger;
    gLogger = nullptr;
    delete gTarget; // leaves the registry and the default slot

    gTarget = new ulmo::LogTargetDefault(kLogName);
    ulmo::SetDefaultTarget(gTarget);
    // Must come before SetLogFile, because a file created there gets the byte-order mark of the
    // encoding in force at that moment.
    ulmo::LogTargetDefault::SetEncoding(0);
    const std::u16string folder = ulmo::FromUtf8(logFolder);
    ulmo::LogTargetDefault::SetLogFile(u"PGCL.log", folder.c_str());
    // Called after SetLogFile so the marker files are looked up by the stem "PGCL"; the
    // constructor used the stem "ULMO".
    gTarget->SetLevel(ulmo::kLevelWarn);
    // Register opens the default target, which is gTarget here.
    ulmo::LogTargetRegistry::Instance().Register();
    gLogger = new ulmo::Logger(kLogName);
    SetLogCallerName(callerName);
}

void SetLogCallerName(const char* callerName)
{
    if (gLogger)
        gLogger->SetContext2(callerName);
}

std::int32_t ToLogLevel(int kind)
{
    switch (kind) {
    case 0: return ulmo::kLevelFatal;
    case 1: return ulmo::kLevelError;
    case 2: return ulmo::kLevelWarn;
    case 3: return ulmo::kLevelInfo;
    case 4: return ulmo::kLevelDebug;
    case 5: return ulmo::kLevelTrace;
    default: return ulmo::kLevelError;
    }
}

// False before InitCoreLibraryLog. Example: kind 3 gives 30, below the threshold 40, so false
// unless a marker file lowered it.
bool IsLogLevelEnabled(int kind)
{
    return gTarget && ToLogLevel(kind) >= gTarget->GetLevel();
}

void LogDebug(const char* message) { Write(ulmo::kLevelDebug, message); }
void LogInfo(const char* message) { Write(ulmo::kLevelInfo, message); }
void LogWarn(const char* message) { Write(ulmo::kLevelWarn, message); }
void LogError(const char* message) { Write(ulmo::kLevelError, message); }
