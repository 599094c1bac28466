/*
 * Implements the buffered reader and writer over a byte channel. The reader hands out bytes from
 * the window between position_ and end_ of its buffer. It refills the buffer only for requests
 * smaller than the buffer, and sends larger requests straight to the channel. Closing sets both
 * indices to -1, and that value is the closed marker the reader checks. The writer gathers bytes
 * in a block from WinVMAlloc held by a DataWrapper, and a null buffer_ marks it closed. Both
 * classes push blocks to the channel through WriteAll.
 */
#include "rozozerezeda/io/BufferedChannels.h"

#include <cstring>

#include "rozozerezeda/base/Allocators.h"
#include "rozozerezeda/base/Exceptions.h"
#include "rozozerezeda/data/Data.h"

namespace rozozerezeda {
namespace io {

namespace {
/// Writes the whole block to the channel; a channel that takes nothing raises.
void WriteAll(IVCChannel* channel, const uint8_t* bytes, int32_t count)
{
    // Loops because a channel may take only part of the block; a write of zero or less raises, so
    // a stalled channel cannot spin here forever.
    while (count > 0) {
        const int32_t n = channel->Write(bytes, count);
        if (n <= 0)
            base::RaiseIllegalState("Write() made no progress");
        bytes += n;
        count -= n;
    }
}
} // namespace

// ---- BufferedReader

BufferedReader* BufferedReader::Make(IVCChannel* channel, int32_t size)
{
    base::CheckNotNull(channel);
    if (size < 0)
        base::RaiseIllegalArgument("size < 0");
    BufferedReader* reader;
    // Example: a size of 8192 is above kInlineLimit and gets its own block, while 8191 lies in
    // trailing bytes after the object. The block is freed if the constructor throws, since no
    // reader owns it yet.
    if (size > kInlineLimit) {
        auto* block = static_cast<uint8_t*>(base::WinVMAlloc::Instance()->Allocate(static_cast<std::size_t>(size)));
        try {
            reader = new BufferedReader(channel, size, block, true);
        } catch (...) {
            base::WinVMAlloc::Instance()->Free(block);
            throw;
        }
    } else {
        reader = new (base::TrailingBytes{static_cast<std::size_t>(size)}) BufferedReader(channel, size, nullptr, false);
    }
    return AutoRelease(reader);
}

BufferedReader::BufferedReader(IVCChannel* channel, int32_t size, uint8_t* buffer, bool mapped)
    : size_(size),
      buffer_(buffer ? buffer : reinterpret_cast<uint8_t*>(this + 1)),
      channel_(Retain(channel)),
      mapped_(mapped)
{
}

BufferedReader::~BufferedReader()
{
    if (mapped_)
        base::WinVMAlloc::Instance()->Free(buffer_);
    Release(channel_);
}

int32_t BufferedReader::Read(void* buffer, int32_t count)
{
    // A position_ of -1 is set only by Close.
    if (position_ < 0)
        base::RaiseIllegalState("Channel Closed");
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    if (count == 0)
        return 0;
    base::CheckNotNull(buffer);
    auto* destination = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    for (;;) {
        int32_t n;
        const int32_t available = end_ - position_;
        if (available > 0) {
            n = count < available ? count : available;
            std::memcpy(destination, buffer_ + position_, static_cast<std::size_t>(n));
            position_ += n;
        } else if (count < size_) {
            // The window is emptied before the channel read, so a read that throws leaves no stale
            // bytes to hand out again.
            position_ = 0;
            end_ = 0;
            const int32_t got = channel_->Read(buffer_, size_);
            end_ = got > 0 ? got : 0;
            n = count < end_ ? count : end_;
            std::memcpy(destination, buffer_, static_cast<std::size_t>(n));
            position_ = n;
        } else {
            n = channel_->Read(destination, count);
            if (n < 0)
                n = 0;
        }
        // Zero means the channel ended; the bytes gathered so far are the answer.
        if (n == 0)
            return total;
        total += n;
        if (n == count)
            return total;
        // After a partial piece, the loop continues with the rest of the request.
        count -= n;
        destination += n;
    }
}

int32_t BufferedReader::Fill()
{
    if (position_ < 0)
        base::RaiseIllegalState("Channel Closed");
    // A reader built with size 0 never buffers, so Fill answers 0 without reading.
    if (end_ > position_ || size_ == 0)
        return Buffered();
    position_ = 0;
    end_ = 0;
    const int32_t got = channel_->Read(buffer_, size_);
    end_ = got > 0 ? got : 0;
    return end_;
}

void BufferedReader::ReadFullySlowly(void* buffer, int32_t count)
{
    if (count == 0)
        return;
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    base::CheckNotNull(buffer);
    auto* destination = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int32_t n = Read(destination, count);
        if (n == 0)
            base::RaiseEndOfFile("<End Of File>");
        destination += n;
        count -= n;
    }
}

int32_t BufferedReader::Write(const void*, int32_t) { base::RaiseUnsupported("Write() not supported"); }

void BufferedReader::Close()
{
    if (position_ < 0)
        return;
    position_ = -1;
    end_ = -1;
    channel_->Close();
}

// ---- BufferedWriter

BufferedWriter* BufferedWriter::Make(IVCChannel* channel, int32_t size)
{
    base::CheckNotNull(channel);
    if (size < 0)
        base::RaiseIllegalArgument("size < 0");
    void* block = base::WinVMAlloc::Instance()->Allocate(static_cast<std::size_t>(size));
    data::DataWrapper* owner;
    try {
        owner = data::DataWrapper::Make(block, size, base::WinVMAlloc::Instance());
    } catch (...) {
        base::WinVMAlloc::Instance()->Free(block);
        throw;
    }
    // The Ref releases the wrapper if constructing the writer throws; Detach passes its reference
    // to the writer, whose destructor releases it.
    Ref<data::DataWrapper> held(owner);
    return AutoRelease(new BufferedWriter(channel, static_cast<uint32_t>(size), held.Detach()));
}

BufferedWriter::BufferedWriter(IVCChannel* channel, uint32_t size, data::DataWrapper* owner)
    : size_(size), buffer_(static_cast<uint8_t*>(owner->MutableBytes())), channel_(Retain(channel)), owner_(owner)
{
}

BufferedWriter::~BufferedWriter()
{
    Release(channel_);
    Release(owner_);
}

void BufferedWriter::CheckOpen() const
{
    if (!buffer_)
        base::RaiseIllegalState("Channel Closed");
}

void BufferedWriter::WriteOut()
{
    if (used_ == 0)
        return;
    const uint32_t n = used_;
    used_ = 0; // a failed write drops nothing silently: the channel is broken from here on
    WriteAll(channel_, buffer_, static_cast<int32_t>(n));
}

int32_t BufferedWriter::Read(void*, int32_t) { base::RaiseUnsupported("Read() not supported"); }

int32_t BufferedWriter::Write(const void* buffer, int32_t count)
{
    CheckOpen();
    if (count < 0)
        base::RaiseIllegalArgument("length < 0");
    if (count == 0)
        return 0;
    base::CheckNotNull(buffer);
    const auto n = static_cast<uint32_t>(count);
    // Example: size_ 100, used_ 90, n 20: the 90 bytes go out first, then the 20 land at offset 0.
    // Since n is below size_, it always fits after WriteOut.
    if (n < size_) {
        if (size_ - used_ < n && used_ > 0)
            WriteOut();
        std::memcpy(buffer_ + used_, buffer, n);
        used_ += n;
    } else {
        // Buffered bytes go first so that the channel sees bytes in write order.
        WriteOut();
        WriteAll(channel_, static_cast<const uint8_t*>(buffer), count);
    }
    return count;
}

void BufferedWriter::Flush()
{
    CheckOpen();
    WriteOut();
    channel_->Flush();
}

void BufferedWriter::Close()
{
    if (!buffer_)
        return;
    try {
        Flush();
    } catch (...) {
        buffer_ = nullptr;
        channel_->Close();
        throw;
    }
    buffer_ = nullptr;
    channel_->Close();
}

} // namespace io
} // namespace rozozerezeda
