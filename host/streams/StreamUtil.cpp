/*
 * Builds the host's reference-counted streams over files and over byte containers the caller
 * keeps. A reading file stream pulls bytes through FileXferBytes from an open descriptor. A
 * writing file stream gathers everything in a MemoryXferBytes inside ReplacingXferBytes, and hands
 * it to AtomicFileWriter in one step on Close, or on the last Release when Close was never called.
 * PMStream forwards transfers to whichever byte object it holds. Each PMStream starts with one
 * reference for its creator. After Close its byte object is gone, and a state recorded at Close
 * stands in for it.
 */
#include "StreamUtil.h"

#include "AtomicFileWriter.h"
#include "MemoryXferBytes.h"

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
    // Takes ownership of the descriptor; the destructor closes it.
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
            // A partial read or write is retried for the remaining bytes, and EINTR restarts the
            // call. Read therefore returns less than count only at end of file or on an error, and
            // fState records which.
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
        // Any mode other than from-end or from-current is treated as from the start.
        const int whence = mode == kSeekFromEnd ? SEEK_END : mode == kSeekFromCurrent ? SEEK_CUR : SEEK_SET;
        off_t p = ::lseek(fFd, static_cast<off_t>(offset), whence);
        if (p < 0) {
            fState = kStreamStateFailure;
            // On a failed seek the descriptor's position is unchanged, so that position is what
            // gets returned.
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
        // Cuts the file at the current descriptor position; the failure state is set only when
        // ftruncate itself fails.
        off_t p = ::lseek(fFd, 0, SEEK_CUR);
        if (p >= 0 && ::ftruncate(fFd, p) != 0)
            fState = kStreamStateFailure;
    }

private:
    int fFd;
    int32 fState = kStreamStateGood;
};

/// The bytes of a file being replaced: they gather in memory and replace the file in one step when the
/// stream closes (or goes, unless a transfer failed); until then the file is as it was.
class ReplacingXferBytes : public IXferBytes
{
public:
    explicit ReplacingXferBytes(std::unique_ptr<AtomicFileWriter> writer) : fWriter(std::move(writer)) {}
    ~ReplacingXferBytes() override
    {
        // Commit resets fWriter, so this does nothing after a Close. A stream released without
        // Close commits here, unless a write or seek had set the failure state.
        if (fWriter && fBytes.GetStreamState() != kStreamStateFailure)
            Commit();
    }
    uint32 Read(void*, uint32) override { return 0; }
    uint32 Write(void* buffer, uint32 count) override { return fBytes.Write(buffer, count); }
    uint64 Seek(int64 offset, int32 mode) override { return fBytes.Seek(offset, mode); }
    void Flush() override {}
    int32 GetStreamState() override { return fBytes.GetStreamState(); }
    void SetEndOfStream() override { fBytes.SetEndOfStream(); }
    /// Writes the bytes to the new file and puts it in the target's place; false when that fails (the
    /// target is then as it was).
    bool Commit()
    {
        const std::vector<uint8>& bytes = fBytes.Bytes();
        // The writer's Commit runs only if every byte was written. The writer is dropped either
        // way, which is what stops the destructor from committing a second time.
        const bool ok = fWriter->Write(bytes.data(), bytes.size()) && fWriter->Commit();
        fWriter.reset();
        return ok;
    }

private:
    std::unique_ptr<AtomicFileWriter> fWriter;
    MemoryXferBytes fBytes;
};

/// A host stream over a byte container; reference counted on its own.
class PMStream final : public IPMStream
{
public:
    // An initialState other than kGood makes a stream that transfers nothing: XferByte returns 0
    // and GetStreamState reports that state.
    PMStream(IXferBytes* bytes, bool writing, bool ownsBytes, int32 initialState = kGood)
        : fBytes(bytes), fWriting(writing), fOwnsBytes(ownsBytes), fInitialState(initialState)
    {
    }
    /// A stream that replaces a file when it closes.
    explicit PMStream(ReplacingXferBytes* bytes) : PMStream(bytes, true, true) { fReplacing = bytes; }
    ~PMStream()
    {
        if (fOwnsBytes)
            delete fBytes;
    }

    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        if (iid != PMIID(IID_IPMSTREAM))
            return nullptr;
        // The caller receives its own reference, which it must give back with Release.
        AddRef();
        return const_cast<PMStream*>(this);
    }
    void AddRef() const override { fCount.fetch_add(1); }
    void Release() const override
    {
        // fetch_sub returns the count before the decrement. So going from 1 to 0 means the last
        // reference has gone, and the object deletes itself.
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
        // The direction is fixed at creation: a writing stream only writes, and a reading stream
        // only reads.
        return fWriting ? fBytes->Write(buffer, count) : fBytes->Read(buffer, count);
    }
    uint64 Seek(int64 offset, int32 mode) override { return fBytes ? fBytes->Seek(offset, mode) : 0; }
    int32 GetStreamState() const override
    {
        if (fInitialState != kGood)
            return fInitialState;
        // After Close, fBytes is null and the state comes from fClosedState. That is kClosed, or
        // kFailure when a file replacement did not happen.
        return fBytes ? fBytes->GetStreamState() : fClosedState;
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
        if (fReplacing) {
            // The file is replaced only by bytes that were all transferred.
            const bool ok = fReplacing->GetStreamState() != IXferBytes::kStreamStateFailure && fReplacing->Commit();
            fClosedState = ok ? kClosed : kFailure;
            fReplacing = nullptr;
        }
        // Deleting a ReplacingXferBytes here does not commit again, since its writer is already
        // released. One left uncommitted after a failed transfer is discarded, so the target keeps
        // its old contents.
        if (fOwnsBytes)
            delete fBytes;
        fBytes = nullptr;
    }

private:
    IXferBytes* fBytes;
    const bool fWriting;
    const bool fOwnsBytes;
    const int32 fInitialState;
    ReplacingXferBytes* fReplacing = nullptr; // the owned bytes of a file stream that writes
    int32 fClosedState = kClosed;
    mutable std::atomic<int32> fCount{1};
};

} // namespace

namespace StreamUtil {

IPMStream* CreateFileStreamRead(const IDFile& file, uint32, uint32, uint32)
{
    struct stat st;
    // A path that cannot be stat'ed, such as a missing file, yields null rather than a stream.
    if (file.IsEmpty() || ::stat(file.GetPath().c_str(), &st) != 0)
        return nullptr;
    // A directory gets no descriptor. Like a file that exists but cannot be opened, it yields a
    // stream in state kFailure instead of null.
    const int fd = S_ISDIR(st.st_mode) ? -1 : ::open(file.GetPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return new PMStream(nullptr, false, false, IPMStream::kFailure);
    return new PMStream(new FileXferBytes(fd), false, true);
}

IPMStream* CreateFileStreamWrite(const IDFile& file, uint32, uint32, uint32)
{
    if (file.IsEmpty())
        return nullptr;
    auto writer = std::make_unique<AtomicFileWriter>(file.GetPath());
    // When the writer cannot prepare the replacement, no stream is made and nothing is written.
    if (!writer->IsOpen())
        return nullptr;
    return new PMStream(new ReplacingXferBytes(std::move(writer)));
}

IPMStream* CreateMemoryStreamRead(IXferBytes* bytes, uint32, uint32)
{
    // The stream does not own these bytes and never deletes them.
    return bytes ? new PMStream(bytes, false, false) : nullptr;
}

IPMStream* CreateMemoryStreamWrite(IXferBytes* bytes, uint32, uint32)
{
    return bytes ? new PMStream(bytes, true, false) : nullptr;
}

} // namespace StreamUtil
