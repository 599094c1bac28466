#include "CPMUnknown.h"
#include "IDThreading.h"
#include "IDTime.h"
#include "IQvLogging.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "LogFilePlacement.h"
#include "LogLine.h"
#include "QvStringUtils.h"
#include "QvWideFormat.h"
#include "RegularFile.h"
#include "SettingsLoad.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

const char* const kLevelNames[10] = {"all    ", "debug  ", "info   ", "-------", "-------",
                                     "warning", "-------", "timer  ", "ERROR  ", "FATAL  "};
const UTF16TextChar* const kWideLevelNames[10] = {u"all    ", u"debug  ", u"info   ", u"-------", u"-------",
                                                  u"warning", u"-------", u"timer  ", u"ERROR  ", u"FATAL  "};
/// The name of a level outside 0 to 9.
const char* const kOtherLevelName = "-------";
const UTF16TextChar* const kWideOtherLevelName = u"-------";

/// The area column's width when the settings name none, or one outside 0 to kMaxAreaWidth.
constexpr int32 kDefaultAreaWidth = 15;
/// The widest area column a settings file can ask for.
constexpr int32 kMaxAreaWidth = 1024;
/// How long lines are taken as not enabled after the log file could not be written, before one is tried
/// again.
constexpr uint64 kRetryTicks = 1000 * kIDTimeTicksPerMs;
/// How often a line asks whether the log path still names the open file (a file removed, moved or replaced
/// by another): asking costs more than writing a line, so it is asked once in this while, not per line.
constexpr uint64 kPathCheckTicks = 50 * kIDTimeTicksPerMs;

/// The system script (single-byte) as the host's strings read it: the byte of each code unit, and whether
/// every byte but NUL is one unit of its own, no two alike, so that a narrow area and a kept name match
/// exactly when their bytes do.
struct SystemScriptTable
{
    std::map<UTF16TextChar, char> bytes;
    bool oneToOne = true;

    static const SystemScriptTable& Get()
    {
        static const SystemScriptTable table;
        return table;
    }

    /// The bytes of a name; false when some character has no byte of its own.
    bool ToBytes(const std::u16string& name, std::string& out) const
    {
        out.clear();
        for (UTF16TextChar c : name) {
            const auto it = bytes.find(c);
            if (it == bytes.end())
                return false;
            out += it->second;
        }
        return true;
    }

private:
    SystemScriptTable()
    {
        for (int b = 1; b < 256; ++b) {
            const char text[2] = {static_cast<char>(b), '\0'};
            const std::u16string unit = SystemScriptToUTF16(text);
            if (unit.size() != 1 || unit[0] == 0 || !bytes.emplace(unit[0], static_cast<char>(b)).second)
                oneToOne = false;
        }
    }
};

/// Compares a kept name with a NUL-terminated area as their strings would compare: < 0, 0 or > 0.
template <class Unit, class Kept>
int CompareInPlace(const Kept& kept, const Unit* area)
{
    using Unsigned = typename std::make_unsigned<Unit>::type;
    const size_t n = kept.size();
    for (size_t i = 0;; ++i) {
        const Unsigned b = static_cast<Unsigned>(area[i]);
        if (i == n)
            return b == 0 ? 0 : -1;
        const Unsigned a = static_cast<Unsigned>(kept[i]);
        if (a != b)
            return b == 0 ? 1 : (a < b ? -1 : 1);
    }
}

