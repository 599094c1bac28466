/*
 * The host's concrete request for one call. Create returns it holding one reference, the caller
 * fills parameters with SetRequestData, passes it to Scripting::CallMethod or AccessProperty, then
 * reads the replies and error text and calls Release. The Kind given at creation is fixed and
 * alone decides the answers of IsPropertyGet and IsPropertyPut.
 */
#pragma once
#include "IScriptRequestData.h"

#include <atomic>
#include <map>
#include <vector>

/// The host's request data, made by the host (or a test) for one call. Counted on its own.
class PUBLIC_DECL ScriptRequestData final : public IScriptRequestData
{
public:
    // kMethod makes both IsPropertyGet and IsPropertyPut answer false.
    enum Kind { kMethod, kPropertyGet, kPropertyPut };

    /// A new request (one reference).
    static ScriptRequestData* Create(Kind kind, const RequestContext& context = RequestContext());

    /// Puts a value under a script ID (replacing one there).
    void SetRequestData(const ScriptID& id, const ScriptData& data);

    IPMUnknown* QueryInterface(PMIID iid) const override;
    void AddRef() const override;
    void Release() const override;

    bool16 IsParameterPresent(const ScriptID& id) const override;
    ErrorCode ExtractRequestData(const ScriptID& id, ScriptData& data) const override;
    const RequestContext& GetRequestContext() const override { return fContext; }
    bool16 IsPropertyGet() const override { return fKind == kPropertyGet; }
    bool16 IsPropertyPut() const override { return fKind == kPropertyPut; }
    void AppendReturnData(IScript* object, const ScriptID& id, const ScriptData& data) override;
    int32 CountReturnData() const override { return static_cast<int32>(fReturn.size()); }
    bool16 GetReturnData(int32 index, ScriptID& id, ScriptData& data) const override;
    void SetErrorString(const PMString& text) override { fError = text; }
    PMString GetErrorString() const override { return fError; }

private:
    // Private constructor and destructor: objects come only from Create and end only through
    // Release.
    ScriptRequestData(Kind kind, const RequestContext& context) : fKind(kind), fContext(context) {}
    ~ScriptRequestData() = default;

    struct Returned
    {
        // Keeps the reply's object alive as long as the request lives; GetReturnData hands back
        // only the id and data.
        InterfacePtr<IScript> object;
        ScriptID id;
        ScriptData data;
    };

    const Kind fKind;
    const RequestContext fContext;
    // Ordered by ScriptID's operator<, one value per ID.
    std::map<ScriptID, ScriptData> fData;
    std::vector<Returned> fReturn;
    PMString fError;
    // Starts at 1 for the reference that Create hands out.
    mutable std::atomic<int32> fCount{1};
};
