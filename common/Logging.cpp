/*
 * Writes the plug-ins' log lines to one file, or hands each call to another logging interface on
 * the utilities boss whenever one is registered. Settings are read lazily on first use into an
 * immutable LogConfig that is swapped whole through atomic shared_ptr operations, so each call
 * works on one consistent snapshot even while ReadSettings runs on another thread. IsEnabled
 * filters by level and area. LogV builds a line of date stamp, execution context id, padded area,
 * level name and indentation, then the formatted message, and appends it under the shared log-file
 * mutex.
 */
#include "CPMUnknown.h"
#include "IDThreading.h"
#include "IDTime.h"
#include "IQvLogging.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "LogFilePlacement.h"
#include "QvStringUtils.h"
#include "QvWideFormat.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Indexed by level; each name is seven characters wide so the columns after it line up, and levels
// 3, 4 and 6 print as dashes.
const char* const kLevelNames[10] = {"all    ", "debug  ", "info   ", "-------", "-------",
                                     "warning", "-------", "timer  ", "ERROR  ", "FATAL  "};
const UTF16TextChar* const kWideLevelNames[10] = {u"all    ", u"debug  ", u"info   ", u"-------", u"-------",
                                                  u"warning", u"-------", u"timer  ", u"ERROR  ", u"FATAL  "};
/// The name of a level outside 0 to 9.
const char* const kOtherLevelName = "-------";
const UTF16TextChar* const kWideOtherLevelName = u"-------";

/// The widest area column a settings file can ask for.
constexpr int32 kMaxAreaWidth = 1024;

/// What the settings say: read once per ReadSettings and then never changed, so that readers on other
/// threads always see one whole configuration.
struct LogConfig
{
    // When true, every area is logged except those in exAreas; otherwise only those in areas.
    bool allAreas = false;
    std::set<WideString> areas;
    std::set<WideString> exAreas;
    // With 99, IsEnabled is false for every level below 99, so until the settings give a level
    // almost nothing is enabled.
    int32 minLevel = 99;
    int32 areaWidth = 15;
    std::string path; // UTF-8; empty: nothing is written
};

/// Appends all of text to the file at path (created when missing); false when it cannot.
bool AppendToFile(const std::string& path, const std::string& text)
{
    // The file is opened and closed for each line, so a log file moved aside between lines is
    // recreated at path.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried; any other failure or a zero-byte write ends
        // the loop with part of the text unwritten.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == text.size();
}

/// The date and time parts of a line's stamp.
struct Stamp
{
    int32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
};

// Milliseconds come from rebuilding the time from its whole seconds and subtracting ticks: a now
// 123.4 ms past the second gives 123.
Stamp StampOf(const IDTime& now)
{
    Stamp s;
    now.GetTime(&s.year, &s.month, &s.day, &s.hour, &s.minute, &s.second);
    IDTime rebuilt;
    int64 ms = -1;
    if (rebuilt.SetTime(s.year, s.month, s.day, s.hour, s.minute, s.second))
        ms = static_cast<int64>(now.GetTicks() - rebuilt.GetTicks()) / static_cast<int64>(kIDTimeTicksPerMs);
    // Falls back to the tick count modulo 1000 when the rebuild fails or the difference leaves 0
    // to 999.
    if (ms < 0 || ms > 999) // a local time that occurs twice (the hour a clock goes back)
        ms = static_cast<int64>((now.GetTicks() / kIDTimeTicksPerMs) % 1000);
    s.ms = static_cast<int32>(ms);
    return s;
}

} // namespace

/// The plug-ins' logging service.
class Logging : public CPMUnknown<IQvLogging>
{
public:
    explicit Logging(IPMUnknown* boss) : CPMUnknown<IQvLogging>(boss), fConfig(std::make_shared<const LogConfig>()) {}
    ~Logging() override = default;

