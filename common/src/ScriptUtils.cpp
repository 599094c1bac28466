/*
 * Reads script request parameters into typed values. Each public reader builds a Reading, which
 * logs the entry and extracts the parameter's ScriptData. Reading then hands that data to the
 * reader's conversion lambda and copies the result to the caller only on success. It also turns a
 * failed required parameter into a script-error report. The reader then logs an exit line with the
 * result and the value. The helpers in the anonymous namespace check a value's type, call its
 * getter, trace the result and walk list values element by element.
 */
#include "CPMUnknown.h"
#include "FileUtils.h"
#include "IQvScriptUtils.h"
#include "IScriptErrorUtils.h"
#include "IScriptUtils.h"
#include "ISession.h"
#include "IUnitOfMeasure.h"
#include "ImplementationFactory.h"
#include "LogLine.h"
#include "QvStringUtils.h"

#include <string>

namespace {

const char* const kArea = "ScriptUtils";
const UTF16TextChar* const kWideArea = u"ScriptUtils";

// With no arguments the message is printed through "%s", so a percent sign in it is never read as
// a conversion.
template <class... Args>
void Trace(const char* format, Args... args)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (!logging || !logging->IsEnabled(kArea, kQvLogTrace))
        return;
    if constexpr (sizeof...(Args) == 0)
        LogLineUnchecked(logging, kArea, kQvLogTrace, "%s", format);
    else
        LogLineUnchecked(logging, kArea, kQvLogTrace, format, args...);
}

/// A wide exit line: format with "%ls" for the value text.
void WideExit(const UTF16TextChar* format, ErrorCode result, const WideString& value)
{
    // The format is UTF-16. The result is printed as an unsigned number and the value through
    // ToWideBuffer, so an empty value shows as <null>.
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging && logging->IsEnabled(kWideArea, kQvLogTrace))
        LogLineUnchecked(logging, kWideArea, kQvLogTrace, format, static_cast<unsigned>(result),
                         QvStringUtils::ToWideBuffer(value).get());
}

std::string Narrow(const WideString& s)
{
    return QvStringUtils::ToNarrow(s);
}

// The script type's name, narrowed for the narrow trace lines.
std::string TypeText(const ScriptData& data, const RequestContext& context)
{
    return Narrow(data.GetTypeAsString(context));
}

const char* TrueFalse(bool16 b)
{
    return b ? "true" : "false";
}

/// The line that traces the type of the extracted value.
const char* const kTypeLine = "  GetParam: event data type = [%s]";

/// What every reader does around its conversion: the entry line, extracting the request's value (with its
/// trace lines), and reporting a failed required parameter to the script-error utilities.
class Reading
{
public:
    // The entry line is built only when tracing is on, so the script ID is turned into text only
    // when it is logged.
    Reading(const char* reader, const ScriptID& id, IScriptRequestData* data, bool16 isRequired)
        : fId(id), fData(data), fRequired(isRequired)
    {
        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        if (logging && logging->IsEnabled(kArea, kQvLogTrace)) {
            InterfacePtr<IScriptUtils> scriptUtils(UtilsBoss::QueryUtils<IScriptUtils>());
            const std::string idText = scriptUtils ? Narrow(scriptUtils->ScriptIDToString(id)) : std::string();
            LogLineUnchecked(logging, kArea, kQvLogTrace, "<ScriptUtils::%s scriptID: [%s], isRequired: [%s]>",
                             reader, idText.c_str(), TrueFalse(isRequired));
        }
    }

    /// The reader's whole run: extracts the value, reads it with read(value, into), hands what was read
    /// to out only when both succeed, and reports a failed required parameter. The result after reporting.
    template <class T, class Read>
    ErrorCode Run(T& out, Read read, const char* typeLine = kTypeLine)
    {
        ScriptData d;
        // into is value-initialised and reaches out only after extraction and reading both
        // succeed. After any failure the caller's value stays as it was, and a partly read list is
        // discarded.
        T into{};
        ErrorCode result = Extract(d, typeLine);
        if (result == kSuccess)
            result = read(d, into);
        if (result == kSuccess)
            out = into;
        // Reporting comes last, so the returned code may be the script-error utilities' answer
        // rather than the reader's.
        return Report(result);
    }

