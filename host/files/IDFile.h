#pragma once
#include "PMString.h"

#include <string>

/// A file or folder of the file system, by its path (UTF-8).
class PUBLIC_DECL IDFile
{
public:
    IDFile() = default;
    explicit IDFile(const std::string& path) : fPath(path) {}
    explicit IDFile(const WideString& path) : fPath(path.GetUTF8String()) {}

    /// Sets the path from UTF-16 text.
    void SetTString(const WideString& path) { fPath = path.GetUTF8String(); }
    WideString GetTString() const { return WideString::FromUTF8(fPath); }
    const std::string& GetPath() const { return fPath; }
    void SetPath(const std::string& path) { fPath = path; }
    bool IsEmpty() const { return fPath.empty(); }
    /// The last component of the path.
    std::string GetFileName() const;
    /// The folder that holds the file (empty for a bare name).
    IDFile GetParent() const;

    friend bool operator==(const IDFile& a, const IDFile& b) { return a.fPath == b.fPath; }
    friend bool operator!=(const IDFile& a, const IDFile& b) { return a.fPath != b.fPath; }

private:
    std::string fPath;
};
