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

template <class... Args>
void Trace(const char* format, Args... args)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (!logging || !logging->IsEnabled(kArea, kQvLogTrace))
        return;
    if constexpr (sizeof...(Args) == 0)
        LogLine(logging, kArea, kQvLogTrace, "%s", format);
    else
        LogLine(logging, kArea, kQvLogTrace, format, args...);
}

/// A wide exit line: format with "%ls" for the value text.
void WideExit(const UTF16TextChar* format, ErrorCode result, const WideString& value)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging && logging->IsEnabled(kWideArea, kQvLogTrace))
        LogLine(logging, kWideArea, kQvLogTrace, format, static_cast<unsigned>(result),
                QvStringUtils::ToWideBuffer(value).get());
}

std::string Narrow(const WideString& s)
{
    return QvStringUtils::ToNarrow(s);
}

std::string TypeText(const ScriptData& data, const RequestContext& context)
{
    return Narrow(data.GetTypeAsString(context));
}

const char* TrueFalse(bool16 b)
{
    return b ? "true" : "false";
}

/// What every reader does around its conversion: the entry line, extracting the request's value (with its
/// trace lines), and reporting a failed required parameter to the script-error utilities.
class Reading
{
public:
    Reading(const char* reader, const ScriptID& id, IScriptRequestData* data, bool16 isRequired)
        : fId(id), fData(data), fRequired(isRequired)
    {
        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        if (logging && logging->IsEnabled(kArea, kQvLogTrace)) {
            InterfacePtr<IScriptUtils> scriptUtils(UtilsBoss::QueryUtils<IScriptUtils>());
            const std::string idText = scriptUtils ? Narrow(scriptUtils->ScriptIDToString(id)) : std::string();
            LogLine(logging, kArea, kQvLogTrace, "<ScriptUtils::%s scriptID: [%s], isRequired: [%s]>", reader,
                    idText.c_str(), TrueFalse(isRequired));
        }
    }

    /// Extracts the value; the type line is written unless typeLine is null. kSuccess or the failure.
    ErrorCode Extract(ScriptData& value, const char* typeLine = "  GetParam: event data type = [%s]")
    {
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

    const RequestContext& Context() const
    {
        static const RequestContext kDefault;
        return fData ? fData->GetRequestContext() : kDefault;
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

private:
    const ScriptID fId;
    IScriptRequestData* fData;
    const bool16 fRequired;
};

ErrorCode Unsupported()
{
    Trace("  GetParam: unsuppored event data type");
    return kInvalidParameterTypeErr;
}

ErrorCode ReadString(const ScriptData& data, WideString& out)
{
    const ErrorCode result = data.GetWideString(out);
    Trace("  GetParam: GetPMString: 0x%x", static_cast<unsigned>(result));
    return result;
}

ErrorCode ReadList(const ScriptData& data, ScriptListData& list)
{
    const ErrorCode result = data.GetList(list);
    if (result == kSuccess)
        Trace("  GetParam: GetList, size: %d", static_cast<int>(list.size()));
    return result;
}

ErrorCode ReadObjects(const ScriptData& data, ScriptList& list)
{
    const ErrorCode result = data.GetObjectList(list);
    if (result == kSuccess)
        Trace("  GetParam: GetObjectList, size: %d", static_cast<int>(list.size()));
    return result;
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
        ScriptData d;
        WideString read;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kString) {
                result = ReadString(d, read);
            } else if (d.GetType() == ScriptData::kList) {
                ScriptListData list;
                result = ReadList(d, list);
                if (result == kSuccess && list.empty())
                    result = kReqParamMissingErr;
                if (result == kSuccess) {
                    Trace("  GetParam: event data [0] type = [%s]", TypeText(list[0], r.Context()).c_str());
                    result = list[0].GetType() == ScriptData::kString ? ReadString(list[0], read) : kInvalidParameterTypeErr;
                }
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            value = read;
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetString result: [0x%x] value: [%ls]>", result, value);
        return result;
    }

    ErrorCode GetStrings(K2Vector<WideString>& values, const ScriptID& id, IScriptRequestData* data,
                         bool16 isRequired) override
    {
        Reading r("GetStrings", id, data, isRequired);
        ScriptData d;
        K2Vector<WideString> local;
        WideString text;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kString) {
                WideString s;
                result = ReadString(d, s);
                if (result == kSuccess) {
                    local.push_back(s);
                    AppendValue(text, s);
                }
            } else if (d.GetType() == ScriptData::kList) {
                ScriptListData list;
                result = ReadList(d, list);
                for (size_t i = 0; result == kSuccess && i < list.size(); ++i) {
                    Trace("  GetParam: event data [%d] type = [%s]", static_cast<int>(i), TypeText(list[i], r.Context()).c_str());
                    if (list[i].GetType() != ScriptData::kString) {
                        result = kInvalidParameterTypeErr;
                        break;
                    }
                    WideString s;
                    result = ReadString(list[i], s);
                    if (result == kSuccess) {
                        local.push_back(s);
                        AppendValue(text, s);
                    }
                }
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            values = local;
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetStrings result: [0x%x] values: [%ls]>", result, text);
        return result;
    }

    ErrorCode GetBool(bool16& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetBool", id, data, isRequired);
        ScriptData d;
        bool16 read = kFalse;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kBoolean) {
                result = d.GetBoolean(read);
                Trace("  GetParam: GetBoolean: 0x%x", static_cast<unsigned>(result));
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            value = read;
        result = r.Report(result);
        Trace("</ScriptUtils::GetBool result: [0x%x] value: [%s]>", static_cast<unsigned>(result), TrueFalse(value));
        return result;
    }

    ErrorCode GetInt(int32& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetInt", id, data, isRequired);
        ScriptData d;
        int32 read = 0;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kInt32) {
                result = d.GetInt32(read);
                Trace("  GetParam: GetInt32: 0x%x", static_cast<unsigned>(result));
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            value = read;
        result = r.Report(result);
        Trace("</ScriptUtils::GetInt result: [0x%x] value: [%d]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetPMReal(PMReal& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetPMReal", id, data, isRequired);
        ScriptData d;
        PMReal read = 0.0;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess)
            result = ReadNumber(d, read);
        if (result == kSuccess)
            value = read;
        result = r.Report(result);
        Trace("</ScriptUtils::GetPMReal result: [0x%x] value: [%.6f]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetEnum(ScriptID& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetEnum", id, data, isRequired);
        ScriptData d;
        ScriptID read;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kEnumeration) {
                result = d.GetEnumeration(read);
                Trace("  GetParam: GetEnumeration: 0x%x", static_cast<unsigned>(result));
            } else if (d.GetType() == ScriptData::kInt32) {
                int32 v = 0;
                result = d.GetInt32(v);
                Trace("  GetParam: GetInt32: 0x%x", static_cast<unsigned>(result));
                read = ScriptID(static_cast<uint32>(v));
            } else if (d.GetType() == ScriptData::kInt16) {
                int16 v = 0;
                result = d.GetInt16(v);
                Trace("  GetParam: GetInt16: 0x%x", static_cast<unsigned>(result));
                read = ScriptID(static_cast<uint32>(static_cast<int32>(v)));
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            value = read;
        result = r.Report(result);
        Trace("</ScriptUtils::GetEnum result: [0x%x] value: [%d]>", static_cast<unsigned>(result),
              static_cast<int>(value.Get()));
        return result;
    }

