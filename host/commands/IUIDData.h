#pragma once
#include "CommandIDs.h"
#include "UIDRef.h"

/// Command data: a reference to a persistent object.
class IUIDData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IUIDDATA);
    virtual void Set(const UIDRef& ref) = 0;
    virtual void Set(IDataBase* db, UID uid) = 0;
    virtual UIDRef GetRef() const = 0;
    virtual IDataBase* GetItemDataBase() const = 0;
    virtual UID GetItem() const = 0;
    /// The referenced object's interface (one reference), or null.
    virtual IPMUnknown* Instantiate(PMIID iid) const = 0;
};
