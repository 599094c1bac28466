/*
 * Replaces the utilities boss's logging interface with a recorder that keeps each formatted narrow
 * line in one process-wide list. Constructing a LogRecorder clears that list, registers the
 * recording implementation and attaches it to kUtilsBoss; destroying it detaches the interface.
 * Every RecordingLogging instance writes to the same static list and indent counter, and Lines
 * reads them back filtered by area.
 */
#include "LogRecorder.h"

#include "CPMUnknown.h"
#include "HostFactories.h"
#include "IQvLogging.h"
#include "ISession.h"
#include "ObjectModel.h"

#include <cstdarg>
#include <cstdio>

namespace {

struct RecordedLine
{
    std::string area;
    std::string text;
};

std::vector<RecordedLine>& Recorded()
{
    // A function-local static, built on first use, so every logging instance and the LogRecorder
    // share one list.
    static std::vector<RecordedLine> lines;
    return lines;
}

int32& RecordedIndent()
{
    static int32 indent = 0;
    return indent;
}

class RecordingLogging : public CPMUnknown<IQvLogging>
{
public:
    explicit RecordingLogging(IPMUnknown* boss) : CPMUnknown<IQvLogging>(boss) {}
    bool IsEnabled(const char*, int32) override { return true; }
    // The UTF-16 overloads report themselves disabled and record nothing.
    bool IsEnabled(const UTF16TextChar*, int32) override { return false; }
    void LogV(const char* area, int32 level, const char* format, va_list args) override
    {
        // vsnprintf cuts text longer than 1023 characters and always ends it with a NUL.
        char text[1024];
        std::vsnprintf(text, sizeof text, format, args);
        // For example, level 8 at indent 1 with text "x" gives "8   x".
        Recorded().push_back({area, std::to_string(level) + " " + std::string(2 * RecordedIndent(), ' ') + text});
    }
    void Log(const char* area, int32 level, const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        LogV(area, level, format, args);
        va_end(args);
    }
    void LogV(const UTF16TextChar*, int32, const UTF16TextChar*, va_list) override {}
    void Log(const UTF16TextChar*, int32, const UTF16TextChar*, ...) override {}
    void ReadSettings() override {}
    void IncreaseIndent() override { ++RecordedIndent(); }
    void DecreaseIndent() override { --RecordedIndent(); }
    int32 GetIndent() override { return RecordedIndent(); }
};

const uint32 kRecordingLoggingImpl = 0x7E370;

} // namespace

LogRecorder::LogRecorder()
{
    // Clearing first keeps lines and indentation left by an earlier recorder out of this one.
    Clear();
    HostFactories::Register<RecordingLogging>(kRecordingLoggingImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_IQVLOGGING),
                                                ImplementationID(kRecordingLoggingImpl));
}

LogRecorder::~LogRecorder()
{
    ObjectModel::Instance().RemoveInterfaceFromClass(ClassID(kUtilsBoss), PMIID(IID_IQVLOGGING));
}

// The area must match exactly; an area that was never logged gives an empty vector.
std::vector<std::string> LogRecorder::Lines(const std::string& area) const
{
    std::vector<std::string> out;
    for (const RecordedLine& line : Recorded())
        if (line.area == area)
            out.push_back(line.text);
    return out;
}

void LogRecorder::Clear()
{
    Recorded().clear();
    RecordedIndent() = 0;
}
