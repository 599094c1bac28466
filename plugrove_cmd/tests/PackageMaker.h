#pragma once
#include <string>
#include <vector>

/// One entry of a test package.
struct PackageEntry
{
    std::string name;
    std::string content;
    bool link = false; ///< marked as a symbolic link in the archive
};

/// A manifest text; extra is appended inside the object (for example ,"allUsers":false).
std::string ManifestJson(const std::string& id, const std::string& name, const std::string& version,
                         const std::vector<std::string>& products = {"PGMT14"}, const std::string& extra = "");

/// Writes a package: "manifest.json" (unless manifest is empty) and the entries, creating the folders.
void MakePackage(const std::string& path, const std::string& manifest, const std::vector<PackageEntry>& entries);
