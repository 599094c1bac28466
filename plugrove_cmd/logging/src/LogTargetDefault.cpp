/*
 * Implements the file target. SetLogFile and SetEncoding choose the path and the encoding of the
 * default target, and Open fills in a missing path, opens the descriptor and creates the named
 * lock. Each WriteRecord filters by threshold, takes the thread lock and then the cross-process
 * lock, checks the size when due, repeats the stored header after a rotation, and writes one
 * formatted line. A rotation copies the log into a dated sibling through the open descriptor,
 * empties and reopens it, and purges older copies. fRotated, fHeader and the two time fields are
 * shared by writers under the thread lock.
 */
#include "ulmo/LogTargetDefault.h"

#include "LogFiles.h"
#include "ulmo/LogClock.h"
#include "ulmo/LogLevel.h"
#include "ulmo/LogTargetRegistry.h"
#include "ulmo/LogText.h"

#include "KnownFolders.h"
#include "NamedMutex.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <mutex>
#include <string>
#include <vector>

namespace ulmo {
namespace {

// The wait for both the thread lock and the process lock; a timeout disables every later locked
// write (see Lock).
constexpr int kMutexWaitMs = 2000;
// Compared against record times in seconds, so the interval counts only while records arrive.
constexpr std::int64_t kSizeCheckIntervalSeconds = 900;
// CheckSize reads this file in the log's folder for its contents; SetLevel separately looks for a
// file of the same name in the temporary folder.
constexpr const char* kKeepMarker = "viv.trace";
// Replaces the whole message of a record that looks like it carries a token (see FormatRecord).
constexpr const char* kSkippedTokenMessage = "Found access/device token. Log skipped.";

// The destructor clears this slot by compare-and-exchange, so it is emptied only while it still
// points at the target being destroyed.
std::atomic<LogTargetDefault*> gDefaultTarget{nullptr};

// Marks written at the start of a new or empty log: UTF-8, and UTF-16 little-endian.
const unsigned char kBomUtf8[] = {0xEF, 0xBB, 0xBF};
const unsigned char kBomUtf16[] = {0xFF, 0xFE};

void CloseHandle(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

/// The file name without its extension.
std::string StemOf(const std::string& name)
{
    return name.substr(0, name.size() - files::ExtensionOf(name).size());
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// Whether name has the form of a dated copy of a log: stem, a blank, date and time made of digits, "-" and
/// blanks, then the log's extension.
bool IsDatedCopyName(const std::string& name, const std::string& stem, const std::string& extension)
{
    // The length test makes sure the middle part is not empty. Example with stem "a" and extension
    // ".log": "a 12-3 4.log" matches, while "a .log" and "a x.log" do not.
    if (name.size() <= stem.size() + 1 + extension.size() || !StartsWith(name, stem + " "))
        return false;
    if (name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::string middle = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
    return std::all_of(middle.begin(), middle.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == ' '; });
}

// Whether the open file is a regular file of the current user: a log is never written through a link, a
// device or somebody else's file.
bool IsOwnRegularFile(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Copies the open log, from its start, into the dated copy.
bool CopyFileContents(int from, const std::string& to)
{
    // Opened without O_EXCL in append mode, so an existing dated file of the user is appended to,
    // not replaced.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    bool ok = out >= 0 && IsOwnRegularFile(out);
    char chunk[4096];
    // pread starts at offset 0 and names each offset itself, so the copy begins at the start of
    // the file whatever the descriptor's position; the loop ends at end of file or at the first
    // error.
    for (off_t offset = 0; ok;) {
        const ssize_t n = ::pread(from, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        ok = files::WriteAll(out, chunk, std::size_t(n));
        offset += n;
    }
    // A failed close counts as a failed copy, and CheckSize then does not truncate the log.
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    return ok;
}

// Keeps the descriptor only when it is the user's own regular file.
bool Accept(int& fd)
{
    // A refused descriptor is closed and set to -1, so false always leaves fd at -1.
    if (fd >= 0 && !IsOwnRegularFile(fd))
        CloseHandle(fd);
    return fd >= 0;
}

// Gives an empty log (made by another program, or emptied by a rotation) the mark before its first record, as
// a new log has. The lock on the file keeps two processes that open it at once from writing two marks.
bool MarkIfEmpty(int fd, const unsigned char* mark, std::size_t size)
{
    // flock is retried on EINTR; only any other failure gives up.
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0)
        return false;
    struct stat st{};
    // The size is read only while the lock is held, so the second of two openers sees the first
    // one's mark and writes nothing.
    const bool marked = ::fstat(fd, &st) == 0 && (st.st_size > 0 || files::WriteAll(fd, mark, size));
    ::flock(fd, LOCK_UN);
    return marked;
}

} // namespace

LogTargetDefault* DefaultTarget()
{
    return gDefaultTarget.load();
}

void SetDefaultTarget(LogTargetDefault* target)
{
    gDefaultTarget.store(target);
}

LogTargetDefault::LogTargetDefault(const char* name)
{
    // Runs while fFileName is still "ULMO.log", so the markers are looked up by the stem "ULMO";
    // another file name needs a later SetLevel.
    SetLevel(kLevelInfo);
    fName = FromUtf8(name);
}

LogTargetDefault::~LogTargetDefault()
{
    LogTargetDefault* self = this;
    // Clears the default slot only when it holds this target, so destroying a target that is not
    // the default leaves the slot alone.
    gDefaultTarget.compare_exchange_strong(self, nullptr);
    LogTargetRegistry::Instance().Unregister(this);
    Close();
}

// 50 MiB at TRACE, 20 MiB at DEBUG and 10 MiB at any other threshold; example: thresholds 30 and
// 40 both give 10485760.
std::int64_t LogTargetDefault::SizeLimit(std::int32_t threshold)
{
    if (threshold == kLevelTrace)
        return 52428800;
    if (threshold == kLevelDebug)
        return 20971520;
    return 10485760;
}

std::string LogTargetDefault::DatedName(const std::string& path, std::int64_t timeMs)
{
    // The extension is taken from the last component, so a dot in a folder name never counts.
    // Example: "/l/PGCL.log" at 9:05:07 local time gives "/l/PGCL <y-M-d> 09-05-07.log".
    const std::string extension = files::ExtensionOf(files::LastComponent(path));
    const files::LocalTime t = files::ToLocalTime(timeMs);
    char clock[32];
    std::snprintf(clock, sizeof clock, " %02d-%02d-%02d", t.hour, t.minute, t.second);
    return path.substr(0, path.size() - extension.size()) + " " + files::DateText(t) + clock + extension;
}

std::string LogTargetDefault::LockFilePath() const
{
    // Before any path is set the lock lies in the temporary folder. Example: "/l/PGCL.log" gives
    // "/l/.PGCL.log.lock".
    const std::string folder = fFullPath.empty() ? platform::TempFolder() : files::FolderOf(fFullPath);
    return platform::JoinPath(folder, "." + fFileName + ".lock");
}

bool LogTargetDefault::SetLogFile(const char16_t* fileName, const char16_t* folder)
{
    LogTargetDefault* target = DefaultTarget();
    if (!target)
        return false;
    std::string name = target->fFileName;
    if (fileName && *fileName) {
        name = ToUtf8(fileName);
        // A name that converts to empty (invalid UTF-16), ".", "..", or one holding either slash
        // disables the target and leaves its path unchanged.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
            target->fEnabled = false;
            return false;
        }
    }
    std::string path = folder ? ToUtf8(folder) : std::string();
    // A null, empty or invalid folder falls back to the temporary subfolder; if MakeFolders fails
    // there, OpenFile cannot create the file and the target ends up disabled.
    if (path.empty()) {
        path = platform::JoinPath(platform::TempFolder(), "Nimbrel/Zarn");
        files::MakeFolders(path);
    }
    // The old descriptor is closed before the path changes; if the reopen fails, the target has no
    // descriptor and WriteLine returns false.
    CloseHandle(target->fFile);
    target->fFullPath = platform::JoinPath(path, name);
    target->fFileName = files::LastComponent(target->fFullPath);
    bool ok;
    // An opened target gets a descriptor at once and, if it had a lock, a new lock beside the new
    // path. An unopened target only checks that the file opens or can be created, which also
    // creates it with its mark.
    if (target->fOpened) {
        ok = target->OpenFile(target->fFile);
        if (target->fMutex)
            target->fMutex = std::make_unique<platform::NamedMutex>(target->LockFilePath());
    } else {
        int scratch = -1;
        ok = target->OpenFile(scratch);
        CloseHandle(scratch);
    }
    // The result replaces the enabled flag, so a later successful call re-enables a disabled
    // target.
    target->fEnabled = ok;
    return ok;
}

void LogTargetDefault::SetEncoding(std::int32_t encoding)
{
    // Any non-zero value means UTF-16. The encoding affects only files created or checked after
    // the call; an existing file is not converted.
    if (LogTargetDefault* target = DefaultTarget())
        target->fEncoding = encoding == 0 ? 0 : 1;
}

void LogTargetDefault::SetLevel(std::int32_t level)
{
    fLevel = level;
    const std::string temp = platform::TempFolder();
    if (temp.empty())
        return;
    const std::string stem = StemOf(fFileName);
    auto marker = [&](const std::string& name) { return files::IsOwnedMarker(platform::JoinPath(temp, name)); };
    // The first marker found decides the threshold. Example: level 40 with only PGCL.debug gives
    // 20; level 10 with PGCL.debug stays 10 and the viv markers are not checked. Without a
    // temporary folder the level stays as given.
    if (marker(stem + ".trace")) {
        fLevel = kLevelTrace;
    } else if (marker(stem + ".debug")) {
        if (level > kLevelDebug)
            fLevel = kLevelDebug;
    } else if (marker("viv.trace")) {
        fLevel = kLevelTrace;
    } else if (marker("viv.debug") && level > kLevelDebug) {
        fLevel = kLevelDebug;
    }
}

bool LogTargetDefault::OpenFile(int& handle)
{
    // Any descriptor already in handle is closed first; every path that returns false leaves
    // handle at -1.
    CloseHandle(handle);
    if (fFullPath.empty())
        return false;
    // Never through a link; a FIFO or device in its place is refused without blocking.
    constexpr int kFlags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // A UTF-16 log that is not empty and starts with neither mark, such as a UTF-8 log, is renamed
    // to its dated name, so the open below creates a new file.
    if (fEncoding == 1) {
        // A UTF-16 log must start with a byte-order mark; anything else is moved aside.
        int in = ::open(fFullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (Accept(in)) {
            unsigned char head[2] = {0, 0};
            const ssize_t n = ::read(in, head, 2);
            ::close(in);
            const bool bom = n == 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
            // An empty file (n 0) stays in place and is marked below; a failed read (n -1) also
            // leaves the file in place.
            if (n > 0 && !bom)
                ArchiveLog();
        }
    }
    handle = ::open(fFullPath.c_str(), kFlags);
    if (handle >= 0) {
        // In UTF-8 mode an existing file is used as it is, and no mark is added.
        if (Accept(handle) && fEncoding == 1 && !MarkIfEmpty(handle, kBomUtf16, sizeof kBomUtf16))
            CloseHandle(handle);
        return handle >= 0;
    }
    // Only a missing file is created; any other open error, such as a link in the way or a denied
    // permission, gives false.
    if (errno != ENOENT)
        return false;
    // A new log appears under its name only with its byte-order mark in place: it is made under a name of
    // this process's own and linked into place, so that no other process appends before the mark.
    static std::atomic<unsigned> made{0};
    // The pid keeps processes apart, and the counter keeps two opens within one process from
    // picking the same temporary name.
    const std::string fresh = fFullPath + ".new." + std::to_string(::getpid()) + "." + std::to_string(made++);
    handle = ::open(fresh.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (handle < 0)
        return false;
    const bool marked = fEncoding == 0 ? files::WriteAll(handle, kBomUtf8, sizeof kBomUtf8)
                                       : files::WriteAll(handle, kBomUtf16, sizeof kBomUtf16);
    // link, unlike rename, fails with EEXIST rather than replacing a log that another process has
    // created in the meantime.
    const bool placed = marked && ::link(fresh.c_str(), fFullPath.c_str()) == 0;
    // Saved before unlink can change errno.
    const int linkError = errno;
    ::unlink(fresh.c_str());
    if (placed)
        return true;
    CloseHandle(handle);
    if (!marked || linkError != EEXIST)
        return false;
    handle = ::open(fFullPath.c_str(), kFlags); // created by another process in between
    return Accept(handle);
}

void LogTargetDefault::ArchiveLog()
{
    const std::string dated = DatedName(fFullPath, NowMilliseconds());
    // Nothing is renamed when a dated copy from the same second already exists; the file then
    // stays under its name.
    if (!fFullPath.empty() && !dated.empty() && !files::Exists(dated))
        ::rename(fFullPath.c_str(), dated.c_str());
}

bool LogTargetDefault::Lock()
{
    // Thread lock first, then the cross-process lock on the lock file. Any failure, including
    // having no named lock because the target was never opened, clears fMutexUsable for good, and
    // every later locked write is then dropped.
    if (!fMutex || !fMutexUsable.load()) {
        fMutexUsable = false;
        return false;
    }
    if (!fThreadMutex.try_lock_for(std::chrono::milliseconds(kMutexWaitMs))) {
        fMutexUsable = false;
        return false;
    }
    // The flag is read again after the thread wait, since another thread may have cleared it
    // meanwhile.
    if (!fMutexUsable.load() || !fMutex->Lock(kMutexWaitMs)) {
        fMutexUsable = false;
        fThreadMutex.unlock();
        return false;
    }
    return true;
}

// Releases in the reverse order of Lock; call it only after Lock returned true, because fMutex is
// dereferenced.
void LogTargetDefault::Unlock()
{
    fMutex->Unlock();
    fThreadMutex.unlock();
}

bool LogTargetDefault::Open()
{
    // A target disabled by a bad file name or a failed SetLogFile does not open.
    if (!fEnabled)
        return false;
    // Without a path the log goes straight into the temporary folder under fFileName, not into the
    // subfolder SetLogFile uses.
    if (fFullPath.empty()) {
        const std::string temp = platform::TempFolder();
        if (!files::MakeFolders(temp))
            return false;
        fFullPath = platform::JoinPath(temp, fFileName);
    }
    if (fFile < 0 && !OpenFile(fFile))
        return false;
    if (!fMutex)
        fMutex = std::make_unique<platform::NamedMutex>(LockFilePath());
    // Both times start equal, so CheckSizeIfDue first checks 900 s of record time later; the check
    // below handles a log that is already too large when it is opened.
    fLastSizeCheck = fLastRecordTime = NowMilliseconds() / 1000;
    // If the lock times out the target is still marked opened, but every later locked write is
    // dropped.
    if (Lock()) {
        CheckSize();
        Unlock();
    }
    fOpened = true;
    return true;
}

// Can be called again: it always leaves no descriptor and no lock, and always returns true.
bool LogTargetDefault::Close()
{
    CloseHandle(fFile);
    fMutex.reset();
    fOpened = false;
    return true;
}

bool LogTargetDefault::CheckSize()
{
    // Holds up to 9 bytes and a terminating zero. Only a file of exactly "keeplogs" matches;
    // "keeplogs" followed by a newline does not, and purging then goes ahead.
    char keep[10] = {};
    files::ReadOwnedFile(platform::JoinPath(files::FolderOf(fFullPath), kKeepMarker), keep, 9);

    // The size and the content are taken through the open descriptor, and only while the path still names
    // that file; the log is never reopened or truncated by its path.
    struct stat held{}, named{};
    if (fFile < 0 || ::fstat(fFile, &held) != 0 || ::lstat(fFullPath.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return false;
    // Example at threshold 30: a file of 10485759 bytes is kept and one of 10485760 bytes is
    // rotated. The current threshold is used, so lowering it to TRACE raises the limit to 50 MiB.
    if (held.st_size < SizeLimit(fLevel.load()))
        return false;

    // Set before the copy, so the next record repeats the stored header even when the copy or the
    // reopen fails.
    fRotated = true;
    // The log is emptied only after a complete copy; after a failed copy it keeps all its
    // contents.
    if (CopyFileContents(fFile, DatedName(fFullPath, NowMilliseconds())))
        (void)::ftruncate(fFile, 0);
    // In UTF-16 mode the reopen gives the emptied file its mark again through MarkIfEmpty.
    CloseHandle(fFile);
    const bool ok = OpenFile(fFile);
    if (std::strcmp(keep, "keeplogs") != 0)
        PurgeLogs();
    // True only when a rotation happened and the file was reopened; any other case gives false.
    return ok;
}

void LogTargetDefault::PurgeLogs()
{
    // Deletes dated copies not dated today or yesterday in local time, then keeps only the three
    // greatest names among the live log and the copies that are left.
    const std::string folder = files::FolderOf(fFullPath);
    const std::string current = files::LastComponent(fFullPath);
    const std::string extension = files::ExtensionOf(current);
    const std::string stem = StemOf(current);
    const std::int64_t now = NowMilliseconds();
    // Prefixes made of the stem, a blank and the unpadded "y-M-d"; yesterday is taken as now minus
    // 24 hours.
    const std::string today = stem + " " + files::DateText(files::ToLocalTime(now));
    const std::string yesterday = stem + " " + files::DateText(files::ToLocalTime(now - 86400 * 1000LL));

    // If the folder cannot be listed, nothing is purged.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> keep;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The live log always goes into the list that is sorted below.
        if (name == current) {
            keep.push_back(name);
            continue;
        }
        if (!IsDatedCopyName(name, stem, extension))
            continue;
        // A prefix test on the unpadded date text.
        if (StartsWith(name, today) || StartsWith(name, yesterday))
            keep.push_back(name);
        else
            ::unlink(platform::JoinPath(folder, name).c_str());
    }
    ::closedir(dir);
    // std::string compares bytes; UTF-8 byte order equals code-point order, as UTF-16 order is for these names.
    std::sort(keep.begin(), keep.end());
    // Deletes all but the last three sorted names. A blank sorts before '.', so when the log has
    // an extension every dated copy sorts before the live log, which then stays together with the
    // two greatest copies.
    for (std::size_t i = 0; i + 3 < keep.size(); ++i)
        ::unlink(platform::JoinPath(folder, keep[i]).c_str());
}

void LogTargetDefault::WriteHeader(std::int32_t level, const LogContext& context, const LogHeader* header,
                                   bool lock)
{
    // Writers read the rotated flag and copy the stored header under the thread lock; a caller that asks for
    // locking changes them under it too (a caller that does not already holds it).
    std::unique_lock<TimedMutex> guard;
    if (lock) {
        guard = std::unique_lock<TimedMutex>(fThreadMutex, std::chrono::milliseconds(kMutexWaitMs));
        // A timeout disables the target, as a failed Lock does, and no header is written.
        if (!guard.owns_lock()) {
            fMutexUsable = false;
            return;
        }
    }
    // Cleared first, so the WriteRecord calls made by WriteStoredHeader below do not write the
    // header again.
    fRotated = false;
    // A storing header merges into the stored one: a non-empty title or footer replaces the stored
    // one, and entries are added or overwritten by key but never removed.
    if (header && header->store) {
        if (!header->title.empty())
            fHeader.title = header->title;
        if (!header->footer.empty())
            fHeader.footer = header->footer;
        for (const auto& entry : header->entries)
            fHeader.entries[entry.first] = entry.second;
    }
    // A header without store is written as given; a storing header or nullptr writes the merged
    // stored header, which is what a rotation writes when WriteRecord passes nullptr.
    const LogHeader copy = header && !header->store ? *header : fHeader; // its lines take the lock one by one
    if (guard.owns_lock())
        guard.unlock();
    // lock is false on the rotation path, because WriteRecord already holds both locks there.
    WriteStoredHeader(level, context, copy, lock);
}

void LogTargetDefault::WriteStoredHeader(std::int32_t level, const LogContext& context, const LogHeader& header,
                                         bool lock)
{
    // Each line is its own record with empty details, the current time and text printed as it
    // stands. Lines still pass the threshold, so a rotation header at INFO is dropped under a WARN
    // threshold.
    if (!header.title.empty())
        WriteRecord(level, context, u"", u"", header.title.c_str(), nullptr, 0, lock);
    for (const auto& entry : header.entries) {
        // Example: key u"Host=" and value u"x" give the line "Host=x"; the lines follow the map's
        // key order.
        const std::u16string line = entry.first + entry.second;
        WriteRecord(level, context, u"", u"", line.c_str(), nullptr, 0, lock);
    }
    if (!header.footer.empty())
        WriteRecord(level, context, u"", u"", header.footer.c_str(), nullptr, 0, lock);
}

bool LogTargetDefault::WriteRecord(std::int32_t level, const LogContext& context, const char* detail1,
                                   const char* detail2, const char* format, va_list* args, std::uint64_t timeMs,
                                   bool lock)
{
    // Always returns true, whether the record is filtered out, a lock times out or the write
    // fails. Example: with threshold 40 a record at 30 is dropped before any formatting.
    if (fLevel.load() > level)
        return true;
    // A caller passing lock false must already hold both locks, as the header path does.
    if (lock && !Lock())
        return true;
    // The size check runs only on locked writes and inside both locks, so a rotation never falls
    // between another writer's lock and its append.
    if (lock)
        CheckSizeIfDue();
    // Written before the record and under the same locks, so a rotated file begins with the header
    // lines.
    if (fRotated)
        WriteHeader(kLevelInfo, context, nullptr, false);
    std::u16string message;
    // FromUtf8 is strict: invalid UTF-8 in the format or in the printed output gives an empty
    // message, not part of one.
    if (format)
        message = args ? FromUtf8(FormatNarrow(format, *args)) : FromUtf8(format);
    // A null format still writes a line, with an empty message.
    WriteLocked(level, context, FromUtf8(detail1), FromUtf8(detail2), message, timeMs);
    if (lock)
        Unlock();
    return true;
}

bool LogTargetDefault::WriteRecord(std::int32_t level, const LogContext& context, const char16_t* detail1,
                                   const char16_t* detail2, const char16_t* format, va_list* args,
                                   std::uint64_t timeMs, bool lock)
{
    if (fLevel.load() > level)
        return true;
    if (lock && !Lock())
        return true;
    if (lock)
        CheckSizeIfDue();
    if (fRotated)
        WriteHeader(kLevelInfo, context, nullptr, false);
    std::u16string message;
    if (format)
        message = args ? FormatWide(format, *args) : std::u16string(format);
    // Null details become empty texts; the narrow form gets the same result from FromUtf8.
    WriteLocked(level, context, detail1 ? detail1 : u"", detail2 ? detail2 : u"", message, timeMs);
    if (lock)
        Unlock();
    return true;
}

void LogTargetDefault::CheckSizeIfDue()
{
    // fLastSizeCheck moves only when CheckSize returns true, that is after a rotation that
    // reopened the file. While the log stays under its limit, every locked record after the first
    // 900 s runs the check.
    if (fLastRecordTime - fLastSizeCheck >= kSizeCheckIntervalSeconds && CheckSize())
        fLastSizeCheck = fLastRecordTime;
}

bool LogTargetDefault::WriteLocked(std::int32_t level, const LogContext& context, const std::u16string& detail1,
                                   const std::u16string& detail2, const std::u16string& message,
                                   std::uint64_t timeMs)
{
    // The line is always built in UTF-16 and converted only at the end, so both encodings share
    // one layout.
    const std::u16string line = FormatRecord(level, context, detail1, detail2, message, timeMs);
    return fEncoding == 0 ? WriteLine(ToUtf8(line)) : WriteLine(line);
}

std::u16string LogTargetDefault::FormatRecord(std::int32_t level, const LogContext& context,
                                              const std::u16string& detail1, const std::u16string& detail2,
                                              std::u16string message, std::uint64_t timeMs)
{
    // timeMs 0 means now. fLastRecordTime is updated for header lines too, and CheckSizeIfDue
    // measures from it.
    const std::int64_t ms = timeMs ? std::int64_t(timeMs) : NowMilliseconds();
    fLastRecordTime = ms / 1000;
    const files::LocalTime t = files::ToLocalTime(ms);
    // Example: 9:05:07 and 42 ms print as "09:05:07:042", and the year prints as its last two
    // digits.
    char stamp[64];
    // The C locale's "%x %X", then the milliseconds.
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d:%03d", t.month, t.day, t.year % 100, t.hour,
                  t.minute, t.second, t.millisecond);

    // A message holding "eyJ" and then ".eyJ" starting at or after it is replaced whole and
    // printed as WARN; the threshold has already been applied to the original level. Example: "a
    // eyJx.eyJy" is replaced, while "x.eyJ" is not, because its ".eyJ" starts before its first
    // "eyJ".
    const std::size_t token = message.find(u"eyJ");
    if (token != std::u16string::npos && message.find(u".eyJ", token) != std::u16string::npos) {
        message = FromUtf8(kSkippedTokenMessage);
        level = kLevelWarn;
    } else {
        message = MaskTags(std::move(message));
    }

    // The kernel's thread id from gettid.
    const std::u16string threadId = FromUtf8(std::to_string(static_cast<long>(::syscall(SYS_gettid))));
    // Field order: stamp, [LEVEL], c1 to c4, detail1, detail2, thread id and message, each after
    // fSeparator. Empty fields keep their separators, so every line has the same number of fields.
    std::u16string line;
    line.reserve(64 + context.c1.size() + context.c2.size() + context.c3.size() + context.c4.size() +
                 detail1.size() + detail2.size() + message.size());
    line += FromUtf8(stamp);
    line += fSeparator + u"[" + LevelName(level) + u"]";
    for (const std::u16string* field : {&context.c1, &context.c2, &context.c3, &context.c4, &detail1, &detail2,
                                        &threadId})
        line += fSeparator + *field;
    line += fSeparator + message;
    return line;
}

bool LogTargetDefault::WriteLine(const std::string& text)
{
    if (fFile < 0)
        return false;
    std::string line;
    line.reserve(text.size() + 2);
    // The text and CR LF go into one buffer so that they are appended by a single write call.
    line += text;
    line += "\r\n";
    return files::WriteAll(fFile, line.data(), line.size());
}

bool LogTargetDefault::WriteLine(const std::u16string& text)
{
    if (fFile < 0)
        return false;
    std::string bytes;
    bytes.reserve((text.size() + 2) * 2);
    // Low byte first, then high byte, so the bytes are little-endian on any host; a surrogate pair
    // is written unit by unit.
    auto put = [&bytes](char16_t u) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    };
    for (char16_t u : text)
        put(u);
    put(u'\r');
    put(u'\n');
    return files::WriteAll(fFile, bytes.data(), bytes.size());
}

} // namespace ulmo
