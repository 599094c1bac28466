#pragma once
// Byte channels in memory for the io tests.
#include <cstring>
#include <string>

#include "rozozerezeda/io/Channel.h"

namespace iotest {

/// Reads from a fixed byte string (in pieces of at most `chunk` bytes) and keeps what is written.
class MemoryChannel final : public rozozerezeda::io::IVCChannel
{
public:
    explicit MemoryChannel(std::string input = std::string(), int32_t chunk = 1 << 30)
        : input_(std::move(input)), chunk_(chunk)
    {
    }
    int32_t Read(void* buffer, int32_t count) override
    {
        ++reads;
        std::size_t n = input_.size() - position_;
        if (n > static_cast<std::size_t>(count))
            n = static_cast<std::size_t>(count);
        if (n > static_cast<std::size_t>(chunk_))
            n = static_cast<std::size_t>(chunk_);
        std::memcpy(buffer, input_.data() + position_, n);
        position_ += n;
        return static_cast<int32_t>(n);
    }
    int32_t Write(const void* buffer, int32_t count) override
    {
        ++writes;
        output.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    void Flush() override { ++flushes; }
    void Close() override { ++closes; }
    intptr_t NativeHandle() const override { return -1; }

    std::size_t Consumed() const { return position_; }

    std::string output;
    int reads = 0;
    int writes = 0;
    int flushes = 0;
    int closes = 0;

private:
    std::string input_;
    std::size_t position_ = 0;
    int32_t chunk_;
};

} // namespace iotest
