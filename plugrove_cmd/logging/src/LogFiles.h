#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ulmo::files {

/// Creates folder and its missing parents, each new one private to the user (0700).
/// True when folder is a folder afterwards.
bool MakeFolders(const std::string& folder);
/// True when path exists as an entry owned by the current user (a symbolic link counts by its own owner).
bool IsOwnedMarker(const std::string& path);
/// Reads up to size bytes of a file owned by the current user; returns the count read, 0 otherwise.
std::size_t ReadOwnedFile(const std::string& path, char* buffer, std::size_t size);
/// Writes all of data; false on any failure.
bool WriteAll(int fd, const void* data, std::size_t size);
bool Exists(const std::string& path);

/// The folder part of path ("" when there is none) and its last component.
std::string FolderOf(const std::string& path);
std::string LastComponent(const std::string& path);
/// The extension of a file name from its last "." on, dot included ("" when there is none).
std::string ExtensionOf(const std::string& name);

/// Local calendar fields of a time in milliseconds since 1970-01-01 UTC.
struct LocalTime
{
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime ToLocalTime(std::int64_t timeMs);
/// "yyyy-M-d" without leading zeros.
std::string DateText(const LocalTime& t);

} // namespace ulmo::files
