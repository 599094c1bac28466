#pragma once
#include "UIDRef.h"

class IIDXMLElement;

/// A reference to an element of a document's XML structure: its database and UID.
class PUBLIC_DECL XMLReference
{
public:
    XMLReference() = default;
    XMLReference(IDataBase* db, UID uid) : fRef(db, uid) {}

    IDataBase* GetDataBase() const { return fRef.GetDataBase(); }
    UID GetUID() const { return fRef.GetUID(); }
    UIDRef GetUIDRef() const { return fRef; }
    /// The element (one reference), or null when it does not exist.
    IIDXMLElement* Instantiate() const;

    friend bool operator==(const XMLReference& a, const XMLReference& b) { return a.fRef == b.fRef; }
    friend bool operator!=(const XMLReference& a, const XMLReference& b) { return !(a == b); }

private:
    UIDRef fRef;
};

/// The reference to no element.
extern PUBLIC_DECL const XMLReference kInvalidXMLReference;
