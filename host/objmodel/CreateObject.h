#pragma once
#include "IPMUnknown.h"

// The creation calls of plug-ins: objects of boss classes made by class and interface ID. The registry that
// makes them (ObjectModel.h) is the host's own.

/// A new object of the class, asked for the interface (one reference); null when either is unknown.
PUBLIC_DECL IPMUnknown* CreateObject(ClassID cls, PMIID iid);

/// A new object of the class, asked for T's default interface.
template <class T>
T* CreateObject2(ClassID cls, PMIID iid = PMIID(T::kDefaultIID))
{
    return static_cast<T*>(CreateObject(cls, iid));
}
