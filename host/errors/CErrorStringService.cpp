/*
 * Answers error texts by looking up each code in one string table of one plug-in, both fixed at
 * construction; each call queries the string table store afresh.
 */
#include "CErrorStringService.h"

#include "PluginResources.h"

CErrorStringService::CErrorStringService(IPMUnknown* boss, PluginID plugin, int32 stringTableID)
    : CPMUnknown<IErrorStringService>(boss), fPlugin(plugin), fTableID(stringTableID)
{
}

CErrorStringService::~CErrorStringService() = default;

bool16 CErrorStringService::HasUserErrorString(ErrorCode code)
{
    std::u16string text;
    return StringTableStore::Find(fPlugin, fTableID, code, text) ? kTrue : kFalse;
}

PMString CErrorStringService::GetUserErrorString(ErrorCode code)
{
    std::u16string text;
    if (!StringTableStore::Find(fPlugin, fTableID, code, text))
        return PMString();
    PMString s(text);
    s.SetTranslatable(kTrue);
    return s;
}
