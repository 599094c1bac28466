#pragma once
#include "ulmo/LogTargetBase.h"
#include "ulmo/TimedMutex.h"

#include <memory>

namespace platform {
class NamedMutex;
}

namespace ulmo {

/// The file target: filters by threshold, serialises appends across threads and processes with a lock file
/// beside the log, masks credentials and tokens, writes one line per record with a single write, and rotates
/// the file into dated copies once it reaches its size limit, purging older copies.
/// No failure reaches the caller: records that cannot be written are dropped.
class LogTargetDefault : public LogTargetBase
{
public:
    /// name: UTF-8 registry key (nullptr: empty). The threshold starts at 30 with the marker files of
    /// "ULMO.log" applied.
    explicit LogTargetDefault(const char* name = nullptr);
    /// Leaves the registry and stops being the default target.
    ~LogTargetDefault() override;

    /// On the default target: the log becomes folder + fileName (UTF-16). fileName null or empty keeps the
    /// current name; a name with a folder part disables the target. An empty folder means
    /// <temporary folder>/Nimbrel/Zarn, created private to the user. Creates the file with its byte-order
    /// mark when missing. Returns the new enabled flag; false without a default target.
    static bool SetLogFile(const char16_t* fileName, const char16_t* folder);
    /// On the default target: 0 = UTF-8, 1 = UTF-16 little-endian.
    static void SetEncoding(std::int32_t encoding);

    /// Threshold := level, then lowered by marker files (owned by the current user) in the temporary folder:
    /// <stem>.trace gives 10; <stem>.debug gives 20 when level is above 20 (and ends the search);
    /// viv.trace gives 10; viv.debug gives 20 when level is above 20.
    void SetLevel(std::int32_t level);

    bool OpenFile(int& handle) override;
    bool Open() override;
    bool Close() override;
    bool WriteRecord(std::int32_t level, const LogContext& context, const char* detail1, const char* detail2,
                     const char* format, va_list* args, std::uint64_t timeMs, bool lock) override;
    bool WriteRecord(std::int32_t level, const LogContext& context, const char16_t* detail1,
                     const char16_t* detail2, const char16_t* format, va_list* args, std::uint64_t timeMs,
                     bool lock) override;
    void WriteHeader(std::int32_t level, const LogContext& context, const LogHeader* header, bool lock) override;
    /// Appends the UTF-8 text and CR LF in one write.
    virtual bool WriteLine(const std::string& text);
    /// Appends the text and CR LF as UTF-16 little-endian in one write.
    virtual bool WriteLine(const std::u16string& text);

    /// The log file's path (UTF-8); empty until set or opened.
    const std::string& LogFilePath() const { return fFullPath; }
    /// The lock file that serialises writers: "." + file name + ".lock" beside the log.
    std::string LockFilePath() const;
    /// False once a lock could not be taken in time: the target then writes nothing more.
    bool IsMutexUsable() const { return fMutexUsable.load(); }

    /// The dated name of a log path: "<path without extension> yyyy-M-d hh-mm-ss<extension>" in local time.
    static std::string DatedName(const std::string& path, std::int64_t timeMs);
    /// The size at which a log is rotated for a threshold.
    static std::int64_t SizeLimit(std::int32_t threshold);

private:
    bool WriteLocked(std::int32_t level, const LogContext& context, const std::u16string& detail1,
                     const std::u16string& detail2, const std::u16string& message, std::uint64_t timeMs);
    bool Lock();
    void Unlock();
    void CheckSizeIfDue();
    bool CheckSize();
    void PurgeLogs();
    void ArchiveLog();
    std::u16string FormatRecord(std::int32_t level, const LogContext& context, const std::u16string& detail1,
                                const std::u16string& detail2, std::u16string message, std::uint64_t timeMs);
    /// Writes the header's lines; header is the caller's own copy.
    void WriteStoredHeader(std::int32_t level, const LogContext& context, const LogHeader& header, bool lock);

    std::unique_ptr<platform::NamedMutex> fMutex;
    TimedMutex fThreadMutex;
    LogHeader fHeader;
    bool fRotated = false;
    std::atomic<bool> fMutexUsable{true};
    std::int64_t fLastSizeCheck = 0;
    std::int64_t fLastRecordTime = 0;
};

/// The process-wide default target on which SetLogFile, SetEncoding and LogTargetRegistry::Register act.
LogTargetDefault* DefaultTarget();
/// Makes target the default target (nullptr: none). The caller keeps ownership.
void SetDefaultTarget(LogTargetDefault* target);

} // namespace ulmo