/// Whether a sorted list holds a name equal to the area: a search that stops at the first equal name.
template <class Unit, class Kept>
bool SortedContains(const std::vector<Kept>& sorted, const Unit* area)
{
    size_t low = 0, high = sorted.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = CompareInPlace(sorted[middle], area);
        if (order == 0)
            return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

/// A filter of 256 bits over names: a name that was never added is told apart, mostly, by two bits of its
/// hash, before any name is compared.
class NameFilter
{
public:
    template <class Unit>
    void Add(const Unit* name)
    {
        const uint32 h = Hash(name);
        fBits[(h & 0xFF) >> 6] |= uint64(1) << (h & 63);
        fBits[((h >> 8) & 0xFF) >> 6] |= uint64(1) << ((h >> 8) & 63);
    }
    template <class Unit>
    bool MayHold(const Unit* name) const
    {
        const uint32 h = Hash(name);
        return (fBits[(h & 0xFF) >> 6] >> (h & 63) & 1) && (fBits[((h >> 8) & 0xFF) >> 6] >> ((h >> 8) & 63) & 1);
    }
    bool operator==(const NameFilter& o) const { return fBits == o.fBits; }

private:
    template <class Unit>
    static uint32 Hash(const Unit* name)
    {
        using Unsigned = typename std::make_unsigned<Unit>::type;
        uint32 h = 2166136261u;
        for (; *name; ++name)
            h = (h ^ static_cast<Unsigned>(*name)) * 16777619u;
        return h;
    }

    std::array<uint64, 4> fBits{};
};

/// A set of area names, kept as UTF-16 for wide areas and as bytes of the system script for narrow ones,
/// both sorted and filtered, so that deciding an area makes no string. Names are added in any order, and
/// the set is sorted once when all are in (Seal).
class AreaSet
{
public:
    void Insert(const std::u16string& name)
    {
        fNames.push_back(name);
        fWideFilter.Add(name.c_str());
        std::string bytes;
        if (SystemScriptTable::Get().ToBytes(name, bytes)) {
            fNarrowFilter.Add(bytes.c_str());
            fBytes.push_back(std::move(bytes));
        }
    }
    /// Sorts the names added and drops repeated ones; called once, before the set is read.
    void Seal()
    {
        SortUnique(fNames);
        SortUnique(fBytes);
    }
    bool Contains(const UTF16TextChar* area) const
    {
        const UTF16TextChar* key = area ? area : u"";
        return fWideFilter.MayHold(key) && SortedContains(fNames, key);
    }
    /// Only while SystemScriptTable says the script is one to one.
    bool ContainsBytes(const char* area) const
    {
        const char* key = area ? area : "";
        return fNarrowFilter.MayHold(key) && SortedContains(fBytes, key);
    }
    bool operator==(const AreaSet& o) const { return fNames == o.fNames; }

private:
    template <class Names>
    static void SortUnique(Names& names)
    {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    }

    NameFilter fWideFilter;
    NameFilter fNarrowFilter;
    std::vector<std::u16string> fNames;
    std::vector<std::string> fBytes;
};

/// What the settings say: read once per ReadSettings and then never changed, so that readers on other
/// threads always see one whole configuration.
struct LogConfig
{
    bool allAreas = false;
    AreaSet areas;
    AreaSet exAreas;
    int32 minLevel = 99;
    int32 areaWidth = kDefaultAreaWidth;
    std::string path; // UTF-8; empty: nothing is written
    bool narrowByBytes = false; // narrow areas are decided by their bytes (SystemScriptTable::oneToOne)

    bool operator==(const LogConfig& o) const
    {
        return allAreas == o.allAreas && areas == o.areas && exAreas == o.exAreas && minLevel == o.minLevel &&
               areaWidth == o.areaWidth && path == o.path;
    }
};

/// Appends a whole line to an open file, or nothing: a line cut short (a full disk, the file-size limit) is
/// taken back, so that the next line never continues it. False when the line is not in the file.
bool AppendLine(int fd, const std::string& text)
{
    size_t done = 0;
    off_t start = -1;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (done == 0) {
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            start = end < 0 ? -1 : end - n;
        }
        done += static_cast<size_t>(n);
    }
    if (done == text.size())
        return true;
    if (done > 0 && start >= 0 && ::ftruncate(fd, start) != 0) {
        // the cut line stays; the file is closed and the next line opens it again
    }
    return false;
}

/// The date and time parts of a line's stamp.
struct Stamp
{
    int32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
};

