/*
 * Implements the base memory operators, which use malloc and calloc, raise on out-of-memory, and
 * have a variant that puts zeroed trailing bytes after the object. Also gives IVCType its default
 * identity-based equality, hash and description. Reference counting is atomic and skips static
 * objects, and autorelease hands objects to the current thread's pool. ClassNameOf caches
 * demangled class names.
 */
#include "rozozerezeda/base/Object.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <mutex>
#include <string>
#include <typeindex>

#include "rozozerezeda/Format.h"
#include "rozozerezeda/base/AutoReleasePool.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/String.h"
#include "rozozerezeda/util/Log.h"

namespace rozozerezeda {

namespace base {

VCMemory::~VCMemory() = default;

void* VCMemory::operator new(std::size_t size)
{
    // A null result is raised as out-of-memory, never returned.
    void* p = std::malloc(size);
    if (!p)
        RaiseOutOfMemory();
    return p;
}

// The extra bytes sit in the same block right after the object. calloc zero-fills the whole block,
// and the check first rejects a size + extra.count that would wrap past SIZE_MAX.
void* VCMemory::operator new(std::size_t size, TrailingBytes extra)
{
    if (extra.count > SIZE_MAX - size)
        RaiseOutOfMemory();
    void* p = std::calloc(1, size + extra.count);
    if (!p)
        RaiseOutOfMemory();
    return p;
}

// The placement form used by UTF16String::FromBlock: the memory belongs to the caller, so the
// matching delete frees nothing.
void* VCMemory::operator new(std::size_t, void* place) noexcept { return place; }
void VCMemory::operator delete(void* p) noexcept { std::free(p); }
void VCMemory::operator delete(void* p, TrailingBytes) noexcept { std::free(p); }
void VCMemory::operator delete(void*, void*) noexcept {}

} // namespace base

IVCType::~IVCType() = default;

bool IVCType::Equals(const IVCType* other) const { return other == this; }

// Identity hash: the object's address truncated to 32 bits, matching the identity Equals.
uint32_t IVCType::Hash() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)); }

void IVCType::Describe(data::IVCStringAppender& appender) const { AppendFormat(appender, "<%& %#p>", this, this); }

void IVCType::RetainObject(const IVCType* object) noexcept
{
    if (!object || object->IsStatic())
        return;
    // Relaxed is enough for an increment because it orders no other memory access.
    object->count_.fetch_add(1, std::memory_order_relaxed);
}

void IVCType::ReleaseObject(const IVCType* object) noexcept
{
    if (!object || object->IsStatic())
        return;
    // fetch_sub returns the old count, so old - 1 <= 0 means this call dropped the last reference.
    // acq_rel makes the other threads' writes made before their releases visible before delete.
    if (object->count_.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
        delete object;
}

void IVCType::AutoReleaseObject(const IVCType* object) noexcept
{
    if (!object || object->IsStatic())
        return;
    try {
        base::AutoReleasePool* pool = ThreadContext::Current()->pool;
        // With no pool in place the object is logged and leaked, never released.
        if (!pool) {
            util::LogError("*** IVCAutoReleasePool: Object %p of class %& autoreleased with no pool in place - just leaking",
                           object, object);
            return;
        }
        pool->AddObject(object);
    } catch (...) {
        base::FatalException("rozozerezeda::IVCType::AutoRelease");
    }
}

const char* ClassNameOf(const std::type_info& type)
{
    // Demangled names are kept for the life of the process: a class name is asked for again and again.
    static std::mutex mutex;
    // The map is never deleted and its entries are never erased, so the returned c_str pointers
    // stay valid for the whole process.
    static auto* names = new std::map<std::type_index, std::string>();
    std::lock_guard<std::mutex> lock(mutex);
    auto it = names->find(std::type_index(type));
    if (it == names->end()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        // If demangling fails, the mangled name is stored instead; free on a null result does
        // nothing.
        std::string name = (status == 0 && demangled) ? demangled : type.name();
        std::free(demangled);
        it = names->emplace(std::type_index(type), std::move(name)).first;
    }
    return it->second.c_str();
}

} // namespace rozozerezeda
