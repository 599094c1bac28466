#pragma once
#include "IDs.h"

/// The root of every interface of the object model. An interface reached through QueryInterface holds one
/// reference of its boss; Release gives it back. A boss dies, with all its implementations, at count 0.
class IPMUnknown
{
public:
    /// The interface of this object's boss with the given ID, with one reference added; null when the boss
    /// has none.
    virtual IPMUnknown* QueryInterface(PMIID interfaceID) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

protected:
    ~IPMUnknown() = default;
};

/// Every object answers this interface ID with its own identity, whatever its class: CreateObject(cls,
/// IID_IPMUNKNOWN) makes an object of any defined class.
enum : uint32 { IID_IPMUNKNOWN = 0x101 };

/// Declares the interface ID an interface is asked for by default (used by InterfacePtr and the helpers).
#define DECLARE_DEFAULT_IID(iid) enum : uint32 { kDefaultIID = (iid) }
