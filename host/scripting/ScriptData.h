#pragma once
#include "IDFile.h"
#include "IScript.h"
#include "InterfacePtr.h"
#include "K2Vector.h"
#include "PMString.h"
#include "WideString.h"

#include <vector>

class ScriptData;
/// A list of script objects (each held with one reference).
typedef K2Vector<InterfacePtr<IScript>> ScriptList;
/// A list of script values.
typedef K2Vector<ScriptData> ScriptListData;

/// The context of a scripting request: the scripting version of the client.
struct RequestContext
{
    int32 fVersion = 0;
};

/// One value of a scripting request or reply: a type code and the value of that type. Each accessor
/// answers kSuccess with the value, or kScriptDataTypeMismatchError when the value has another type.
class PUBLIC_DECL ScriptData
{
public:
    /// Type codes.
    enum Type : int32 {
        kNothing = 0,
        kBoolean = 1,
        kString = 2,
        kInt16 = 3,
        kInt32 = 4,
        kReal = 6,
        kObject = 7,
        kObjectList = 8,
        kList = 9,
        kFile = 11,
        kEnumeration = 12,
        kUnit = 13,
    };

    ScriptData() = default;

    int32 GetType() const { return fType; }
    /// A name of the type for the user ("boolean", "string", ...).
    WideString GetTypeAsString(const RequestContext& context) const;

    void SetBoolean(bool16 v);
    void SetWideString(const WideString& v);
    /// A string value (the same value type as SetWideString).
    void SetPMString(const PMString& v);
    void SetInt16(int16 v);
    void SetInt32(int32 v);
    void SetPMReal(PMReal v);
    /// A reference to an object (the value holds one reference of it); null makes an empty object list.
    void SetObject(IScript* object);
    /// References to objects; null entries are left out.
    void SetObjectList(const ScriptList& objects);
    void SetList(const ScriptListData& list);
    void SetFile(const IDFile& file);
    void SetEnumeration(ScriptID v);
    /// A measurement in points.
    void SetUnit(PMReal points);

    ErrorCode GetBoolean(bool16& v) const;
    ErrorCode GetWideString(WideString& v) const;
    /// The string value as a host string (not translated).
    ErrorCode GetPMString(PMString& v) const;
    ErrorCode GetInt16(int16& v) const;
    ErrorCode GetInt32(int32& v) const;
    ErrorCode GetPMReal(PMReal& v) const;
    /// The objects of an object, an object list, or a list whose elements are all objects.
    ErrorCode GetObjectList(ScriptList& objects) const;
    /// The object of an object value, asked for an interface (one reference); null for a value of another
    /// type (an object list too), for no object, or when the object lacks the interface.
    IPMUnknown* QueryObject(PMIID iid = PMIID(IID_ISCRIPT)) const;
    /// The same, asked for T's default interface.
    template <class T>
    T* QueryObjectAs() const
    {
        return static_cast<T*>(QueryObject(PMIID(T::kDefaultIID)));
    }
    ErrorCode GetList(ScriptListData& list) const;
    /// The file; with flags 0 it must exist (kScriptFileNotFoundError), with flags 1 any path is taken.
    ErrorCode GetFile(IDFile& file, const RequestContext& context, int32 flags) const;
    ErrorCode GetEnumeration(ScriptID& v) const;
    /// A measurement, in points.
    ErrorCode RetrieveUnit(PMReal& points) const;

private:
    void Reset(int32 type);

    int32 fType = kNothing;
    int32 fInt = 0; // boolean, int16, int32, enumeration
    PMReal fReal = 0.0; // real, unit
    WideString fString;
    ScriptList fObjects;
    std::vector<ScriptData> fList;
    IDFile fFile;
};