    const RequestContext& Context() const
    {
        static const RequestContext kDefault;
        // Without request data, a default context built once stands in.
        return fData ? fData->GetRequestContext() : kDefault;
    }

private:
    /// Extracts the value; the type line is written unless typeLine is null. kSuccess or the failure.
    ErrorCode Extract(ScriptData& value, const char* typeLine)
    {
        // No request data is a plain failure, and an absent parameter is kReqParamMissingErr.
        // After that, an extraction failure passes through unchanged.
        if (!fData)
            return kFailure;
        if (!fData->IsParameterPresent(fId))
            return kReqParamMissingErr;
        Trace("  GetParam: event data located");
        const ErrorCode result = fData->ExtractRequestData(fId, value);
        if (result != kSuccess)
            return result;
        Trace("  GetParam: event data extracted");
        if (typeLine)
            Trace(typeLine, TypeText(value, fData->GetRequestContext()).c_str());
        return kSuccess;
    }

    /// A required parameter that failed is reported to the script-error utilities, whose answer becomes the
    /// result: as missing when the request holds no value, else as invalid with the code. Nothing is
    /// reported without request data.
    ErrorCode Report(ErrorCode result)
    {
        if (result == kSuccess || !fRequired || !fData)
            return result;
        InterfacePtr<IScriptErrorUtils> errors(UtilsBoss::QueryUtils<IScriptErrorUtils>());
        if (!errors)
            return result;
        if (result == kReqParamMissingErr)
            return errors->SetMissingRequiredParameterErrorData(fData, fId);
        return errors->SetInvalidParameterErrorData(fData, fId, result);
    }

    const ScriptID fId;
    // Borrowed from the caller for the length of one reader call; the Reading does not own it.
    IScriptRequestData* fData;
    const bool16 fRequired;
};

ErrorCode Unsupported()
{
    Trace("  GetParam: unsuppored event data type");
    return kInvalidParameterTypeErr;
}

/// The result of one getter of a value, traced with the getter's name.
ErrorCode Traced(const char* getter, ErrorCode result)
{
    // The code is printed in hex, and the result passes through unchanged.
    Trace("  GetParam: %s: 0x%x", getter, static_cast<unsigned>(result));
    return result;
}

/// A value of one script type, read by its getter; any other type is unsupported.
template <class T>
ErrorCode ReadOfType(const ScriptData& data, int32 type, ErrorCode (ScriptData::*get)(T&) const, const char* getter,
                     T& read)
{
    // The type must match exactly; no widening happens here.
    if (data.GetType() != type)
        return Unsupported();
    return Traced(getter, (data.*get)(read));
}

/// A value of one script type, else a 32-bit or 16-bit integer widened to it; any other type is unsupported.
template <class T>
ErrorCode ReadOrWiden(const ScriptData& data, int32 type, ErrorCode (ScriptData::*get)(T&) const, const char* getter,
                      T& read)
{
    if (data.GetType() == type)
        return ReadOfType(data, type, get, getter, read);
    ErrorCode result;
    int32 v = 0;
    if (data.GetType() == ScriptData::kInt32) {
        result = Traced("GetInt32", data.GetInt32(v));
    } else if (data.GetType() == ScriptData::kInt16) {
        int16 narrow = 0;
        result = Traced("GetInt16", data.GetInt16(narrow));
        v = narrow;
    } else {
        return Unsupported();
    }
    // Worked: an int16 of 7, read where an enumeration is wanted, becomes the int32 7 and is then
    // cast to the target type. If the getter fails, read still gets the cast 0 and the getter's
    // code is returned.
    read = static_cast<T>(v);
    return result;
}

ErrorCode ReadString(const ScriptData& data, WideString& out)
{
    return Traced("GetPMString", data.GetWideString(out));
}

/// A list element that must be a string.
ErrorCode ReadStringElement(const ScriptData& element, WideString& out)
{
    // Any non-string element fails with kInvalidParameterTypeErr without the unsupported trace.
    return element.GetType() == ScriptData::kString ? ReadString(element, out) : kInvalidParameterTypeErr;
}

ErrorCode ReadFile(const ScriptData& data, const RequestContext& context, IDFile& out)
{
    return Traced("GetFile", data.GetFile(out, context, 1));
}

ErrorCode ReadList(const ScriptData& data, ScriptListData& list)
{
    const ErrorCode result = data.GetList(list);
    if (result == kSuccess)
        Trace("  GetParam: GetList, size: %d", static_cast<int>(list.size()));
    return result;
}

/// Which elements of a list value are read: all of them (none is fine), all of them (at least one), or the
/// first (at least one).
enum class Elements
{
    kAny,
    kAtLeastOne,
    kFirstOnly,
};

