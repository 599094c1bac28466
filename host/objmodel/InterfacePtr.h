#pragma once
#include "IPMUnknown.h"

#include <type_traits>
#include <utility>

/// Holds one reference of an interface and releases it when it goes.
template <class T>
class InterfacePtr
{
public:
    InterfacePtr() : fFace(nullptr) {}
    /// Takes over a reference the caller already owns.
    explicit InterfacePtr(T* face) : fFace(face) {}
    /// Asks obj for the interface with the given ID.
    InterfacePtr(const IPMUnknown* obj, PMIID iid)
        : fFace(obj ? static_cast<T*>(obj->QueryInterface(iid)) : nullptr)
    {
    }
    /// Asks obj for T's default interface.
    explicit InterfacePtr(const IPMUnknown* obj, int = 0)
        : fFace(obj ? static_cast<T*>(obj->QueryInterface(PMIID(T::kDefaultIID))) : nullptr)
    {
    }
    /// Instantiates a persistent object from a reference that has Instantiate(PMIID) (a UIDRef).
    template <class Ref, class = decltype(std::declval<const Ref&>().Instantiate(PMIID()))>
    InterfacePtr(const Ref& ref, PMIID iid) : fFace(static_cast<T*>(ref.Instantiate(iid)))
    {
    }
    template <class Ref, class = decltype(std::declval<const Ref&>().Instantiate(PMIID()))>
    explicit InterfacePtr(const Ref& ref) : fFace(static_cast<T*>(ref.Instantiate(PMIID(T::kDefaultIID))))
    {
    }
    /// Instantiates a persistent object of a database (one that has Instantiate(UID, PMIID)).
    template <class DB, class U, class = decltype(std::declval<DB*>()->Instantiate(std::declval<U>(), PMIID()))>
    InterfacePtr(DB* db, const U& uid, PMIID iid) : fFace(db ? static_cast<T*>(db->Instantiate(uid, iid)) : nullptr)
    {
    }
    InterfacePtr(const InterfacePtr& other) : fFace(other.fFace)
    {
        if (fFace)
            fFace->AddRef();
    }
    InterfacePtr(InterfacePtr&& other) noexcept : fFace(other.fFace) { other.fFace = nullptr; }
    InterfacePtr& operator=(InterfacePtr other) noexcept
    {
        std::swap(fFace, other.fFace);
        return *this;
    }
    ~InterfacePtr()
    {
        if (fFace)
            fFace->Release();
    }

    T* get() const { return fFace; }
    T* operator->() const { return fFace; }
    T& operator*() const { return *fFace; }
    explicit operator bool() const { return fFace != nullptr; }
    operator T*() const { return fFace; }
    /// Gives up the reference without releasing it.
    T* forget()
    {
        T* f = fFace;
        fFace = nullptr;
        return f;
    }
    /// Releases the held reference and takes over another.
    void reset(T* face = nullptr)
    {
        if (fFace)
            fFace->Release();
        fFace = face;
    }

private:
    T* fFace;
};
