/*
 * Implements a tagged script value. Each setter first calls Reset, which clears every field and
 * sets the new type code, then stores its value, so a value carries one type at a time. Each
 * getter checks the type code and answers kScriptDataTypeMismatchError for any other type, with no
 * conversion: an int16 value is not read by GetInt32. Only GetObjectList accepts several types,
 * flattening plain lists of objects.
 */
#include "ScriptData.h"

#include <sys/stat.h>

// Every field is cleared, not only the one of the old type, so data of an earlier type never shows
// through after a type change.
void ScriptData::Reset(int32 type)
{
    fType = type;
    fInt = 0;
    fReal = 0.0;
    fString.Clear();
    fObjects.clear();
    fList.clear();
    fFile = IDFile();
}

WideString ScriptData::GetTypeAsString(const RequestContext&) const
{
    switch (fType) {
    case kBoolean: return WideString("boolean");
    case kString: return WideString("string");
    case kInt16: return WideString("short integer");
    case kInt32: return WideString("long integer");
    case kReal: return WideString("real");
    case kObject: return WideString("object");
    case kObjectList: return WideString("object list");
    case kList: return WideString("list");
    case kFile: return WideString("file");
    case kEnumeration: return WideString("enumeration");
    case kUnit: return WideString("measurement unit");
    // kNothing and any unknown code both read as "nothing".
    default: return WideString("nothing");
    }
}

void ScriptData::SetBoolean(bool16 v)
{
    Reset(kBoolean);
    // Stored as 0 or 1; GetBoolean treats any nonzero fInt as true.
    fInt = v ? 1 : 0;
}

void ScriptData::SetWideString(const WideString& v)
{
    Reset(kString);
    fString = v;
}

void ScriptData::SetPMString(const PMString& v)
{
    SetWideString(v.AsWide());
}

void ScriptData::SetInt16(int16 v)
{
    Reset(kInt16);
    fInt = v;
}

void ScriptData::SetInt32(int32 v)
{
    Reset(kInt32);
    fInt = v;
}

void ScriptData::SetPMReal(PMReal v)
{
    Reset(kReal);
    fReal = v;
}

void ScriptData::SetObject(IScript* object)
{
    // A null object gives an empty object list, not a kObject, so QueryObject then returns null
    // and GetObjectList returns no entries.
    if (!object) {
        Reset(kObjectList);
        return;
    }
    object->AddRef(); // before Reset: the object may be held by this value
    // held adopts the reference just added, so the object stays alive even when Reset clears the
    // fObjects entry that pointed to it.
    InterfacePtr<IScript> held(object);
    Reset(kObject);
    fObjects.push_back(held);
}

void ScriptData::SetObjectList(const ScriptList& objects)
{
    // Null entries are dropped, e.g. {a, null, b} is stored as {a, b}.
    ScriptList copy; // the list may be this value's own
    for (const auto& object : objects)
        if (object)
            copy.push_back(object);
    Reset(kObjectList);
    fObjects.swap(copy);
}

void ScriptData::SetList(const ScriptListData& list)
{
    std::vector<ScriptData> copy(list.begin(), list.end()); // the list may hold this value itself
    Reset(kList);
    fList.swap(copy);
}

void ScriptData::SetFile(const IDFile& file)
{
    Reset(kFile);
    fFile = file;
}

void ScriptData::SetEnumeration(ScriptID v)
{
    Reset(kEnumeration);
    // The 32 bits go into the signed fInt by cast; GetEnumeration casts back to uint32, so an ID
    // with the top bit set, such as 0xC0000000, comes back unchanged.
    fInt = static_cast<int32>(v.Get());
}

void ScriptData::SetUnit(PMReal points)
{
    Reset(kUnit);
    fReal = points;
}

ErrorCode ScriptData::GetBoolean(bool16& v) const
{
    if (fType != kBoolean)
        return kScriptDataTypeMismatchError;
    v = fInt ? kTrue : kFalse;
    return kSuccess;
}

ErrorCode ScriptData::GetWideString(WideString& v) const
{
    if (fType != kString)
        return kScriptDataTypeMismatchError;
    v = fString;
    return kSuccess;
}

ErrorCode ScriptData::GetPMString(PMString& v) const
{
    if (fType != kString)
        return kScriptDataTypeMismatchError;
    v = PMString(fString);
    // Marks the text as not translatable, so the script's string is taken as given.
    v.SetTranslatable(kFalse);
    return kSuccess;
}

ErrorCode ScriptData::GetInt16(int16& v) const
{
    if (fType != kInt16)
        return kScriptDataTypeMismatchError;
    // Only values set by SetInt16 carry kInt16, so this narrowing cast keeps the value.
    v = static_cast<int16>(fInt);
    return kSuccess;
}

ErrorCode ScriptData::GetInt32(int32& v) const
{
    if (fType != kInt32)
        return kScriptDataTypeMismatchError;
    v = fInt;
    return kSuccess;
}

ErrorCode ScriptData::GetPMReal(PMReal& v) const
{
    if (fType != kReal)
        return kScriptDataTypeMismatchError;
    v = fReal;
    return kSuccess;
}

ErrorCode ScriptData::GetObjectList(ScriptList& objects) const
{
    if (fType == kObject || fType == kObjectList) {
        objects = fObjects;
        return kSuccess;
    }
    if (fType != kList)
        return kScriptDataTypeMismatchError;
    ScriptList out;
    // A plain list is flattened in order: [object a, object list (b, c)] gives a, b, c. One
    // element of another type fails the whole call and leaves objects untouched, since out is
    // swapped in only at the end.
    for (const ScriptData& e : fList) {
        if (e.fType != kObject && e.fType != kObjectList)
            return kScriptDataTypeMismatchError;
        out.insert(out.end(), e.fObjects.begin(), e.fObjects.end());
    }
    objects.swap(out);
    return kSuccess;
}

IPMUnknown* ScriptData::QueryObject(PMIID iid) const
{
    // Only a kObject value answers; an object list, even with a single entry, gives null.
    if (fType != kObject || fObjects.empty() || !fObjects.front())
        return nullptr;
    return fObjects.front()->QueryInterface(iid);
}

ErrorCode ScriptData::GetList(ScriptListData& list) const
{
    if (fType != kList)
        return kScriptDataTypeMismatchError;
    list.assign(fList.begin(), fList.end());
    return kSuccess;
}

ErrorCode ScriptData::GetFile(IDFile& file, const RequestContext&, int32 flags) const
{
    if (fType != kFile)
        return kScriptDataTypeMismatchError;
    // With flags 0 the path must be non-empty and found by stat; any other flags value returns the
    // stored path unchecked.
    if (flags == 0) {
        struct stat st;
        if (fFile.IsEmpty() || ::stat(fFile.GetPath().c_str(), &st) != 0)
            return kScriptFileNotFoundError;
    }
    file = fFile;
    return kSuccess;
}

ErrorCode ScriptData::GetEnumeration(ScriptID& v) const
{
    if (fType != kEnumeration)
        return kScriptDataTypeMismatchError;
    v = ScriptID(static_cast<uint32>(fInt));
    return kSuccess;
}

ErrorCode ScriptData::RetrieveUnit(PMReal& points) const
{
    if (fType != kUnit)
        return kScriptDataTypeMismatchError;
    points = fReal;
    return kSuccess;
}
