#pragma once
// Helpers shared by the library's tests.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "rozozerezeda/Rozozerezeda.h"

namespace roztest {

using namespace rozozerezeda;

/// Counts its destructions.
class Probe : public IVCType
{
public:
    explicit Probe(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }

private:
    std::atomic<int>* destroyed_;
};

/// A channel that keeps what is written to it.
class CaptureChannel : public io::IVCChannel
{
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* buffer, int32_t count) override
    {
        text.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    void Flush() override { ++flushes; }
    void Close() override {}
    intptr_t NativeHandle() const override { return -1; }
    std::string text;
    int flushes = 0;
};

/// Each test runs inside its own autorelease pool.
class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { pool_ = base::AcquirePool(); }
    void TearDown() override { base::ClosePool(pool_); }
    base::AutoReleasePool* pool_ = nullptr;
};

/// The UTF-8 text of a string.
inline std::string Text(const data::IVCString* s) { return data::ToUTF8(s); }

/// The message of the exception that the call raises, with the exception's class name.
template <class F> std::string Raised(F&& f)
{
    try {
        f();
    } catch (const base::IVCException& e) {
        return std::string(ClassNameOf(typeid(e))) + ": " + data::ToUTF8(e.Message());
    }
    return "(nothing raised)";
}

} // namespace roztest
