/*
 * Captures the calling thread's return addresses with backtrace, drops up to 8 innermost frames
 * and keeps at most kMaxFrames. Frames can be read by index or printed one per line, numbered from
 * 1.
 */
#include "rozozerezeda/util/StackTrace.h"

#include <execinfo.h>

#include "rozozerezeda/Format.h"
#include "rozozerezeda/base/Exceptions.h"

namespace rozozerezeda {
namespace util {

BackTrace* BackTrace::Capture(int skip)
{
    // The 8 extra slots match the cap on skip, so backtrace never writes past frames.
    void* frames[kMaxFrames + 8];
    if (skip < 0)
        skip = 0;
    if (skip > 8)
        skip = 8;
    const int n = ::backtrace(frames, kMaxFrames + skip);
    auto* trace = new BackTrace();
    for (int i = skip; i < n && trace->count_ < kMaxFrames; ++i)
        trace->frames_[trace->count_++] = frames[i];
    return trace;
}

const void* BackTrace::Frame(int32_t index) const
{
    base::CheckIndex(index, count_);
    return frames_[index];
}

void BackTrace::Describe(data::IVCStringAppender& appender) const
{
    for (int32_t i = 0; i < count_; ++i)
        AppendFormat(appender, "%4d %#p\n", i + 1, frames_[i]);
}

} // namespace util
} // namespace rozozerezeda
