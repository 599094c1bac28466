#pragma once
#include "CQvException.h"
#include "IPMUnknown.h"

/// An interface that a body cannot do without: asked of an object when made, it throws
/// CQvNilPtrException ("Missing interface " + display name) when the object is null or lacks the interface;
/// otherwise it holds the new reference and releases it when destroyed.
template <class T>
class RequiredInterfacePtr
{
public:
    RequiredInterfacePtr(const IPMUnknown* object, PMIID iid, const char* displayName = kUnknownInterfaceName)
        : fFace(object ? static_cast<T*>(object->QueryInterface(iid)) : nullptr), fName(displayName)
    {
        if (!fFace)
            ThrowMissingInterface(fName);
    }
    ~RequiredInterfacePtr()
    {
        if (fFace)
            fFace->Release();
    }
    RequiredInterfacePtr(const RequiredInterfacePtr&) = delete;
    RequiredInterfacePtr& operator=(const RequiredInterfacePtr&) = delete;

    T* get() const { return fFace; }
    T* operator->() const { return fFace; }
    operator T*() const { return fFace; }
    const char* GetDisplayName() const { return fName; }

private:
    T* fFace;
    const char* fName;
};
