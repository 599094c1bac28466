#pragma once
#include <set>
#include <string>

namespace testkit {

/// A new folder under the temporary folder ($TMPDIR, else /tmp), removed with everything in it when the
/// object goes.
class TempFolder
{
public:
    /// Makes "<prefix>-XXXXXX"; throws std::runtime_error when it cannot.
    explicit TempFolder(const std::string& prefix = "pagemont");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return fPath; }
    /// The path of a name inside the folder.
    std::string File(const std::string& name) const { return fPath + "/" + name; }
    /// The names of what the folder holds now.
    std::set<std::string> Names() const;

private:
    std::string fPath;
};

/// A file's whole content (empty when it cannot be read).
std::string FileBytes(const std::string& path);

} // namespace testkit
