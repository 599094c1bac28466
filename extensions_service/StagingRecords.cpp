#include "StagingRecords.h"

#include "PathWalk.h"
#include "TreeRemoval.h"

#include <Poco/Exception.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fileops {

namespace {

constexpr int kFolderReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

/// The record folder, open; -1 while no records are kept.
std::atomic<int> gRecords{-1};

/// A record: the staging folder's device and inode (both 0 until it was made and checked), then the absolute
/// path of the folder that holds it.
struct Record
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string folder;
    bool made() const { return device != 0 || inode != 0; }
};

/// The first line of a record, of a fixed width, so that the identity can be written over it in place.
std::string identityLine(unsigned long long device, unsigned long long inode)
{
    char line[64];
    std::snprintf(line, sizeof line, "%020llu %020llu\n", device, inode);
    return line;
}

bool parseRecord(const std::string& text, Record& record)
{
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos)
        return false;
    char extra = 0;
    if (std::sscanf(text.substr(0, lineEnd).c_str(), "%llu %llu%c", &record.device, &record.inode, &extra) != 2)
        return false;
    record.folder = text.substr(lineEnd + 1);
    return !record.folder.empty() && record.folder[0] == '/';
}

bool isRecorded(const struct stat& st, const Record& record)
{
    return st.st_dev == record.device && st.st_ino == record.inode;
}

/// The content of the record `name` in the open record folder (a record is written whole, by one write, and is
/// far shorter than the buffer); false when it cannot be read.
bool readRecord(int folder, const std::string& name, std::string& text)
{
    const Descriptor in(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!in.valid() || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::vector<char> buffer(16 * 1024);
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0)
        return false;
    text.assign(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

/// Removes the staging folder `name` that the record names, with all it holds. Answers whether the record
/// may go: the folder is gone, or what is there is not the folder recorded.
bool removeRecorded(const std::string& name, const Record& record)
{
    try
    {
        const Descriptor parent = openFolder(record.folder);
        const Descriptor staged(::openat(parent.get(), name.c_str(), kFolderReadFlags));
        struct stat st;
        if (!staged.valid())
            return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
        if (::fstat(staged.get(), &st) != 0)
            return false;
        const std::string path = record.folder + "/" + name;
        if (record.made())
        {
            if (!isRecorded(st, record) || st.st_uid != ::geteuid())
                return true;
            for (const ListedName& entry :
                 listNames(Descriptor(::openat(staged.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path))
                removeEntry(staged.get(), entry.name, path + "/" + entry.name, false);
        }
        else if (!isStagingAsMade(staged.get(), st, path))
        {
            return true;
        }
        // Empty now: it goes where its name still names it.
        struct stat there;
        if (::fstatat(parent.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
            there.st_dev != st.st_dev || there.st_ino != st.st_ino)
            return true;
        return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0;
    }
    catch (const Poco::FileNotFoundException&)
    {
        return true; // its folder is gone
    }
    catch (const Poco::FileAccessDeniedException&)
    {
        return true; // a link stands on the way to its folder now
    }
    catch (const Poco::Exception&)
    {
        return false;
    }
}

/// Removes what every record in the open record folder names, and the records of what is gone.
void removeRecordedStaging(int records, const std::string& folder)
{
    std::vector<ListedName> names;
    try
    {
        names = listNames(Descriptor(::openat(records, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), folder);
    }
    catch (const Poco::Exception&)
    {
        return;
    }
    for (const ListedName& entry : names)
    {
        std::string text;
        Record record;
        if (!readRecord(records, entry.name, text) || !parseRecord(text, record) ||
            removeRecorded(entry.name, record))
            ::unlinkat(records, entry.name.c_str(), 0);
    }
}

} // namespace

std::string keepStagingRecords(const std::string& folder)
{
    const int old = gRecords.exchange(-1);
    if (old >= 0)
        ::close(old);
    if (folder.empty())
        return std::string();
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return "cannot make the folder " + folder + ": " + std::strerror(errno);
    Descriptor records(::open(folder.c_str(), kFolderReadFlags));
    struct stat st;
    if (!records.valid() || ::fstat(records.get(), &st) != 0)
        return "cannot open the folder " + folder + ": " + std::strerror(errno);
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return folder + " may be changed by other users";
    removeRecordedStaging(records.get(), folder);
    gRecords.store(records.release());
    return std::string();
}

bool isStagingAsMade(int folder, const struct stat& st, const std::string& path)
{
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_ISUID | S_ISVTX | S_IRWXG | S_IRWXO)) != S_ISVTX)
        return false;
    return listNames(Descriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path).empty();
}

StagingRecord::~StagingRecord()
{
    if (fFile >= 0)
        ::close(fFile);
}

StagingRecord::StagingRecord(StagingRecord&& other) noexcept : fFile(other.fFile), fName(std::move(other.fName))
{
    other.fFile = -1;
}

StagingRecord& StagingRecord::operator=(StagingRecord&& other) noexcept
{
    if (this != &other)
    {
        if (fFile >= 0)
            ::close(fFile);
        fFile = other.fFile;
        fName = std::move(other.fName);
        other.fFile = -1;
    }
    return *this;
}

void StagingRecord::begin(int parent, const std::string& name)
{
    drop();
    const int records = gRecords.load();
    if (records < 0)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", parent);
    std::vector<char> folder(4096);
    const ssize_t n = ::readlink(link, folder.data(), folder.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= folder.size() || folder[0] != '/')
        return;
    const std::string text = identityLine(0, 0) + std::string(folder.data(), static_cast<std::size_t>(n));
    fFile = ::openat(records, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fFile < 0)
        return;
    fName = name;
    (void)!::write(fFile, text.data(), text.size());
}

void StagingRecord::made(const struct stat& st)
{
    if (fFile < 0)
        return;
    const std::string line =
        identityLine(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    (void)!::pwrite(fFile, line.data(), line.size(), 0);
}

void StagingRecord::drop()
{
    if (fFile < 0)
        return;
    ::close(fFile);
    fFile = -1;
    const int records = gRecords.load();
    if (records >= 0)
        ::unlinkat(records, fName.c_str(), 0);
}

} // namespace fileops
