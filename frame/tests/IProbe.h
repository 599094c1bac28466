#pragma once
#include "IPMUnknown.h"

// Interfaces must not live in an unnamed namespace: the compiler would take a caller's view of the class
// hierarchy as complete and call the pure function.
class IProbe : public IPMUnknown
{
public:
    virtual int32 Letter() const = 0;
};
