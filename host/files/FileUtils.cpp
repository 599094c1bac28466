/*
 * Implements the host's file helpers with POSIX calls on UTF-8 paths: existence tests through
 * stat, folder creation, name splitting and path joining on IDFile, time stamps, and a rename that
 * never replaces. Each check tests an empty IDFile first and returns false for it. The time
 * conversion turns Unix time into 100 ns ticks counted from 1601.
 */
#include "FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// Only defined when the system headers lack it, so that the flag can be passed to the raw
// renameat2 system call.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64 kEpochDifference = 11644473600LL;

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileNameOf(const IDFile& file)
{
    return file.GetFileName();
}

} // namespace

namespace FileUtils {

bool16 DoesFileExist(const IDFile& file)
{
    struct stat st;
    // Anything that exists and is not a folder counts as a file, including devices, FIFOs and
    // sockets.
    return !file.IsEmpty() && ::stat(file.GetPath().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool16 DoesFolderExist(const IDFile& folder)
{
    return !folder.IsEmpty() && IsFolder(folder.GetPath());
}

bool16 CreateFolderIfNeeded(const IDFile& folder)
{
    const std::string& path = folder.GetPath();
    if (path.empty())
        return kFalse;
    if (IsFolder(path))
        return kTrue;
    IDFile parent = folder.GetParent();
    // Recurses upward until a folder exists; the parent of "/" is "/" itself, and the parent !=
    // folder test stops the recursion there.
    if (!parent.IsEmpty() && parent != folder && !IsFolder(parent.GetPath()))
        if (!CreateFolderIfNeeded(parent))
            return kFalse;
    // EEXIST is tolerated because the folder may appear between the test and mkdir; the mode is
    // further reduced by the process umask.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return kFalse;
    // The final test also catches EEXIST for a file, not a folder, at the path, which yields
    // false.
    return IsFolder(path) ? kTrue : kFalse;
}

PMString GetBaseFileName(const IDFile& file)
{
    const std::string name = FileNameOf(file);
    // The last dot splits the name: "archive.tar.gz" gives "archive.tar", and a dot at position 0
    // leaves the name whole.
    const size_t dot = name.rfind('.');
    return PMString::FromUTF8(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

PMString GetExtension(const IDFile& file)
{
    const std::string name = FileNameOf(file);
    const size_t dot = name.rfind('.');
    // "archive.tar.gz" gives "gz", "name." gives an empty extension, and ".profile" also gives an
    // empty one because its only dot is at position 0.
    return PMString::FromUTF8(dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1));
}

bool16 GetParentDirectory(const IDFile& file, IDFile& parent)
{
    IDFile p = file.GetParent();
    if (p.IsEmpty())
        return kFalse;
    parent = p;
    return kTrue;
}

IDFile AppendPath(const IDFile& folder, const PMString& name)
{
    std::string path = folder.GetPath();
    // A slash is added only between a non-empty folder and the name, so an empty folder gives the
    // bare name and "/tmp/" plus "a" gives "/tmp/a".
    if (!path.empty() && path.back() != '/')
        path += '/';
    return IDFile(path + name.GetUTF8String());
}

PMString SysFileToPMString(const IDFile& file)
{
    PMString s = PMString::FromUTF8(file.GetPath());
    s.SetTranslatable(kFalse);
    return s;
}

PMString IDFileToPMString(const IDFile& file)
{
    return SysFileToPMString(file);
}

IDFile PMStringToSysFile(const PMString& path)
{
    return IDFile(path.GetUTF8String());
}

bool16 GetFileTimeTicks(const IDFile& file, int32 kind, uint64& ticks)
{
    struct stat st;
    if (file.IsEmpty() || ::stat(file.GetPath().c_str(), &st) != 0)
        return kFalse;
    // The status-change time stands in for the creation time, which not every file system keeps.
    const timespec& ts = kind == kAccessTime ? st.st_atim : kind == kCreationTime ? st.st_ctim : st.st_mtim;
    // Shifts Unix seconds to 1601 and scales them to 100 ns units; for example 0 s and 500 ns
    // gives 11644473600 × 10000000 + 5 = 116444736000000005.
    ticks = static_cast<uint64>(ts.tv_sec + kEpochDifference) * 10000000ULL + static_cast<uint64>(ts.tv_nsec) / 100;
    return kTrue;
}

bool16 SetModificationTime(const IDFile& file, int64 unixSeconds)
{
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is; flags 0 means a symbolic link is followed.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, file.GetPath().c_str(), times, 0) == 0 ? kTrue : kFalse;
}

bool16 RenameNoReplace(const IDFile& from, const IDFile& to)
{
    if (from.IsEmpty() || to.IsEmpty())
        return kFalse;
    const char* src = from.GetPath().c_str();
    const char* dst = to.GetPath().c_str();
    // renameat2 goes through syscall so that no libc wrapper is needed; with RENAME_NOREPLACE it
    // fails with EEXIST when the destination exists, and that failure returns false just below.
    if (::syscall(SYS_renameat2, AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return kTrue;
    // These three errors mean the call or the flag is not supported; any other error, such as
    // EEXIST, is a real failure.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return kFalse;
    // A file system without the no-replace rename: a hard link fails when the destination exists.
    if (::link(src, dst) != 0)
        return kFalse;
    // The hard link already exists here, so a failed unlink of the source removes the new name
    // again and the file stays only at its old path.
    if (::unlink(src) != 0) {
        ::unlink(dst);
        return kFalse;
    }
    return kTrue;
}

} // namespace FileUtils
