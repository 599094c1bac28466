#pragma once
#include "IDFile.h"
#include "IScriptRequestData.h"
#include "K2Vector.h"
#include "TessalyID.h"

/// Typed readers of scripting-request parameters (on the utilities boss). Each finds the value under a
/// script ID, accepts a fixed set of types, converts it and returns 0; the out value is written only then.
/// Failures: 1 without request data, kReqParamMissingErr (0x770F) when the value (or a needed list
/// element) is missing, kInvalidParameterTypeErr (0x7710) for a type the reader does not take, or the
/// host accessor's own code. A required parameter that fails is reported through the host's
/// script-error utilities, whose code is then returned.
class IQvScriptUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSCRIPTUTILS);

    /// A string, or the first element (a string) of a list.
    virtual ErrorCode GetString(WideString& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    /// A string as a list of one, or a list of strings.
    virtual ErrorCode GetStrings(K2Vector<WideString>& values, const ScriptID& id, IScriptRequestData* data,
                                 bool16 isRequired) = 0;
    virtual ErrorCode GetBool(bool16& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    /// A 32-bit integer only.
    virtual ErrorCode GetInt(int32& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    /// A real, or an integer widened.
    virtual ErrorCode GetPMReal(PMReal& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    /// An enumeration value, or an integer taken as one.
    virtual ErrorCode GetEnum(ScriptID& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    /// The first object of an object or a list of objects.
    virtual ErrorCode GetObjects(InterfacePtr<IScript>& object, const ScriptID& id, IScriptRequestData* data,
                                 bool16 isRequired) = 0;
    /// The objects (null entries skipped).
    virtual ErrorCode GetObjects(ScriptList& objects, const ScriptID& id, IScriptRequestData* data,
                                 bool16 isRequired) = 0;
    /// A measurement in points (see the ScriptData form).
    virtual ErrorCode GetUnit(PMReal& value, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    /// A measurement, a real, an integer, or a measurement text read by the session's units of measure.
    virtual ErrorCode GetUnit(PMReal& value, const ScriptData& data) = 0;
    /// A list of measurements.
    virtual ErrorCode GetUnits(K2Vector<PMReal>& values, const ScriptID& id, IScriptRequestData* data,
                               bool16 isRequired) = 0;
    virtual ErrorCode GetFile(IDFile& file, const ScriptID& id, IScriptRequestData* data, bool16 isRequired) = 0;
    virtual ErrorCode GetFiles(K2Vector<IDFile>& files, const ScriptID& id, IScriptRequestData* data,
                               bool16 isRequired) = 0;

    virtual ~IQvScriptUtils() = default;
};
