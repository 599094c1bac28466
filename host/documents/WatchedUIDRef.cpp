#include "WatchedUIDRef.h"

#include "DataBase.h"

WatchedUIDRef::WatchedUIDRef(const UIDRef& ref) : fRef(ref), fLife(DataBase::LifeOf(ref.GetDataBase()))
{
    if (fLife.expired())
        fRef = UIDRef::gNull; // no database, or none that can be watched
}

UIDRef WatchedUIDRef::Get() const
{
    return IsGone() ? UIDRef::gNull : fRef;
}

bool WatchedUIDRef::IsGone() const
{
    return fRef.GetDataBase() && fLife.expired();
}
