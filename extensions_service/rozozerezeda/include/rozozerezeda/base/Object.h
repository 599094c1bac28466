#pragma once
/// The object root of rozozerezeda: class-wide allocation, reference counting and ownership helpers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace rozozerezeda {

namespace data { class IVCStringAppender; class IVCString; }

namespace base {

/// Extra bytes to allocate behind an object (allocation form 2: zero-filled, for trailing storage).
struct TrailingBytes { std::size_t count; };

/// Root of every library object: one virtual operation (the deleting destructor) and
/// class-wide allocation through the C run-time heap.
class VCMemory
{
public:
    virtual ~VCMemory();

    /// Form 1: a malloc block of the class's size; raises VCOutOfMemory when there is no memory.
    static void* operator new(std::size_t size);
    /// Form 2: a zero-filled calloc block of the class's size plus extra bytes.
    static void* operator new(std::size_t size, TrailingBytes extra);
    /// Form 3: an object placed in memory the caller provides (a block from malloc/realloc).
    static void* operator new(std::size_t size, void* place) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, TrailingBytes) noexcept;
    static void operator delete(void* p, void* place) noexcept;
};

} // namespace base

/// Tag for the constructors of static objects (allocation form 4: count 0x80000000, never destroyed).
struct StaticTag {};

/// The reference-counted object. Counts change only by atomic operations; a count with bit 31 set marks
/// a static object that is never counted and never destroyed.
class IVCType : public base::VCMemory
{
public:
    static constexpr int32_t kStaticCount = INT32_MIN; // 0x80000000

    IVCType() noexcept : count_(1) {}
    explicit IVCType(StaticTag) noexcept : count_(kStaticCount) {}
    IVCType(const IVCType&) = delete;
    IVCType& operator=(const IVCType&) = delete;

    /// Default: the same object.
    virtual bool Equals(const IVCType* other) const;
    /// Default: the object's address.
    virtual uint32_t Hash() const;
    /// Default: "<%& %#p>" (class name and address).
    virtual void Describe(data::IVCStringAppender& appender) const;

    bool IsStatic() const noexcept { return (count_.load(std::memory_order_relaxed) & kStaticCount) != 0; }
    int32_t RetainCount() const noexcept { return count_.load(std::memory_order_relaxed); }

    /// Increments the count (null and static objects are left alone).
    static void RetainObject(const IVCType* object) noexcept;
    /// Decrements the count and destroys the object when it falls to zero or below.
    static void ReleaseObject(const IVCType* object) noexcept;
    /// Hands the caller's reference to the calling thread's innermost autorelease pool.
    static void AutoReleaseObject(const IVCType* object) noexcept;

protected:
    ~IVCType() override;

private:
    mutable std::atomic<int32_t> count_;
};

/// Retain(object) → the object; null and static objects are answered unchanged.
template <class T> inline T* Retain(T* object) noexcept
{
    IVCType::RetainObject(object);
    return object;
}
/// Release(object): null or static: nothing; otherwise the count falls and the last release destroys.
inline void Release(const IVCType* object) noexcept { IVCType::ReleaseObject(object); }
/// AutoRelease(object) → the object, now owned by the calling thread's innermost pool.
template <class T> inline T* AutoRelease(T* object) noexcept
{
    IVCType::AutoReleaseObject(object);
    return object;
}

namespace util {
/// An object that can answer an immutable snapshot of itself.
class IVCCloning : public IVCType
{
public:
    using IVCType::IVCType;
    /// An immutable snapshot with one reference owned by the caller.
    virtual IVCCloning* Copy() const = 0;
};
} // namespace util

/// Owning holder of one reference (released when the holder ends). Not part of the object model itself:
/// a convenience so that owned results are never leaked on an exception path.
template <class T> class Ref
{
public:
    Ref() noexcept = default;
    /// Adopts an owned reference.
    explicit Ref(T* owned) noexcept : p_(owned) {}
    Ref(const Ref& other) noexcept : p_(Retain(other.p_)) {}
    Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    template <class U> Ref(Ref<U>&& other) noexcept : p_(other.Detach()) {}
    ~Ref() { Release(p_); }
    Ref& operator=(Ref other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    /// A holder that adds its own reference to a borrowed object.
    static Ref Retained(T* borrowed) noexcept { return Ref(Retain(borrowed)); }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    operator T*() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    /// Gives up the reference without releasing it.
    T* Detach() noexcept
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    /// Releases the held reference and adopts another owned one.
    void Reset(T* owned = nullptr) noexcept
    {
        Release(p_);
        p_ = owned;
    }

private:
    T* p_ = nullptr;
};

/// The fully qualified, demangled name of a C++ type ("rozozerezeda::data::Int").
const char* ClassNameOf(const std::type_info& type);

/// Constructs a static object of class T in static storage on first use (thread-safe); never destroyed.
template <class T> class StaticObject
{
public:
    template <class... A> explicit StaticObject(A&&... args) : p_(::new (storage_) T(StaticTag{}, std::forward<A>(args)...)) {}
    T* Get() const noexcept { return p_; }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
    T* p_;
};

} // namespace rozozerezeda
