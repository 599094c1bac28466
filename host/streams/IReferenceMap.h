#pragma once
#include "PMTypes.h"

/// What a stream does with the references (UIDs of other objects of the same database) that persistent
/// data transfers through IPMStream::XferReference and XferOwnedReference. Copies between databases read
/// the source's data through a map that names the target's objects; a map on a writing stream sees every
/// reference written (to find what an object owns, for example).
class PUBLIC_DECL IReferenceMap
{
public:
    virtual ~IReferenceMap() = default;
    /// The UID to transfer in place of a reference (0 is no object). owned is true for a reference to an
    /// object that the transferring object owns: it is copied and deleted with its owner.
    virtual uint32 MapReference(uint32 uid, bool16 owned) = 0;
};
