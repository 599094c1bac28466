#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// One entry of a hand-built ZIP archive. By default the local header and the central directory record
/// agree; the fields below make them disagree in the ways a forged archive would.
struct ZipBuilderEntry
{
    ZipBuilderEntry(std::string entryName, std::string entryData)
        : name(std::move(entryName)), data(std::move(entryData))
    {
    }

    std::string name;
    std::string data;
    bool deflate = false;
    int method = -1;                ///< when not -1: the method in both headers, whatever the data
    std::uint16_t flags = 0;
    std::uint32_t externalAttributes = 0;
    bool descriptor = false;        ///< sizes in a data descriptor after the data (flag bit 3)

    bool listed = true;             ///< has a central directory record
    int centralPointsAt = -1;       ///< with a value: a central record only, naming that entry's local header
    std::string localName;          ///< when not empty: the name in the local header
    int localMethod = -1;           ///< when not -1: the method in the local header
    std::int64_t localSize = -1;    ///< when not -1: the uncompressed size in the local header
    std::int64_t declaredSize = -1; ///< when not -1: the uncompressed size in both headers
};

/// Writes the entries as a ZIP archive, each local header followed by its data, then the central directory.
std::string BuildZip(const std::vector<ZipBuilderEntry>& entries);