    ErrorCode GetObjects(InterfacePtr<IScript>& object, const ScriptID& id, IScriptRequestData* data,
                         bool16 isRequired) override
    {
        Reading r("GetObjects", id, data, isRequired);
        ScriptData d;
        ScriptList list;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (IsObjectType(d.GetType())) {
                result = ReadObjects(d, list);
                if (result == kSuccess && (list.empty() || !list[0]))
                    result = kReqParamMissingErr;
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            object = list[0]; // adds a reference, releases the old object
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetObjects result: [0x%x] values: [%ls]>", result, WideString());
        return result;
    }

    ErrorCode GetObjects(ScriptList& objects, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetObjects", id, data, isRequired);
        ScriptData d;
        ScriptList list, kept;
        ErrorCode result = r.Extract(d, "  GetParam: event data type =[%s]");
        if (result == kSuccess) {
            if (IsObjectType(d.GetType())) {
                result = ReadObjects(d, list);
                if (result == kSuccess && list.empty())
                    result = kReqParamMissingErr;
                for (const InterfacePtr<IScript>& o : list)
                    if (o)
                        kept.push_back(o);
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            objects = kept;
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetObjects result: [0x%x] values: [%ls]>", result, WideString());
        return result;
    }

    ErrorCode GetUnit(PMReal& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetUnit", id, data, isRequired);
        ScriptData d;
        PMReal read = 0.0;
        ErrorCode result = r.Extract(d, nullptr);
        if (result == kSuccess)
            result = GetUnit(read, d);
        if (result == kSuccess)
            value = read;
        result = r.Report(result);
        Trace("</ScriptUtils::GetUnit result: [0x%x] value: [%.6f]>", static_cast<unsigned>(result), value);
        return result;
    }

    ErrorCode GetUnit(PMReal& value, const ScriptData& data) override
    {
        Trace("<ScriptUtils::GetUnit for ScriptData>");
        Trace("  GetParam: event data type = [%s]", TypeText(data, RequestContext()).c_str());
        PMReal read = 0.0;
        ErrorCode result;
        if (data.GetType() == ScriptData::kUnit) {
            result = data.RetrieveUnit(read);
            Trace("  GetParam: RetrieveUnit: 0x%x", static_cast<unsigned>(result));
        } else if (data.GetType() == ScriptData::kString) {
            WideString text;
            result = ReadString(data, text);
            if (result == kSuccess) {
                result = ConvertUnitString(text, read);
                Trace("  GetParam: ConvertUnitString: 0x%x", static_cast<unsigned>(result));
            }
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
        ScriptData d;
        K2Vector<PMReal> local;
        WideString text;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kList) {
                ScriptListData list;
                result = ReadList(d, list);
                if (result == kSuccess && list.empty())
                    result = kReqParamMissingErr;
                for (size_t i = 0; result == kSuccess && i < list.size(); ++i) {
                    Trace("  GetParam: event data [%d] type = [%s]", static_cast<int>(i), TypeText(list[i], r.Context()).c_str());
                    PMReal v = 0.0;
                    result = GetUnit(v, list[i]);
                    if (result == kSuccess) {
                        local.push_back(v);
                        WideString s;
                        QvStringUtils::AppendReal(s, v, -1, kFalse);
                        AppendValue(text, s);
                    }
                }
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            values = local;
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetUnits result: [0x%x] values: [%ls]>", result, text);
        return result;
    }

    ErrorCode GetFile(IDFile& file, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetFile", id, data, isRequired);
        ScriptData d;
        IDFile read;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kFile) {
                result = d.GetFile(read, r.Context(), 1);
                Trace("  GetParam: GetFile: 0x%x", static_cast<unsigned>(result));
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            file = read;
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetFile result: [0x%x] value: [%ls]>", result,
                 FileUtils::SysFileToPMString(file).AsWide());
        return result;
    }

    ErrorCode GetFiles(K2Vector<IDFile>& files, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) override
    {
        Reading r("GetFiles", id, data, isRequired);
        ScriptData d;
        K2Vector<IDFile> local;
        WideString text;
        ErrorCode result = r.Extract(d);
        if (result == kSuccess) {
            if (d.GetType() == ScriptData::kList) {
                ScriptListData list;
                result = ReadList(d, list);
                if (result == kSuccess && list.empty())
                    result = kReqParamMissingErr;
                for (size_t i = 0; result == kSuccess && i < list.size(); ++i) {
                    Trace("  GetParam: event data [%d] type = [%s]", static_cast<int>(i), TypeText(list[i], r.Context()).c_str());
                    if (list[i].GetType() != ScriptData::kFile) {
                        result = kInvalidParameterTypeErr;
                        break;
                    }
                    IDFile f;
                    result = list[i].GetFile(f, r.Context(), 1);
                    Trace("  GetParam: GetFile: 0x%x", static_cast<unsigned>(result));
                    if (result == kSuccess) {
                        local.push_back(f);
                        AppendValue(text, (FileUtils::DoesFileExist(f) ? FileUtils::SysFileToPMString(f)
                                                                       : FileUtils::IDFileToPMString(f)).AsWide());
                    }
                }
            } else {
                result = Unsupported();
            }
        }
        if (result == kSuccess)
            files = local;
        result = r.Report(result);
        WideExit(u"</ScriptUtils::GetFiles result: [0x%x] values: [%ls]>", result, text);
        return result;
    }

private:
    static bool IsObjectType(int32 type)
    {
        return type == ScriptData::kObject || type == ScriptData::kObjectList || type == ScriptData::kList;
    }

    static void AppendValue(WideString& text, const WideString& value)
    {
        text += value;
        text += WideString(", ");
    }

    /// A real, or a 32-bit or 16-bit integer widened.
    static ErrorCode ReadNumber(const ScriptData& d, PMReal& read)
    {
        ErrorCode result;
        if (d.GetType() == ScriptData::kReal) {
            result = d.GetPMReal(read);
            Trace("  GetParam: GetPMReal: 0x%x", static_cast<unsigned>(result));
        } else if (d.GetType() == ScriptData::kInt32) {
            int32 v = 0;
            result = d.GetInt32(v);
            Trace("  GetParam: GetInt32: 0x%x", static_cast<unsigned>(result));
            read = v;
        } else if (d.GetType() == ScriptData::kInt16) {
            int16 v = 0;
            result = d.GetInt16(v);
            Trace("  GetParam: GetInt16: 0x%x", static_cast<unsigned>(result));
            read = v;
        } else {
            result = Unsupported();
        }
        return result;
    }

    /// A measurement text read by the first of the session's units of measure that reads it; 0.0 when
    /// none does. kInvalidParameterTypeErr without the list of units.
    static ErrorCode ConvertUnitString(const WideString& text, PMReal& read)
    {
        ISession* session = GetExecutionContextSession();
        InterfacePtr<IUnitOfMeasureList> units(
            session ? static_cast<IUnitOfMeasureList*>(session->QueryInterface(PMIID(IID_IUNITOFMEASURELIST))) : nullptr);
        if (!units)
            return kInvalidParameterTypeErr;
        PMString pmText(text);
        pmText.SetTranslatable(kFalse);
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
};

CREATE_PMINTERFACE(ScriptUtils, kScriptUtilsImpl);
