#pragma once
/// A count of bytes that several readers share, with a limit.
#include <atomic>
#include <cstdint>

#include "rozozerezeda/base/Exceptions.h"

namespace rozozerezeda {
namespace io {

/// Bytes that the values being read on several connections may hold at once. Safe from any thread.
class ByteBudget
{
public:
    explicit ByteBudget(int64_t limit) : limit_(limit) {}
    ByteBudget(const ByteBudget&) = delete;
    ByteBudget& operator=(const ByteBudget&) = delete;

    int64_t Limit() const noexcept { return limit_; }
    /// Bytes taken and not given back.
    int64_t InUse() const noexcept { return used_.load(std::memory_order_relaxed); }
    /// Takes the bytes when they fit under the limit; answers whether they did.
    bool TryTake(int64_t bytes) noexcept
    {
        int64_t used = used_.load(std::memory_order_relaxed);
        do {
            if (bytes > limit_ - used)
                return false;
        } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
        return true;
    }
    void Give(int64_t bytes) noexcept { used_.fetch_sub(bytes, std::memory_order_relaxed); }

private:
    const int64_t limit_;
    std::atomic<int64_t> used_{0};
};

/// A value that the shared budget cannot take.
class VCBudgetExceeded : public base::VCException
{
public:
    using base::VCException::VCException;
};

} // namespace io
} // namespace rozozerezeda