/// The stamps of lines, with the local parts of the last second asked for kept: splitting a time into local
/// parts and rebuilding it costs more than writing a line, and lines come many to a second.
class StampMaker
{
public:
    Stamp Of(const IDTime& now)
    {
        const int64 second = now.ToUnixSeconds();
        Stamp s;
        uint64 rebuilt = 0;
        bool rebuiltOk = false;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            if (!fKept || fSecond != second) {
                const IDTime whole = IDTime::FromUnixSeconds(second);
                whole.GetTime(&fParts.year, &fParts.month, &fParts.day, &fParts.hour, &fParts.minute, &fParts.second);
                IDTime again;
                fRebuiltOk = again.SetTime(fParts.year, fParts.month, fParts.day, fParts.hour, fParts.minute,
                                           fParts.second);
                fRebuilt = again.GetTicks();
                fSecond = second;
                fKept = true;
            }
            s = fParts;
            rebuilt = fRebuilt;
            rebuiltOk = fRebuiltOk;
        }
        int64 ms = -1;
        if (rebuiltOk)
            ms = static_cast<int64>(now.GetTicks() - rebuilt) / static_cast<int64>(kIDTimeTicksPerMs);
        if (ms < 0 || ms > 999) // a local time that occurs twice (the hour a clock goes back)
            ms = static_cast<int64>((now.GetTicks() / kIDTimeTicksPerMs) % 1000);
        s.ms = static_cast<int32>(ms);
        return s;
    }

private:
    std::mutex fMutex;
    bool fKept = false;
    int64 fSecond = 0;
    Stamp fParts;
    uint64 fRebuilt = 0;
    bool fRebuiltOk = false;
};

/// Writes the stamp and the context number as "%04d%02d%02d %02d:%02d:%02d.%03d %4u " prints them, without
/// the cost of the C library's formatter for the usual values; returns the length (below 64).
int FormatStampAndContext(char (&out)[64], const Stamp& s, unsigned context)
{
    const bool usual = s.year >= 0 && s.year <= 9999 && s.month >= 0 && s.month <= 99 && s.day >= 0 && s.day <= 99 &&
                       s.hour >= 0 && s.hour <= 99 && s.minute >= 0 && s.minute <= 99 && s.second >= 0 &&
                       s.second <= 99 && s.ms >= 0 && s.ms <= 999;
    if (!usual)
        return std::snprintf(out, sizeof out, "%04d%02d%02d %02d:%02d:%02d.%03d %4u ", s.year, s.month, s.day, s.hour,
                             s.minute, s.second, s.ms, context);
    char* o = out;
    auto digits = [&o](int32 value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            o[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        o += count;
    };
    digits(s.year, 4);
    digits(s.month, 2);
    digits(s.day, 2);
    *o++ = ' ';
    digits(s.hour, 2);
    *o++ = ':';
    digits(s.minute, 2);
    *o++ = ':';
    digits(s.second, 2);
    *o++ = '.';
    digits(s.ms, 3);
    *o++ = ' ';
    char number[16];
    int n = 0;
    do {
        number[n++] = static_cast<char>('0' + context % 10);
        context /= 10;
    } while (context != 0);
    for (int pad = n; pad < 4; ++pad)
        *o++ = ' ';
    while (n > 0)
        *o++ = number[--n];
    *o++ = ' ';
    return static_cast<int>(o - out);
}

/// The message of a narrow line, as the C runtime prints the format.
void AppendMessage(std::string& line, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int m = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (m >= 0 && static_cast<size_t>(m) < sizeof small) {
        line.append(small, static_cast<size_t>(m));
    } else if (m >= 0) {
        std::string big(static_cast<size_t>(m) + 1, '\0');
        va_copy(copy, args);
        std::vsnprintf(&big[0], big.size(), format, copy);
        va_end(copy);
        big.resize(static_cast<size_t>(m));
        line += big;
    }
}

/// What follows the head of a narrow line, as "%-*.*s %s\t%*s" and the format print it: the area in its
/// column, the level, the indent and the message; then the end of the line.
void AppendLineBody(std::string& line, int32 width, int32 level, int32 indent, const char* area, const char* format,
                    va_list args)
{
    const char* areaText = area ? area : "";
    const size_t shown = ::strnlen(areaText, static_cast<size_t>(width));
    line.append(areaText, shown);
    line.append(static_cast<size_t>(width) - shown, ' ');
    line += ' ';
    line += level >= 0 && level <= 9 ? kLevelNames[level] : kOtherLevelName;
    line += '\t';
    if (indent != 0)
        line.append(static_cast<size_t>(indent < 0 ? -static_cast<int64>(indent) : indent), ' ');
    if (format)
        AppendMessage(line, format, args);
    line += '\n';
}

/// The same for a wide line, as "%-*.*ls %ls\t%*s" and the format print it, in UTF-8.
void AppendLineBody(std::string& line, int32 width, int32 level, int32 indent, const UTF16TextChar* area,
                    const UTF16TextChar* format, va_list args)
{
    std::u16string text;
    text.reserve(128);
    QvWideFormat::Append(text, u"%-*.*ls ", width, width, area ? area : u"");
    text += level >= 0 && level <= 9 ? kWideLevelNames[level] : kWideOtherLevelName;
    text += u'\t';
    if (indent > 0)
        text.append(static_cast<size_t>(indent), u' ');
    QvWideFormat::AppendV(text, format, args);
    text += u'\n';
    QvWideFormat::AppendUTF8(line, text);
}

} // namespace

