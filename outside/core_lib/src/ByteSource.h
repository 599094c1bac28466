#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plugrove {

/// Random-access bytes of a fixed size: a package file or a package held in memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    /// Reads exactly count bytes at offset; false when they are not all there.
    virtual bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const = 0;
};

/// A regular file, kept open from the first check to the last read.
class FileSource : public ByteSource
{
public:
    /// Opens path for reading; null when it cannot be opened or is not a regular file, with the reason as
    /// an errno value in error (ENOENT for a file that is not regular).
    static std::unique_ptr<FileSource> Open(const std::string& path, int& error);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Size() const override { return fSize; }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    FileSource(int fd, std::uint64_t size) : fFd(fd), fSize(size) {}
    int fFd;
    std::uint64_t fSize;
};

/// Bytes held in memory.
class MemorySource : public ByteSource
{
public:
    explicit MemorySource(std::string bytes) : fBytes(std::move(bytes)) {}
    std::uint64_t Size() const override { return fBytes.size(); }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const override;

private:
    std::string fBytes;
};

} // namespace plugrove