    bool IsEnabled(const char* area, int32 level) override;
    bool IsEnabled(const UTF16TextChar* area, int32 level) override;
    void LogV(const char* area, int32 level, const char* format, va_list args) override;
    void Log(const char* area, int32 level, const char* format, ...) override;
    void LogV(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, va_list args) override;
    void Log(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, ...) override;
    void ReadSettings() override;
    void IncreaseIndent() override;
    void DecreaseIndent() override;
    int32 GetIndent() override;

private:
    /// The other plug-in's logging interface, when it is there (one reference).
    static IQvLogging* QueryOther() { return static_cast<IQvLogging*>(UtilsBoss::QueryUtils(PMIID(kOtherLoggingIID))); }
    // The first call on any thread triggers ReadSettings; later calls only copy the shared_ptr,
    // which keeps that snapshot alive while the caller uses it.
    std::shared_ptr<const LogConfig> Config()
    {
        if (!fSettingsRead.load(std::memory_order_acquire))
            ReadSettings();
        return std::atomic_load(&fConfig);
    }
    static bool Decide(const LogConfig& config, const WideString& area);
    void Write(const LogConfig& config, const std::string& line);

    std::atomic<bool> fSettingsRead{false};
    std::shared_ptr<const LogConfig> fConfig; // swapped whole with atomic_store
    std::atomic<int32> fIndent{0};
    // Recursive so that a log call made on the reading thread while settings load does not
    // deadlock.
    std::recursive_mutex fReadMutex; // one ReadSettings at a time (a nested one comes from the same thread)
};

// An area that is both listed in areas and excluded stays enabled under allAreas: with allAreas,
// areas {x} and exAreas {x, y}, x is logged and y is not.
bool Logging::Decide(const LogConfig& config, const WideString& area)
{
    if (config.allAreas)
        return !config.exAreas.count(area) || config.areas.count(area);
    return config.areas.count(area) != 0;
}

bool Logging::IsEnabled(const char* area, int32 level)
{
    // Each call queries for the other interface, so a logger that appears or goes away takes
    // effect on the next call.
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other)
        return other->IsEnabled(area, level);
    const std::shared_ptr<const LogConfig> config = Config();
    // An empty path disables everything, whatever the areas say.
    if (config->path.empty() || level < config->minLevel)
        return false;
    return Decide(*config, WideString(area ? area : ""));
}

bool Logging::IsEnabled(const UTF16TextChar* area, int32 level)
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other)
        return other->IsEnabled(area, level);
    const std::shared_ptr<const LogConfig> config = Config();
    if (config->path.empty() || level < config->minLevel)
        return false;
    return Decide(*config, area ? WideString(area) : WideString());
}

void Logging::Write(const LogConfig& config, const std::string& line)
{
    // The lock is the one LogFilePlacement uses, so lines from different threads never interleave
    // and never overlap a move of the file. A failed append is ignored.
    boost::lock_guard<boost::mutex> lock(LogFilePlacement::LogFileMutex());
    AppendToFile(config.path, line);
}

