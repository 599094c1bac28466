#pragma once
#include "FactoryTypes.h"

#include <new>

/// Create, destroy and size functions of an implementation class T (constructed on its boss).
template <class T>
IPMUnknown* CreateImplementation(IPMUnknown* boss)
{
    return static_cast<IPMUnknown*>(new (std::nothrow) T(boss));
}

template <class T>
void DestroyImplementation(IPMUnknown* implementation)
{
    if (implementation)
        delete static_cast<T*>(implementation);
}

template <class T>
int32 SizeOfImplementation()
{
    return static_cast<int32>(sizeof(T));
}
