#pragma once
#include "PMString.h"
#include "ScriptData.h"

/// The data of one scripting request: the values it carries by script ID, what kind of request it is,
/// and the values and error text it returns.
class IScriptRequestData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISCRIPTREQUESTDATA);

    /// Whether the request holds a value for the script ID.
    virtual bool16 IsParameterPresent(const ScriptID& id) const = 0;
    /// Copies the value for the script ID; kReqParamMissingErr when there is none.
    virtual ErrorCode ExtractRequestData(const ScriptID& id, ScriptData& data) const = 0;
    virtual const RequestContext& GetRequestContext() const = 0;

    /// Whether the request reads or writes a property (neither for a method call).
    virtual bool16 IsPropertyGet() const = 0;
    virtual bool16 IsPropertyPut() const = 0;

    /// Adds a value to the reply: the value of a property (or a method's result) of an object.
    virtual void AppendReturnData(IScript* object, const ScriptID& id, const ScriptData& data) = 0;
    /// The number of reply values, and one of them.
    virtual int32 CountReturnData() const = 0;
    virtual bool16 GetReturnData(int32 index, ScriptID& id, ScriptData& data) const = 0;

    /// The text that tells the script why the request failed.
    virtual void SetErrorString(const PMString& text) = 0;
    virtual PMString GetErrorString() const = 0;
};