/// The plug-ins' logging service. A call that writes nothing costs a few loads: whether another plug-in's
/// logger takes over is asked again only when the host's interfaces change, the configuration is one
/// pointer, and areas are decided where the caller's text lies. The log file stays open between lines.
class Logging : public CPMUnknown<IQvLogging>
{
public:
    explicit Logging(IPMUnknown* boss) : CPMUnknown<IQvLogging>(boss), fGeneration(UtilsBoss::InterfaceGeneration())
    {
    }
    ~Logging() override;

    bool IsEnabled(const char* area, int32 level) override { return Enabled(area, level); }
    bool IsEnabled(const UTF16TextChar* area, int32 level) override { return Enabled(area, level); }
    void LogV(const char* area, int32 level, const char* format, va_list args) override
    {
        WriteLine(area, level, format, args);
    }
    void Log(const char* area, int32 level, const char* format, ...) override;
    void LogV(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, va_list args) override
    {
        WriteLine(area, level, format, args);
    }
    void Log(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, ...) override;
    void ReadSettings() override;
    void IncreaseIndent() override;
    void DecreaseIndent() override;
    int32 GetIndent() override;

private:
    /// The other plug-in's logging interface, when it is there (one reference).
    IQvLogging* QueryOther();
    /// The configuration in use, read first when it never was. Lines of the settings load itself read none:
    /// the load has the service read them once its document is in force.
    const LogConfig& Config()
    {
        if (!fSettingsRead.load(std::memory_order_acquire) && !SettingsLoad::OnThisThread())
            ReadFirstSettings();
        return *fConfig.load(std::memory_order_acquire);
    }
    /// Reads the settings unless another thread has read them meanwhile or a reading of this thread is going
    /// on (the settings load logs while it is called from a reading).
    void ReadFirstSettings();
    /// The configuration in use from now on: an equal one kept from before, or this one.
    const LogConfig* Keep(std::unique_ptr<LogConfig> config);
    static bool Decide(const LogConfig& config, const char* area);
    static bool Decide(const LogConfig& config, const UTF16TextChar* area);
    /// Whether a line of the area and level would be written, narrow or wide, or the other plug-in's logger's
    /// answer.
    template <class Unit>
    bool Enabled(const Unit* area, int32 level);
    /// Appends the line to the log file; a file that cannot be opened or written (a folder, a FIFO or a link
    /// at the path, a full disk) loses the line and holds the following ones back for a while (Broken).
    void Write(const LogConfig& config, const std::string& line, uint64 now);
    /// Opens the log file at the path, and its folder again when that went (under the log lock).
    void OpenFile(const std::string& path, uint64 now);
    /// Whether the path still names the open file, asked at most once in kPathCheckTicks (under the log lock).
    bool PathStillNamesFile(uint64 now);
    /// Whether the log file could not be written a moment ago: lines are then not enabled.
    bool Broken()
    {
        const uint64 since = fBrokenSince.load(std::memory_order_relaxed);
        if (since == 0)
            return false;
        IDTime now;
        now.CurrentTime();
        return now.GetTicks() < since + kRetryTicks;
    }
    /// Closes the open log file, so that the next line opens the file at the path again.
    void CloseFile();
    /// Writes one line, narrow or wide, or hands it to the other plug-in's logger: the stamp and context
    /// head, then the area, level, indent and message. Nothing without a log file; a line whose making
    /// throws is lost.
    template <class Unit>
    void WriteLine(const Unit* area, int32 level, const Unit* format, va_list args);