/// Reads the elements of a list value with readOne(element), each after a line that traces its type, until
/// one fails; a list without elements, where one is needed, is a missing parameter.
template <class ReadOne>
ErrorCode ReadElements(const ScriptData& data, const RequestContext& context, Elements which, ReadOne readOne)
{
    ScriptListData list;
    ErrorCode result = ReadList(data, list);
    // An empty list is fine for kAny and a missing parameter otherwise. For kFirstOnly this check
    // also keeps list[0] from being read on an empty list.
    if (result == kSuccess && list.empty() && which != Elements::kAny)
        result = kReqParamMissingErr;
    // kFirstOnly reads one element even from a longer list.
    const size_t count = which == Elements::kFirstOnly ? 1 : list.size();
    // The loop stops at the first failing element, whose code becomes the result; elements before
    // it have already gone through readOne.
    for (size_t i = 0; result == kSuccess && i < count; ++i) {
        Trace("  GetParam: event data [%d] type = [%s]", static_cast<int>(i), TypeText(list[i], context).c_str());
        result = readOne(list[i]);
    }
    return result;
}

bool IsObjectType(int32 type)
{
    // A plain list counts as an object value as well.
    return type == ScriptData::kObject || type == ScriptData::kObjectList || type == ScriptData::kList;
}

/// The objects of an object value; kReqParamMissingErr when it holds none.
ErrorCode ReadObjects(const ScriptData& data, ScriptList& list)
{
    if (!IsObjectType(data.GetType()))
        return Unsupported();
    const ErrorCode result = data.GetObjectList(list);
    if (result != kSuccess)
        return result;
    Trace("  GetParam: GetObjectList, size: %d", static_cast<int>(list.size()));
    // An empty object list counts as a missing parameter even though reading it succeeded.
    if (list.empty())
        return kReqParamMissingErr;
    return kSuccess;
}

/// Adds one more value to the text of the exit line.
void AppendValue(WideString& text, const WideString& value)
{
    // Each value is followed by ", ", so two values give "a, b, ".
    text += value;
    text += WideString(", ");
}

/// A measurement text read by the first of the session's units of measure that reads it; 0.0 when none
/// does. kInvalidParameterTypeErr without the list of units.
ErrorCode ConvertUnitString(const WideString& text, PMReal& read)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IUnitOfMeasureList> units(
        session ? static_cast<IUnitOfMeasureList*>(session->QueryInterface(PMIID(IID_IUNITOFMEASURELIST))) : nullptr);
    // The list comes from the execution context's session; without a session or a list, the text
    // counts as an invalid type.
    if (!units)
        return kInvalidParameterTypeErr;
    PMString pmText(text);
    pmText.SetTranslatable(kFalse);
    // Units are tried in list order and the first one that reads the text wins. When none does,
    // read keeps its value and the result is still kSuccess.
    for (int32 i = 0; i < units->CountUnits(); ++i) {
        const IUnitOfMeasure* unit = units->GetUnit(i);
        PMReal v = 0.0;
        if (unit && unit->StringToUnits(pmText, v, 0)) {
            read = v;
            break;
        }
    }
    return kSuccess;
}

} // namespace

/// The script-parameter readers.
class ScriptUtils : public CPMUnknown<IQvScriptUtils>
{
public:
    explicit ScriptUtils(IPMUnknown* boss) : CPMUnknown<IQvScriptUtils>(boss) {}
    ~ScriptUtils() override = default;

    ErrorCode GetString(WideString& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetString", id, data, isRequired);
        // A single string is taken as it is. A list gives its first element, which must be a
        // string, and an empty list is a missing parameter.
        const ErrorCode result = r.Run(value, [&r](const ScriptData& d, WideString& read) {
            if (d.GetType() == ScriptData::kString)
                return ReadString(d, read);
            if (d.GetType() != ScriptData::kList)
                return Unsupported();
            return ReadElements(d, r.Context(), Elements::kFirstOnly,
                                [&read](const ScriptData& e) { return ReadStringElement(e, read); });
        });
        // The exit line shows value whether it changed or not, so after a failure it shows the
        // caller's earlier text.
        WideExit(u"</ScriptUtils::GetString result: [0x%x] value: [%ls]>", result, value);
        return result;
    }

