/*
 * Holds the process-wide translation table behind one mutex, plus the PMString constructors and
 * helpers that use it. Translate looks the current text up as a key. Whether or not a translation
 * is found, it marks the string as no longer translatable.
 */
#include "PMString.h"

#include <map>
#include <mutex>

namespace {

std::mutex gTableMutex;
std::map<std::u16string, std::u16string>& Table()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& table = *new std::map<std::u16string, std::u16string>();
    return table;
}

} // namespace

const PMString kNullString;

namespace TranslationTable {

void Add(const std::u16string& key, const std::u16string& translation)
{
    std::lock_guard<std::mutex> lock(gTableMutex);
    // Adding an existing key replaces its translation.
    Table()[key] = translation;
}

bool Find(const std::u16string& key, std::u16string& translation)
{
    std::lock_guard<std::mutex> lock(gTableMutex);
    auto it = Table().find(key);
    if (it == Table().end())
        return false;
    translation = it->second;
    return true;
}

void Clear()
{
    std::lock_guard<std::mutex> lock(gTableMutex);
    Table().clear();
}

} // namespace TranslationTable

PMString::PMString(const char* text, TranslationState state) : fTranslatable(state == kTranslateDuringCall)
{
    Assign(SystemScriptToUTF16(text));
}

PMString::PMString(const WideString& w)
{
    Assign(w.UTF16());
}

PMString::PMString(const std::u16string& units)
{
    Assign(units);
}

void PMString::Translate()
{
    if (!fTranslatable)
        return;
    std::u16string t;
    if (TranslationTable::Find(fText, t))
        Assign(t);
    // These flags change even when no translation was found, so a second call leaves the text
    // alone.
    fTranslatable = false;
    fTranslated = true;
}

PMString PMString::Substring(int32 start, int32 count) const
{
    PMString out(AsWide().Substring(start, count));
    // A substring of a translatable key stays translatable.
    out.fTranslatable = fTranslatable;
    return out;
}

PMString& PMString::operator+=(const char* text)
{
    Append(WideString(text));
    return *this;
}

PMString PMString::FromUTF8(const std::string& utf8)
{
    PMString s;
    s.SetUTF8String(utf8);
    return s;
}
