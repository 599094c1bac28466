#pragma once
#include "IDFile.h"
#include "IPMUnknown.h"
#include "PMString.h"
#include "UID.h"

#include <vector>

/// A stored record of a persistent implementation that could not be read when its database was opened: its
/// object keeps the values it is made with, and the record's stored bytes are written back unchanged until
/// something sets that implementation anew.
struct UnreadRecord
{
    UID uid;
    ClassID cls;
    ImplementationID impl;
};

/// A database of persistent objects by UID: a document's, or the session's. An object is a boss of a
/// class; its persistent implementations (those registered with a read/write function) keep their fields
/// here and are read back when the object is instantiated. The database keeps every object it has made
/// alive until it is closed.
class PUBLIC_DECL IDataBase
{
public:
    virtual ~IDataBase() = default;

    /// A new object of a boss class; kInvalidUID when the class is not defined or every UID is used up.
    virtual UID NewUID(ClassID cls) = 0;
    /// Deletes an object; false when the UID is not valid. The root cannot be deleted.
    virtual bool16 DeleteUID(UID uid) = 0;
    /// True when the UID names a live object.
    virtual bool16 IsValidUID(UID uid) const = 0;
    /// The class of a live object (kInvalidClass otherwise).
    virtual ClassID GetClass(UID uid) const = 0;
    /// An interface of a live object (one reference); null when the UID is not valid or the object has
    /// no such interface.
    virtual IPMUnknown* Instantiate(UID uid, PMIID iid) = 0;
    /// The UIDs of the live objects, ascending.
    virtual std::vector<UID> GetUIDs() const = 0;

    /// The root object: the document (kDocBoss) or the session workspace.
    virtual UID GetRootUID() const = 0;
    virtual void SetRootUID(UID uid) = 0;

    /// Number of PreDirty calls on this database's objects since it was made or opened.
    virtual int32 GetPreDirtyCount() const = 0;
    /// True when an object changed since the last save or open.
    virtual bool16 IsModified() const = 0;

    /// Writes every live object to a file, replacing it in one step; 0 on success, kFailure when the file
    /// cannot be written (the previous file is then as it was).
    virtual ErrorCode SaveAs(const IDFile& file) = 0;
    /// The records that could not be read when the database was opened and that are still kept as stored,
    /// by UID.
    virtual std::vector<UnreadRecord> GetUnreadRecords() const = 0;
    /// The file it was last saved to or opened from (empty when none).
    virtual IDFile GetSysFile() const = 0;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
};

/// True when the database holds a live object of that UID.
PUBLIC_DECL bool16 IsValidUID(const IDataBase* db, UID uid);
