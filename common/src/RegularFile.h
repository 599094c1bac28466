#pragma once
#include "PMTypes.h"

#include <string>
#include <vector>

/// Files at paths that others may control (the settings file, the log file): opened without following a
/// link at the path and without blocking, and used only when the opened file is a regular one, so that a
/// FIFO, a device or a folder there never blocks, signals or feeds the process.
namespace RegularFile {

/// Opens the file to append to, made when missing (mode 0644); -1 when it cannot be opened or is not a
/// regular file.
int OpenToAppend(const std::string& path);

/// Reads the whole file when it holds at most maxBytes; otherwise false with what stopped it in reason ("a
/// symbolic link, which is not followed", "not a regular file", the system's text of the error, or its size).
bool ReadAll(const std::string& path, uint64 maxBytes, std::vector<uint8>& bytes, std::string& reason);

} // namespace RegularFile