    ErrorCode GetStrings(K2Vector<WideString>& values, const ScriptID& id, IScriptRequestData* data,
                         bool16 isRequired) override
    {
        Reading r("GetStrings", id, data, isRequired);
        WideString text;
        // A lone string is read as a one-element list. The exit text collects every string read,
        // even those before a failing element, while values is replaced only on full success.
        const ErrorCode result = r.Run(values, [&](const ScriptData& d, K2Vector<WideString>& read) {
            const auto keep = [&](const ScriptData& e) {
                WideString s;
                const ErrorCode got = ReadStringElement(e, s);
                if (got == kSuccess) {
                    read.push_back(s);
                    AppendValue(text, s);
                }
                return got;
            };
            if (d.GetType() == ScriptData::kString)
                return keep(d);
            if (d.GetType() != ScriptData::kList)
                return Unsupported();
            return ReadElements(d, r.Context(), Elements::kAny, keep);
        });
        WideExit(u"</ScriptUtils::GetStrings result: [0x%x] values: [%ls]>", result, text);
        return result;
    }

    ErrorCode GetBool(bool16& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetBool", id, data, isRequired);
        const ErrorCode result = r.Run(value, [](const ScriptData& d, bool16& read) {
            return ReadOfType(d, ScriptData::kBoolean, &ScriptData::GetBoolean, "GetBoolean", read);
        });
        Trace("</ScriptUtils::GetBool result: [0x%x] value: [%s]>", static_cast<unsigned>(result), TrueFalse(value));
        return result;
    }

    ErrorCode GetInt(int32& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetInt", id, data, isRequired);
        const ErrorCode result = r.Run(value, [](const ScriptData& d, int32& read) {
            // Only an int32 is accepted; a 16-bit integer is unsupported here, unlike in GetEnum
            // and GetPMReal.
            return ReadOfType(d, ScriptData::kInt32, &ScriptData::GetInt32, "GetInt32", read);
        });
        Trace("</ScriptUtils::GetInt result: [0x%x] value: [%d]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetPMReal(PMReal& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetPMReal", id, data, isRequired);
        // ReadNumber also accepts 32-bit and 16-bit integers, widened to a real.
        const ErrorCode result = r.Run(value, ReadNumber);
        Trace("</ScriptUtils::GetPMReal result: [0x%x] value: [%.6f]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetEnum(ScriptID& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetEnum", id, data, isRequired);
        const ErrorCode result = r.Run(value, [](const ScriptData& d, ScriptID& read) {
            return ReadOrWiden(d, ScriptData::kEnumeration, &ScriptData::GetEnumeration, "GetEnumeration", read);
        });
        Trace("</ScriptUtils::GetEnum result: [0x%x] value: [%d]>", static_cast<unsigned>(result),
              static_cast<int>(value.Get()));
        return result;
    }

    ErrorCode GetObjects(InterfacePtr<IScript>& object, const ScriptID& id, IScriptRequestData* data,
                         bool16 isRequired) override
    {
        Reading r("GetObjects", id, data, isRequired);
        const ErrorCode result = r.Run(object, [](const ScriptData& d, InterfacePtr<IScript>& read) {
            ScriptList list;
            const ErrorCode got = ReadObjects(d, list);
            if (got != kSuccess)
                return got;
            // A null first entry counts as missing, even though the list has entries.
            if (!list[0])
                return static_cast<ErrorCode>(kReqParamMissingErr);
            read = list[0]; // adds a reference
            return got;
        });
        WideExit(u"</ScriptUtils::GetObjects result: [0x%x] values: [%ls]>", result, WideString());
        return result;
    }

    ErrorCode GetObjects(ScriptList& objects, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetObjects", id, data, isRequired);
        const ErrorCode result = r.Run(
            objects,
            [](const ScriptData& d, ScriptList& read) {
                ScriptList list;
                const ErrorCode got = ReadObjects(d, list);
                // Null entries are skipped, so objects may hold fewer entries than the script's
                // list.
                for (const InterfacePtr<IScript>& o : list)
                    if (o)
                        read.push_back(o);
                return got;
            },
            "  GetParam: event data type =[%s]");
        WideExit(u"</ScriptUtils::GetObjects result: [0x%x] values: [%ls]>", result, WideString());
        return result;
    }

