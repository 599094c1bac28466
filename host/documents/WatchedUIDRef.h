#pragma once
#include "UIDRef.h"

#include <memory>

class DataBase;

/// A UIDRef that knows when its object can no longer be there: objects that outlive a document (script
/// objects, say) keep one instead of a bare UIDRef, so that they never touch a closed database, nor an
/// object that took the place of theirs.
class PUBLIC_DECL WatchedUIDRef
{
public:
    WatchedUIDRef() = default;
    explicit WatchedUIDRef(const UIDRef& ref);

    /// The reference until it is gone; gNull then (and for gNull).
    UIDRef Get() const;
    /// True when the reference's database has been closed since, or its object was let go for good (a
    /// deleted object that no undo can bring back). An object that is deleted while undo can bring it back
    /// is not gone: the reference then names no live object.
    bool IsGone() const;

private:
    UIDRef fRef;
    std::weak_ptr<const void> fLife;
    const DataBase* fDataBase = nullptr;
    /// Whether the database held the object when the reference was made.
    bool fHeld = false;
};
