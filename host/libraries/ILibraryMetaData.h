#pragma once
#include "LibraryIDs.h"
#include "PMString.h"

/// Key/value data of a library or a library item (a flavor key, for example), saved with the library.
/// Each value carries a type text beside it, empty unless the writer gives one.
class ILibraryMetaData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYMETADATA);

    /// Writes a key (replacing its value); marks the object changed when anything differs. An empty key
    /// is ignored. On a read-only library nothing changes and the global error code is set to
    /// kLibraryReadOnlyError (RemoveValue too, which then answers false).
    virtual void SetValue(const PMString& key, const PMString& value, const PMString& type = PMString()) = 0;
    /// Reads a key; false (outputs untouched) when it is absent.
    virtual bool16 GetValue(const PMString& key, PMString& value, PMString& type) const = 0;
    /// Removes a key; false when it is absent.
    virtual bool16 RemoveValue(const PMString& key) = 0;
    virtual int32 CountKeys() const = 0;
    /// The key at an index, in key order (empty out of range).
    virtual PMString GetNthKey(int32 index) const = 0;
};
