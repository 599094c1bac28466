#include "StreamUtil.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// The bytes of an open file.
class FileXferBytes : public IXferBytes
{
public:
    explicit FileXferBytes(int fd) : fFd(fd) {}
    ~FileXferBytes() override
    {
        if (fFd >= 0)
            ::close(fFd);
    }
    uint32 Read(void* buffer, uint32 count) override
    {
        uint32 done = 0;
        while (done < count) {
            ssize_t n = ::read(fFd, static_cast<char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fState = n == 0 ? kStreamStateEOF : kStreamStateFailure;
                break;
            }
            done += static_cast<uint32>(n);
        }
        return done;
    }
    uint32 Write(void* buffer, uint32 count) override
    {
        uint32 done = 0;
        while (done < count) {
            ssize_t n = ::write(fFd, static_cast<const char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fState = kStreamStateFailure;
                break;
            }
            done += static_cast<uint32>(n);
        }
        return done;
    }
    uint64 Seek(int64 offset, int32 mode) override
    {
        const int whence = mode == kSeekFromEnd ? SEEK_END : mode == kSeekFromCurrent ? SEEK_CUR : SEEK_SET;
        off_t p = ::lseek(fFd, static_cast<off_t>(offset), whence);
        if (p < 0) {
            fState = kStreamStateFailure;
            p = ::lseek(fFd, 0, SEEK_CUR);
        } else {
            fState = kStreamStateGood;
        }
        return p < 0 ? 0 : static_cast<uint64>(p);
    }
    void Flush() override {}
    int32 GetStreamState() override { return fState; }
    void SetEndOfStream() override
    {
        off_t p = ::lseek(fFd, 0, SEEK_CUR);
        if (p >= 0 && ::ftruncate(fFd, p) != 0)
            fState = kStreamStateFailure;
    }

private:
    int fFd;
    int32 fState = kStreamStateGood;
};

/// A host stream over a byte container; reference counted on its own.
class PMStream final : public IPMStream
{
public:
    PMStream(IXferBytes* bytes, bool writing, bool ownsBytes, int32 initialState = kGood)
        : fBytes(bytes), fWriting(writing), fOwnsBytes(ownsBytes), fInitialState(initialState)
    {
    }
    ~PMStream()
    {
        if (fOwnsBytes)
            delete fBytes;
    }

    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        if (iid != PMIID(IID_IPMSTREAM))
            return nullptr;
        AddRef();
        return const_cast<PMStream*>(this);
    }
    void AddRef() const override { fCount.fetch_add(1); }
    void Release() const override
    {
        if (fCount.fetch_sub(1) == 1)
            delete this;
    }

    bool16 IsReading() const override { return !fWriting; }
    bool16 IsWriting() const override { return fWriting; }
    using IPMStream::XferByte;
    uint32 XferByte(uint8* buffer, uint32 count) override
    {
        if (!fBytes || fInitialState != kGood)
            return 0;
        return fWriting ? fBytes->Write(buffer, count) : fBytes->Read(buffer, count);
    }
    uint64 Seek(int64 offset, int32 mode) override { return fBytes ? fBytes->Seek(offset, mode) : 0; }
    int32 GetStreamState() const override
    {
        if (fInitialState != kGood)
            return fInitialState;
        return fBytes ? fBytes->GetStreamState() : kClosed;
    }
    void Flush() override
    {
        if (fBytes)
            fBytes->Flush();
    }
    void SetEndOfStream() override
    {
        if (fBytes)
            fBytes->SetEndOfStream();
    }
    void Close() override
    {
        Flush();
        if (fOwnsBytes)
            delete fBytes;
        fBytes = nullptr;
    }

private:
    IXferBytes* fBytes;
    const bool fWriting;
    const bool fOwnsBytes;
    const int32 fInitialState;
    mutable std::atomic<int32> fCount{1};
};

} // namespace

namespace StreamUtil {

IPMStream* CreateFileStreamRead(const IDFile& file, uint32, uint32, uint32)
{
    struct stat st;
    if (file.IsEmpty() || ::stat(file.GetPath().c_str(), &st) != 0)
        return nullptr;
    const int fd = S_ISDIR(st.st_mode) ? -1 : ::open(file.GetPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return new PMStream(nullptr, false, false, IPMStream::kFailure);
    return new PMStream(new FileXferBytes(fd), false, true);
}

IPMStream* CreateFileStreamWrite(const IDFile& file, uint32, uint32, uint32)
{
    if (file.IsEmpty())
        return nullptr;
    const int fd = ::open(file.GetPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    return new PMStream(new FileXferBytes(fd), true, true);
}

IPMStream* CreateMemoryStreamRead(IXferBytes* bytes, uint32, uint32)
{
    return bytes ? new PMStream(bytes, false, false) : nullptr;
}

IPMStream* CreateMemoryStreamWrite(IXferBytes* bytes, uint32, uint32)
{
    return bytes ? new PMStream(bytes, true, false) : nullptr;
}

} // namespace StreamUtil