    static const LogConfig kResetConfig;

    std::atomic<bool> fSettingsRead{false}; // set when the first reading has put its configuration in use
    /// The configuration in use. Readers hold it without a count, so every configuration made lives as long
    /// as the service; equal ones are made once.
    std::atomic<const LogConfig*> fConfig{&kResetConfig};
    std::vector<std::unique_ptr<const LogConfig>> fConfigs; // under fReadMutex
    /// Whether the other plug-in's logger was there, and at which count of the host's interface changes:
    /// count * 2 + 1 when it was, count * 2 when not; 0 before the first look.
    std::atomic<uint64> fOther{0};
    const std::atomic<uint64>& fGeneration;
    std::recursive_mutex fReadMutex; // one ReadSettings at a time (a nested one comes from the same thread)
    int fReadDepth = 0;              // under fReadMutex: 2 while the settings load calls ReadSettings again

    // Written by every line: kept away from what every call reads.
    alignas(64) StampMaker fStamps;
    // The open log file, under the process-wide log lock.
    int fFile = -1;
    const LogConfig* fFileConfig = nullptr;
    std::string fFilePath;
    dev_t fFileDevice = 0;
    ino_t fFileInode = 0;
    uint64 fPathCheckedAt = 0; // host time ticks
    /// When a line last failed to reach the file (host time ticks); 0 when the last one did.
    std::atomic<uint64> fBrokenSince{0};

    alignas(64) std::atomic<int32> fIndent{0}; // changes often: kept away from what every call reads
};

const LogConfig Logging::kResetConfig;

Logging::~Logging()
{
    CloseFile();
}

IQvLogging* Logging::QueryOther()
{
    const uint64 generation = fGeneration.load(std::memory_order_acquire);
    if (fOther.load(std::memory_order_acquire) == generation * 2)
        return nullptr;
    IQvLogging* other = static_cast<IQvLogging*>(UtilsBoss::QueryUtils(PMIID(kOtherLoggingIID)));
    fOther.store(generation * 2 + (other ? 1 : 0), std::memory_order_release);
    return other;
}

bool Logging::Decide(const LogConfig& config, const char* area)
{
    if (!config.narrowByBytes) {
        const WideString wide(area ? area : "");
        return Decide(config, wide.GrabUTF16Buffer());
    }
    if (config.allAreas)
        return !config.exAreas.ContainsBytes(area) || config.areas.ContainsBytes(area);
    return config.areas.ContainsBytes(area);
}

bool Logging::Decide(const LogConfig& config, const UTF16TextChar* area)
{
    if (config.allAreas)
        return !config.exAreas.Contains(area) || config.areas.Contains(area);
    return config.areas.Contains(area);
}

template <class Unit>
bool Logging::Enabled(const Unit* area, int32 level)
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other)
        return other->IsEnabled(area, level);
    const LogConfig& config = Config();
    if (level < config.minLevel || config.path.empty() || Broken())
        return false;
    return Decide(config, area);
}