void Logging::LogV(const char* area, int32 level, const char* format, va_list args)
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other) {
        other->LogV(area, level, format, args);
        return;
    }
    const std::shared_ptr<const LogConfig> config = Config();
    if (config->path.empty())
        return;
    IDTime now;
    now.CurrentTime();
    try {
        const Stamp s = StampOf(now);
        // Areas are padded and cut to width by "%-*.*s": with 15, "calc" gets 11 trailing spaces
        // and a 20-character area loses its last 5. The trailing "%*s" with an empty string prints
        // indent spaces.
        const int32 width = config->areaWidth < kMaxAreaWidth ? config->areaWidth : kMaxAreaWidth;
        const char* levelName = level >= 0 && level <= 9 ? kLevelNames[level] : kOtherLevelName;
        const int32 indent = fIndent.load(std::memory_order_relaxed);
        const unsigned context = IDThreading::CurrentExecutionContextId();
        const char* areaText = area ? area : "";
        const char* const head = "%04d%02d%02d %02d:%02d:%02d.%03d %4u %-*.*s %s\t%*s";
        // A first pass with no buffer measures the head; the second writes it into n + 1 bytes,
        // and the resize drops the terminating zero.
        const int n = std::snprintf(nullptr, 0, head, s.year, s.month, s.day, s.hour, s.minute, s.second, s.ms,
                                    context, width, width, areaText, levelName, indent, "");
        if (n < 0)
            return;
        std::string line(static_cast<size_t>(n) + 1, '\0');
        std::snprintf(&line[0], line.size(), head, s.year, s.month, s.day, s.hour, s.minute, s.second, s.ms, context,
                      width, width, areaText, levelName, indent, "");
        line.resize(static_cast<size_t>(n));
        if (format) {
            va_list copy;
            // Each formatting pass works on its own va_copy, since a va_list can be consumed only
            // once and args must stay usable for the second pass.
            va_copy(copy, args);
            char small[512];
            const int m = std::vsnprintf(small, sizeof small, format, copy);
            va_end(copy);
            // Messages under 512 bytes are formatted once into the stack buffer; longer ones are
            // formatted again into a buffer of the measured size. On a formatting error only the
            // head is written.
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
        line += '\n';
        Write(*config, line);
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

void Logging::LogV(const UTF16TextChar* area, int32 level, const UTF16TextChar* format, va_list args)
{
    InterfacePtr<IQvLogging> other(QueryOther());
    if (other) {
        other->LogV(area, level, format, args);
        return;
    }
    const std::shared_ptr<const LogConfig> config = Config();
    if (config->path.empty())
        return;
    IDTime now;
    now.CurrentTime();
    try {
        const Stamp s = StampOf(now);
        const int32 width = config->areaWidth < kMaxAreaWidth ? config->areaWidth : kMaxAreaWidth;
        const UTF16TextChar* levelName = level >= 0 && level <= 9 ? kWideLevelNames[level] : kWideOtherLevelName;
        std::u16string text;
        // The wide line is built as UTF-16 with the same layout as the narrow one and turned into
        // UTF-8 only for writing.
        QvWideFormat::Append(text, u"%04d%02d%02d %02d:%02d:%02d.%03d %4u %-*.*ls %ls\t%*s", s.year, s.month, s.day,
                             s.hour, s.minute, s.second, s.ms, IDThreading::CurrentExecutionContextId(), width, width,
                             area ? area : u"", levelName, fIndent.load(std::memory_order_relaxed), u"");
        QvWideFormat::AppendV(text, format, args);
        text += u'\n';
        Write(*config, QvWideFormat::ToUTF8(text));
    } catch (...) {
        // the line is lost
    }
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
    // The empty config and the flag are published before reading, so a log call made while
    // settings load, for instance from the settings reader on this thread, sees the flag set and
    // does not start ReadSettings again. It gets the empty config and its line is dropped.
    // Indentation restarts at 0.
    std::atomic_store(&fConfig, std::make_shared<const LogConfig>());
    fIndent.store(0);
    fSettingsRead.store(true, std::memory_order_release);

    auto config = std::make_shared<LogConfig>();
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
                // A level that fails to parse keeps the default 99; logareachars likewise keeps
                // 15.
                if (error == 0)
                    config->minLevel = level;
            }
            config->areaWidth = 15;
            if (section->GetAttribute(WideString("logareachars"), value)) {
                const int32 width = QvStringUtils::ParseInt(value, &error, nullptr);
                if (error == 0)
                    config->areaWidth = width;
            }
            InterfacePtr<IQvXMLElement> child(section->GetFirstChild());
            while (child) {
                WideString name;
                // Children without a name attribute, and elements other than Area and ExArea, are
                // skipped; repeated names collapse in the sets.
                if (child->GetAttribute(WideString("name"), name)) {
                    const WideString kind = child->GetName();
                    if (QvStringUtils::IsEqualText(kind, WideString("Area"), false, false))
                        config->areas.insert(name);
                    else if (QvStringUtils::IsEqualText(kind, WideString("ExArea"), false, false))
                        config->exAreas.insert(name);
                }
                child.reset(child->GetNextSibling());
            }
        }
    }
    const PMString path = LogFilePlacement::ComputeLogPath();
    config->path = path.GetUTF8String();
    // The previous log is moved aside only on the main thread domain and only when a path was
    // computed.
    if (!path.IsEmpty() && IDThreading::IsMainThreadDomain())
        LogFilePlacement::MoveOldLogAside(path);
    std::atomic_store(&fConfig, std::shared_ptr<const LogConfig>(std::move(config)));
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
    // A failed exchange reloads current, so the loop retries until one step of 2 lands, floored at
    // 0: an indent of 1 becomes 0.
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
