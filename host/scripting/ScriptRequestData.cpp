/*
 * Request data backed by a map of parameters keyed by script ID and a vector of reply entries,
 * with its own atomic reference count. The host fills parameters, providers read them and append
 * replies, and the host reads the replies back by index.
 */
#include "ScriptRequestData.h"

ScriptRequestData* ScriptRequestData::Create(Kind kind, const RequestContext& context)
{
    return new ScriptRequestData(kind, context);
}

void ScriptRequestData::SetRequestData(const ScriptID& id, const ScriptData& data)
{
    // operator[] replaces a value already stored under the same ID.
    fData[id] = data;
}

IPMUnknown* ScriptRequestData::QueryInterface(PMIID iid) const
{
    // Only IID_ISCRIPTREQUESTDATA answers; any other interface gives null without touching the
    // count.
    if (iid != PMIID(IID_ISCRIPTREQUESTDATA))
        return nullptr;
    AddRef();
    return const_cast<ScriptRequestData*>(this);
}

void ScriptRequestData::AddRef() const
{
    fCount.fetch_add(1, std::memory_order_relaxed);
}

void ScriptRequestData::Release() const
{
    // Whoever drops the count from 1 to 0 deletes the object; acq_rel makes the writes of earlier
    // holders visible before the delete.
    if (fCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool16 ScriptRequestData::IsParameterPresent(const ScriptID& id) const
{
    return fData.count(id) ? kTrue : kFalse;
}

ErrorCode ScriptRequestData::ExtractRequestData(const ScriptID& id, ScriptData& data) const
{
    auto it = fData.find(id);
    if (it == fData.end())
        return kReqParamMissingErr;
    data = it->second;
    return kSuccess;
}

void ScriptRequestData::AppendReturnData(IScript* object, const ScriptID& id, const ScriptData& data)
{
    if (object)
        object->AddRef();
    fReturn.push_back(Returned{InterfacePtr<IScript>(object), id, data});
}

bool16 ScriptRequestData::GetReturnData(int32 index, ScriptID& id, ScriptData& data) const
{
    // For an out-of-range index, id and data are left untouched.
    if (index < 0 || index >= static_cast<int32>(fReturn.size()))
        return kFalse;
    id = fReturn[index].id;
    data = fReturn[index].data;
    return kTrue;
}
