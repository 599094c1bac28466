#pragma once
/// Buffered reading and writing over a byte channel.
#include <cstdint>
#include <cstring>

#include "rozozerezeda/io/Channel.h"

namespace rozozerezeda {
namespace data { class DataWrapper; }
namespace io {

class IVCBufferedReader : public IVCChannel
{
public:
    using IVCChannel::IVCChannel;
};

class IVCBufferedWriter : public IVCChannel
{
public:
    using IVCChannel::IVCChannel;
};

/// Reads through a buffer; a read of at least the buffer's size goes straight to the channel.
/// Not shared between threads.
class BufferedReader final : public IVCBufferedReader
{
public:
    /// Buffers above this size come from base::WinVMAlloc; smaller ones lie inside the object.
    static constexpr int32_t kInlineLimit = 8191;

    /// A reader over the channel (retained), autoreleased. A null channel raises base::VCNullPtr, a
    /// negative size base::VCIllegalArgument "size < 0".
    static BufferedReader* Make(IVCChannel* channel, int32_t size);
    ~BufferedReader() override;

    /// Reads until count bytes have arrived or the channel ends; answers the bytes read.
    /// A closed reader raises base::VCIllegalState "Channel Closed".
    int32_t Read(void* buffer, int32_t count) override;
    /// Exactly count bytes; the end of the channel first raises io::VCEndOfFile "<End Of File>".
    void ReadFully(void* buffer, int32_t count)
    {
        if (count > 0 && buffer && end_ - position_ >= count) { // all of it buffered (never when closed)
            std::memcpy(buffer, buffer_ + position_, static_cast<std::size_t>(count));
            position_ += count;
            return;
        }
        ReadFullySlowly(buffer, count);
    }
    /// Bytes read from the channel and not handed out yet.
    int32_t Buffered() const noexcept { return end_ > position_ ? end_ - position_ : 0; }
    /// When nothing is buffered, waits for the channel's next bytes and buffers them. Answers the bytes
    /// buffered: 0 at the end of the channel (and always for a reader without a buffer). A closed reader
    /// raises base::VCIllegalState "Channel Closed".
    int32_t Fill();
    /// Raises base::VCUnsupportedOperation "Write() not supported".
    int32_t Write(const void* buffer, int32_t count) override;
    void Flush() override {}
    /// Marks the reader closed and closes the channel.
    void Close() override;
    intptr_t NativeHandle() const override { return -1; }

private:
    BufferedReader(IVCChannel* channel, int32_t size, uint8_t* buffer, bool mapped);
    void ReadFullySlowly(void* buffer, int32_t count);
    int32_t size_;
    uint8_t* buffer_;
    int32_t position_ = 0; // -1 once closed
    int32_t end_ = 0;      // -1 once closed
    IVCChannel* channel_;
    bool mapped_;
};

/// Gathers writes in a buffer that reaches the channel when it would overflow or on Flush; a write of at
/// least the buffer's size goes straight to the channel after what is buffered. Not shared between threads.
class BufferedWriter final : public IVCBufferedWriter
{
public:
    /// A writer over the channel (retained), autoreleased. A null channel raises base::VCNullPtr, a
    /// negative size base::VCIllegalArgument "size < 0".
    static BufferedWriter* Make(IVCChannel* channel, int32_t size);
    ~BufferedWriter() override;

    /// Raises base::VCUnsupportedOperation "Read() not supported".
    int32_t Read(void* buffer, int32_t count) override;
    /// A closed writer raises base::VCIllegalState "Channel Closed".
    int32_t Write(const void* buffer, int32_t count) override;
    /// Writes out what is buffered, then flushes the channel. Closed: "Channel Closed".
    void Flush() override;
    /// Flushes and closes the channel; the writer is closed afterwards even when the flush failed.
    /// A second Close does nothing.
    void Close() override;
    intptr_t NativeHandle() const override { return -1; }

private:
    BufferedWriter(IVCChannel* channel, uint32_t size, data::DataWrapper* owner);
    void CheckOpen() const;
    void WriteOut();

    uint32_t size_;
    uint8_t* buffer_; // null once closed
    uint32_t used_ = 0;
    IVCChannel* channel_;
    data::DataWrapper* owner_;
};

} // namespace io
} // namespace rozozerezeda
