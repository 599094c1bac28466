#pragma once
/// Byte channels and the standard-stream channel.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace io {

class IVCChannel : public IVCType
{
public:
    using IVCType::IVCType;
    /// Bytes read, 0 at the end of the stream.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    /// Bytes written.
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
    /// The native handle (a file descriptor here), or -1.
    virtual intptr_t NativeHandle() const = 0;
};

/// A channel over a standard handle: -10 input, -11 output, -12 error (file descriptors 0, 1, 2).
/// A process without that handle reads and writes nothing.
class StdStream final : public IVCChannel
{
public:
    static constexpr int32_t kStdInput = -10;
    static constexpr int32_t kStdOutput = -11;
    static constexpr int32_t kStdError = -12;

    explicit StdStream(int32_t handleNumber) : handleNumber_(handleNumber) {}
    StdStream(StaticTag tag, int32_t handleNumber) : IVCChannel(tag), handleNumber_(handleNumber) {}
    /// The static channel of the standard-error handle.
    static StdStream* StandardError();

    int32_t Read(void* buffer, int32_t count) override;
    /// Writes the whole buffer at the end of the stream.
    int32_t Write(const void* buffer, int32_t count) override;
    void Flush() override {}
    void Close() override;
    /// The file descriptor, or -1 when the process has no such handle.
    intptr_t NativeHandle() const override;

private:
    int32_t handleNumber_;
};

} // namespace io
} // namespace rozozerezeda
