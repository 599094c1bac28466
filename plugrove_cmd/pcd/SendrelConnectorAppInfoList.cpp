#include "SendrelConnectorAppInfoList.h"

#include "SendrelSpecifier.h"

namespace RoZavirod {
namespace {

bool Holds(const SoVector<const SendrelConnectorAppInfo>& chain, const SendrelConnectorAppInfo* record)
{
    for (std::size_t i = 0; i < chain.Count(); ++i)
        if (chain.Get(i) == record)
            return true;
    return false;
}

} // namespace

SendrelConnectorAppInfoList::~SendrelConnectorAppInfoList()
{
    Clear();
}

void SendrelConnectorAppInfoList::Clear()
{
    fRecords.DeleteAll();
}

bool SendrelConnectorAppInfoList::AddApp(SendrelConnectorAppInfo* record)
{
    for (std::size_t i = 0; i < fRecords.Count(); ++i) {
        if (*fRecords.Get(i) == *record) {
            delete record;
            return false;
        }
    }
    fRecords.Append(record);
    return true;
}

SendrelConnectorAppInfo* SendrelConnectorAppInfoList::Find(const char* specifier) const
{
    for (std::size_t i = 0; i < fRecords.Count(); ++i)
        if (fRecords.Get(i)->specifier == specifier)
            return fRecords.Get(i);
    const SoString normalized = Sendrel::Specifier(specifier).Normalized();
    if (normalized == specifier)
        return nullptr;
    for (std::size_t i = 0; i < fRecords.Count(); ++i)
        if (fRecords.Get(i)->specifier == normalized)
            return fRecords.Get(i);
    return nullptr;
}

bool SendrelConnectorAppInfoList::CopyTo(const char* specifier, SendrelConnectorAppInfo& record) const
{
    const SendrelConnectorAppInfo* found = Find(specifier);
    if (!found)
        return false;
    record = *found;
    return true;
}

SoString SendrelConnectorAppInfoList::ResolvedPath(const SendrelConnectorAppInfo& record,
                                                   SoVector<const SendrelConnectorAppInfo>& chain) const
{
    if (record.redirectTo.IsEmpty())
        return {};
    const SendrelConnectorAppInfo* target = Find(record.redirectTo.CStr());
    if (!target || Holds(chain, target))
        return {};
    chain.Append(target);
    const SoString further = ResolvedPath(*target, chain);
    return further.IsEmpty() ? target->path : further;
}

bool SendrelConnectorAppInfoList::ResolveRedirects()
{
    for (std::size_t i = 0; i < fRecords.Count(); ++i) {
        SendrelConnectorAppInfo* record = fRecords.Get(i);
        if (record->redirectTo.IsEmpty() || !Find(record->redirectTo.CStr()))
            continue;
        SoVector<const SendrelConnectorAppInfo> chain;
        chain.Append(record);
        const SoString path = ResolvedPath(*record, chain);
        if (!path.IsEmpty())
            record->path = path;
        else if (const SendrelConnectorAppInfo* target = Find(record->redirectTo.CStr()))
            record->path = target->path;
    }
    return true;
}

} // namespace RoZavirod