void Logging::OpenFile(const std::string& path, uint64 now)
{
    fFile = RegularFile::OpenToAppend(path);
    if (fFile < 0 && errno == ENOENT) {
        // The log folder went while logging: it is made again, as placing the log makes it. Another process
        // may make it at the same moment, which is as good.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0 &&
            (::mkdir(path.substr(0, slash).c_str(), 0755) == 0 || errno == EEXIST))
            fFile = RegularFile::OpenToAppend(path);
    }
    fFilePath = path;
    fPathCheckedAt = now;
    struct stat st;
    if (fFile >= 0 && ::fstat(fFile, &st) == 0) {
        fFileDevice = st.st_dev;
        fFileInode = st.st_ino;
    }
}

bool Logging::PathStillNamesFile(uint64 now)
{
    if (now >= fPathCheckedAt && now - fPathCheckedAt < kPathCheckTicks)
        return true;
    fPathCheckedAt = now;
    struct stat st;
    return ::lstat(fFilePath.c_str(), &st) == 0 && st.st_dev == fFileDevice && st.st_ino == fFileInode;
}

void Logging::Write(const LogConfig& config, const std::string& line, uint64 now)
{
    boost::lock_guard<boost::mutex> lock(LogFilePlacement::LogFileMutex());
    if (fFile >= 0 && ((fFileConfig != &config && fFilePath != config.path) || !PathStillNamesFile(now))) {
        ::close(fFile);
        fFile = -1;
    }
    if (fFile < 0)
        OpenFile(config.path, now);
    fFileConfig = &config;
    if (fFile >= 0 && AppendLine(fFile, line)) {
        fBrokenSince.store(0, std::memory_order_relaxed);
        return;
    }
    if (fFile >= 0)
        ::close(fFile); // the next line opens the file again
    fFile = -1;
    IDTime failedAt;
    failedAt.CurrentTime();
    fBrokenSince.store(failedAt.GetTicks() != 0 ? failedAt.GetTicks() : 1, std::memory_order_relaxed);
}

void Logging::CloseFile()
{
    boost::lock_guard<boost::mutex> lock(LogFilePlacement::LogFileMutex());
    if (fFile >= 0)
        ::close(fFile);
    fFile = -1;
    fFileConfig = nullptr;
    fFilePath.clear();
}

template <class Unit>
void Logging::WriteLine(const Unit* area, int32 level, const Unit* format, va_list args)
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other) {
        other->LogV(area, level, format, args);
        return;
    }
    const LogConfig& config = Config();
    if (config.path.empty())
        return;
    IDTime now;
    now.CurrentTime();
    try {
        char stamp[64];
        const int n = FormatStampAndContext(stamp, fStamps.Of(now), IDThreading::CurrentExecutionContextId());
        if (n < 0 || static_cast<size_t>(n) >= sizeof stamp)
            return;
        const int32 width = config.areaWidth; // 0 to kMaxAreaWidth
        std::string line;
        line.reserve(static_cast<size_t>(n) + static_cast<size_t>(width) + 160);
        line.assign(stamp, static_cast<size_t>(n));
        AppendLineBody(line, width, level, fIndent.load(std::memory_order_relaxed), area, format, args);
        Write(config, line, now.GetTicks());
    } catch (...) {
        // the line is lost
    }
}

void Logging::Log(const char* area, int32 level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(area, level, format, args);
    va_end(args);
}

void Logging::Log(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(area, level, format, args);
    va_end(args);
}

