#include "WatchedUIDRef.h"

#include "DataBase.h"

WatchedUIDRef::WatchedUIDRef(const UIDRef& ref) : fRef(ref), fLife(DataBase::LifeOf(ref.GetDataBase()))
{
    if (fLife.expired()) {
        fRef = UIDRef::gNull; // no database, or none that can be watched
        return;
    }
    fDataBase = dynamic_cast<const DataBase*>(ref.GetDataBase());
    fHeld = fDataBase->Holds(ref.GetUID());
}

UIDRef WatchedUIDRef::Get() const
{
    return IsGone() ? UIDRef::gNull : fRef;
}

bool WatchedUIDRef::IsGone() const
{
    if (!fRef.GetDataBase())
        return false;
    if (fLife.expired())
        return true;
    // A UID is handed out once: an object its database let go of never comes back.
    return fHeld && !fDataBase->Holds(fRef.GetUID());
}