    ErrorCode GetUnit(PMReal& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetUnit", id, data, isRequired);
        // No type line is passed because GetUnit for ScriptData traces the type itself.
        const ErrorCode result =
            r.Run(value, [this](const ScriptData& d, PMReal& read) { return GetUnit(read, d); }, nullptr);
        Trace("</ScriptUtils::GetUnit result: [0x%x] value: [%.6f]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetUnit(PMReal& value, const ScriptData& data) override
    {
        Trace("<ScriptUtils::GetUnit for ScriptData>");
        // A default context names the type, since no request is at hand here.
        Trace("  GetParam: event data type = [%s]", TypeText(data, RequestContext()).c_str());
        PMReal read = 0.0;
        ErrorCode result;
        // A unit value is retrieved as it is, a string is read through the session's units of
        // measure, and anything else must be a number. value changes only on success.
        if (data.GetType() == ScriptData::kUnit) {
            result = Traced("RetrieveUnit", data.RetrieveUnit(read));
        } else if (data.GetType() == ScriptData::kString) {
            WideString text;
            result = ReadString(data, text);
            if (result == kSuccess)
                result = Traced("ConvertUnitString", ConvertUnitString(text, read));
        } else {
            result = ReadNumber(data, read);
        }
        if (result == kSuccess)
            value = read;
        Trace("</ScriptUtils::GetUnit result: [0x%x] value: [%.6f]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetUnits(K2Vector<PMReal>& values, const ScriptID& id, IScriptRequestData* data,
                       bool16 isRequired) override
    {
        Reading r("GetUnits", id, data, isRequired);
        WideString text;
        // Every element goes through GetUnit, so a list may mix units, measurement strings and
        // numbers. A value that is not a list is unsupported, and an empty list is missing.
        const ErrorCode result = r.Run(values, [&](const ScriptData& d, K2Vector<PMReal>& read) {
            if (d.GetType() != ScriptData::kList)
                return Unsupported();
            return ReadElements(d, r.Context(), Elements::kAtLeastOne, [&](const ScriptData& e) {
                PMReal v = 0.0;
                const ErrorCode got = GetUnit(v, e);
                if (got == kSuccess) {
                    read.push_back(v);
                    WideString s;
                    // Precision -1 skips the rounding step and prints the logged value with the C
                    // library's default six decimals.
                    QvStringUtils::AppendReal(s, v, -1, kFalse);
                    AppendValue(text, s);
                }
                return got;
            });
        });
        WideExit(u"</ScriptUtils::GetUnits result: [0x%x] values: [%ls]>", result, text);
        return result;
    }

    ErrorCode GetFile(IDFile& file, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetFile", id, data, isRequired);
        const ErrorCode result = r.Run(file, [&r](const ScriptData& d, IDFile& read) {
            return d.GetType() == ScriptData::kFile ? ReadFile(d, r.Context(), read) : Unsupported();
        });
        // The file is logged in its system form whether or not reading succeeded.
        WideExit(u"</ScriptUtils::GetFile result: [0x%x] value: [%ls]>", result,
                 FileUtils::SysFileToPMString(file).AsWide());
        return result;
    }

    ErrorCode GetFiles(K2Vector<IDFile>& files, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetFiles", id, data, isRequired);
        WideString text;
        const ErrorCode result = r.Run(files, [&](const ScriptData& d, K2Vector<IDFile>& read) {
            if (d.GetType() != ScriptData::kList)
                return Unsupported();
            return ReadElements(d, r.Context(), Elements::kAtLeastOne, [&](const ScriptData& e) {
                // A non-file element fails with kInvalidParameterTypeErr without the unsupported
                // trace.
                if (e.GetType() != ScriptData::kFile)
                    return static_cast<ErrorCode>(kInvalidParameterTypeErr);
                IDFile f;
                const ErrorCode got = ReadFile(e, r.Context(), f);
                if (got == kSuccess) {
                    read.push_back(f);
                    // A file that exists is logged in its system form, and one that does not in
                    // its IDFile form.
                    AppendValue(text, (FileUtils::DoesFileExist(f) ? FileUtils::SysFileToPMString(f)
                                                                   : FileUtils::IDFileToPMString(f)).AsWide());
                }
                return got;
            });
        });
        WideExit(u"</ScriptUtils::GetFiles result: [0x%x] values: [%ls]>", result, text);
        return result;
    }

private:
    /// A real, or a 32-bit or 16-bit integer widened.
    static ErrorCode ReadNumber(const ScriptData& d, PMReal& read)
    {
        // Used by GetPMReal and by GetUnit for ScriptData, which GetUnit by ID calls.
        return ReadOrWiden(d, ScriptData::kReal, &ScriptData::GetPMReal, "GetPMReal", read);
    }
};

// Makes ScriptUtils available as the implementation kScriptUtilsImpl.
CREATE_PMINTERFACE(ScriptUtils, kScriptUtilsImpl);