void Logging::ReadSettings()
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other) {
        other->ReadSettings();
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(fReadMutex);
    struct Depth
    {
        int& depth;
        ~Depth() { --depth; }
    } depth{++fReadDepth};
    // The configuration in use stays until the new one is whole: lines written meanwhile on other threads
    // follow it.
    fIndent.store(0);

    auto config = std::make_unique<LogConfig>();
    std::unique_ptr<WideString> rejectedWidth;
    config->narrowByBytes = SystemScriptTable::Get().oneToOne;
    {
        InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
        InterfacePtr<IQvXMLElement> section(settings ? settings->GetElement(WideString("Logging")) : nullptr);
        if (section) {
            WideString value;
            if (section->GetAttribute(WideString("allareas"), value))
                config->allAreas = QvStringUtils::ParseInt(value, nullptr, nullptr) == 1;
            int32 error = 0;
            if (section->GetAttribute(WideString("level"), value)) {
                const int32 level = QvStringUtils::ParseInt(value, &error, nullptr);
                if (error == 0)
                    config->minLevel = level;
            }
            config->areaWidth = kDefaultAreaWidth;
            if (section->GetAttribute(WideString("logareachars"), value)) {
                const int32 width = QvStringUtils::ParseInt(value, &error, nullptr);
                if (error == 0 && width >= 0 && width <= kMaxAreaWidth)
                    config->areaWidth = width;
                else
                    rejectedWidth.reset(new WideString(value));
            }
            InterfacePtr<IQvXMLElement> child(section->GetFirstChild());
            while (child) {
                WideString name;
                if (child->GetAttribute(WideString("name"), name)) {
                    const WideString kind = child->GetName();
                    if (QvStringUtils::IsEqualText(kind, WideString("Area"), false, false))
                        config->areas.Insert(name.UTF16());
                    else if (QvStringUtils::IsEqualText(kind, WideString("ExArea"), false, false))
                        config->exAreas.Insert(name.UTF16());
                }
                child.reset(child->GetNextSibling());
            }
            config->areas.Seal();
            config->exAreas.Seal();
        }
    }
    const PMString path = LogFilePlacement::ComputeLogPath();
    config->path = path.GetUTF8String();
    if (!path.IsEmpty() && IDThreading::IsMainThreadDomain()) {
        LogFilePlacement::MoveOldLogAside(path);
        // The open file may have moved: the next line begins the file at the path.
        CloseFile();
    }
    fBrokenSince.store(0, std::memory_order_relaxed);
    fConfig.store(Keep(std::move(config)), std::memory_order_release);
    fSettingsRead.store(true, std::memory_order_release);
    // The first reading makes the settings load, which reads them again inside it: one warning, from the
    // outer reading.
    if (rejectedWidth && fReadDepth == 1 && IsEnabled("default", kQvLogWarning))
        LogLineUnchecked(this, "default", kQvLogWarning,
            "<ReadSettings warning=[logareachars=[%s] is not a width from 0 to %d: the area column keeps %d "
            "characters]/>",
            rejectedWidth->GetUTF8String().c_str(), static_cast<int>(kMaxAreaWidth),
            static_cast<int>(kDefaultAreaWidth));
}

void Logging::ReadFirstSettings()
{
    std::lock_guard<std::recursive_mutex> guard(fReadMutex);
    if (!fSettingsRead.load(std::memory_order_acquire) && fReadDepth == 0)
        ReadSettings();
}

const LogConfig* Logging::Keep(std::unique_ptr<LogConfig> config)
{
    for (const std::unique_ptr<const LogConfig>& kept : fConfigs)
        if (*kept == *config)
            return kept.get();
    fConfigs.push_back(std::move(config));
    return fConfigs.back().get();
}

void Logging::IncreaseIndent()
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other) {
        other->IncreaseIndent();
        return;
    }
    fIndent.fetch_add(2);
}

void Logging::DecreaseIndent()
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other) {
        other->DecreaseIndent();
        return;
    }
    int32 current = fIndent.load();
    while (!fIndent.compare_exchange_weak(current, current - 2 < 0 ? 0 : current - 2)) {
    }
}

int32 Logging::GetIndent()
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other)
        return other->GetIndent();
    return fIndent.load();
}

CREATE_PMINTERFACE(Logging, kLoggingImpl);
