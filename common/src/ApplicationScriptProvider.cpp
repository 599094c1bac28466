/*
 * Runs the application object's "LLOG" scripting method; any other method goes to the base
 * provider. It reads the area, level and message from the request, turns the level enumeration
 * into a logging level, and writes the message through the session's logging service when that
 * area logs that level. A missing parameter is reported through the host's script-error utilities,
 * and their code is returned.
 */
#include "CScriptProvider.h"
#include "IScriptErrorUtils.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "LogLine.h"
#include "QvStringUtils.h"
#include "TessalyID.h"

namespace {

constexpr ScriptID kLogMethod = MakeScriptID("LLOG");
constexpr ScriptID kAreaParameter = MakeScriptID("Area");
constexpr ScriptID kLevelParameter = MakeScriptID("levl");
constexpr ScriptID kMessageParameter = MakeScriptID("LLMs");
constexpr uint32 kLevelError = MakeScriptID("LLEr").Get();
constexpr uint32 kLevelInfo = MakeScriptID("LLIn").Get();
constexpr uint32 kLevelWarning = MakeScriptID("LLWa").Get();
constexpr uint32 kLevelNone = MakeScriptID("none").Get();

// Returns the error code the host's utilities set for the missing parameter, or
// kReqParamMissingErr when those utilities cannot be found.
ErrorCode ReportMissing(IScriptRequestData* data, const ScriptID& id)
{
    InterfacePtr<IScriptErrorUtils> errors(UtilsBoss::QueryUtils<IScriptErrorUtils>());
    return errors ? errors->SetMissingRequiredParameterErrorData(data, id) : kReqParamMissingErr;
}

/// A string parameter; another type gives an empty text. False when it cannot be read.
bool ReadText(IScriptRequestData* data, const ScriptID& id, WideString& text)
{
    ScriptData value;
    if (data->ExtractRequestData(id, value) != kSuccess)
        return false;
    // A value that is not a string is taken as empty text, not as an error, so a wrongly typed
    // area or message is still logged.
    if (value.GetType() == ScriptData::kString)
        return value.GetWideString(text) == kSuccess;
    text.Clear();
    return true;
}

} // namespace

/// The application object's log method "LLOG" (area, level, message).
class ApplicationScriptProvider : public CScriptProvider
{
public:
    explicit ApplicationScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    ~ApplicationScriptProvider() override = default;

    ErrorCode HandleMethod(ScriptID method, IScriptRequestData* data, IScript* object) override
    {
        if (method != kLogMethod)
            return CScriptProvider::HandleMethod(method, data, object);
        return LogMethod(data);
    }

private:
    static ErrorCode LogMethod(IScriptRequestData* data)
    {
        if (!data)
            return ReportMissing(data, kAreaParameter);
        WideString area, message;
        if (!ReadText(data, kAreaParameter, area))
            return ReportMissing(data, kAreaParameter);

        // A level value that is not an int32 leaves the level at 0 and is not reported.
        int32 level = 0;
        ScriptData levelValue;
        if (data->ExtractRequestData(kLevelParameter, levelValue) != kSuccess)
            return ReportMissing(data, kLevelParameter);
        if (levelValue.GetType() == ScriptData::kInt32) {
            int32 code = 0;
            if (levelValue.GetInt32(code) != kSuccess)
                return ReportMissing(data, kLevelParameter);
            // The integer is the four-character code of the enumeration value, so it is compared
            // with the codes as unsigned.
            switch (static_cast<uint32>(code)) {
            case kLevelError: level = kQvLogError; break;
            case kLevelInfo: level = kQvLogTrace; break;
            case kLevelWarning: level = kQvLogWarning; break;
            case kLevelNone: level = 0; break;
            // A code outside the four known ones logs at 0, the same as "none".
            default: level = 0; break;
            }
        }

        if (!ReadText(data, kMessageParameter, message))
            return ReportMissing(data, kMessageParameter);

        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        // Without a logging service the message is dropped, but the script call still succeeds.
        if (!logging)
            return kSuccess;
        // The area is converted once and used for both the check and the line. An empty area
        // becomes "<null>" here.
        const QvWideBuffer areaText = QvStringUtils::ToWideBuffer(area);
        if (logging->IsEnabled(areaText.get(), level)) {
            // The message is data: written as it stands, never read as a format.
            LogLineUnchecked(logging, areaText.get(), level, u"%ls", QvStringUtils::ToWideBuffer(message).get());
        }
        // Success is returned whether or not the area and level were enabled.
        return kSuccess;
    }
};

CREATE_PMINTERFACE(ApplicationScriptProvider, kApplicationScriptProviderImpl);
