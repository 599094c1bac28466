#include "PackageEntriesText.h"

#include <string>

namespace PackageEntriesText {

PMString Format(const K2Vector<AttributeDataEntry>& entries)
{
    PMString text;
    for (const AttributeDataEntry& entry : entries) {
        if (!text.IsEmpty())
            text += ";";
        text.AppendNumber(entry.code);
        text += ",";
        text.AppendNumber(static_cast<int32>(entry.enabled));
    }
    return text;
}

namespace {

/// The number a part holds, stripped of white space; false when it holds none or something after it.
bool ReadNumber(const std::u16string& units, size_t from, size_t to, int32& number)
{
    PMString part(units.substr(from, to - from));
    part.StripWhiteSpace(PMString::kLeadingAndTrailingWhiteSpace);
    int32 error = PMString::kNoError;
    number = part.GetAsNumber(&error);
    return error == PMString::kNoError;
}

/// One entry from the units [from, to) of the text: exactly two numbers around one ",".
bool ReadEntry(const std::u16string& units, size_t from, size_t to, AttributeDataEntry& entry)
{
    const size_t comma = units.find(u',', from);
    if (comma >= to || units.find(u',', comma + 1) < to)
        return false;
    int32 code = 0, enabled = 0;
    if (!ReadNumber(units, from, comma, code) || !ReadNumber(units, comma + 1, to, enabled))
        return false;
    entry = AttributeDataEntry(code, static_cast<int16>(enabled));
    return true;
}

} // namespace

K2Vector<AttributeDataEntry> Parse(const PMString& text)
{
    K2Vector<AttributeDataEntry> entries;
    const std::u16string& units = text.UTF16();
    size_t from = 0;
    while (from <= units.size()) {
        size_t to = units.find(u';', from);
        if (to == std::u16string::npos)
            to = units.size();
        AttributeDataEntry entry;
        if (to > from && ReadEntry(units, from, to, entry))
            entries.push_back(entry);
        from = to + 1;
    }
    return entries;
}

} // namespace PackageEntriesText
