#pragma once
/// Back traces captured when a library exception is built.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace util {

class IVCStackTrace : public IVCType
{
public:
    virtual int32_t FrameCount() const = 0;
    virtual const void* Frame(int32_t index) const = 0;
};

/// Up to 32 return addresses of the capturing thread (addresses only, no symbols).
class BackTrace : public IVCStackTrace
{
public:
    static constexpr int kMaxFrames = 32;
    /// Captures the calling thread's stack, leaving out the innermost `skip` frames.
    static BackTrace* Capture(int skip = 3);

    int32_t FrameCount() const override { return count_; }
    const void* Frame(int32_t index) const override;
    /// One line per frame: "%4d %#p\n" with the frame number counted from 1 and the address.
    void Describe(data::IVCStringAppender& appender) const override;

private:
    BackTrace() = default;
    int32_t count_ = 0;
    void* frames_[kMaxFrames] = {};
};

} // namespace util
} // namespace rozozerezeda
