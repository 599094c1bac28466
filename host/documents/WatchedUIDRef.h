#pragma once
#include "UIDRef.h"

#include <memory>

/// A UIDRef that knows when its database is closed: objects that outlive a document (script objects, say)
/// keep one instead of a bare UIDRef, so that they never touch a closed database.
class PUBLIC_DECL WatchedUIDRef
{
public:
    WatchedUIDRef() = default;
    explicit WatchedUIDRef(const UIDRef& ref);

    /// The reference while its database is open; gNull once it was closed (and for gNull).
    UIDRef Get() const;
    /// True when the reference named a database that has been closed since.
    bool IsGone() const;

private:
    UIDRef fRef;
    std::weak_ptr<const void> fLife;
};
