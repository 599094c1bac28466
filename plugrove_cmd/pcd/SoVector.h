#pragma once
#include "SoHeap.h"

#include <cstddef>

namespace RoZavirod {

/// An array of pointers on the C heap: capacity 32 at first; when full it grows by half, rounded up to a
/// multiple of 32 (32, 64, 96, 160, ...), so that appending costs constant time on average. It does not
/// own what it points to.
class SoVectorBase : public SoHeap
{
public:
    SoVectorBase();
    ~SoVectorBase() override;
    SoVectorBase(const SoVectorBase&) = delete;
    SoVectorBase& operator=(const SoVectorBase&) = delete;

    std::size_t Count() const { return fCount; }
    std::size_t Capacity() const { return fCapacity; }
    /// The entry at index; nullptr outside the range.
    void* GetAt(std::size_t index) const;
    void AppendPointer(void* item);
    /// Removes the entry at index; later entries move down.
    void RemoveAt(std::size_t index);
    void RemoveAll() { fCount = 0; }

private:
    void** fItems;
    std::size_t fCount;
    std::size_t fCapacity;
};

/// The typed form. Owners delete the pointed-to objects themselves (DeleteAll does so for them).
template <typename T>
class SoVector : public SoVectorBase
{
public:
    T* Get(std::size_t index) const { return static_cast<T*>(GetAt(index)); }
    void Append(T* item) { AppendPointer(const_cast<void*>(static_cast<const void*>(item))); }
    void DeleteAll()
    {
        for (std::size_t i = 0; i < Count(); ++i)
            delete Get(i);
        RemoveAll();
    }
};

} // namespace RoZavirod
