#pragma once
#include <string>

namespace testkit {

/// Sets an environment variable (or clears it, given null) for the life of the object, then puts back what
/// was there before, set or not.
class ScopedEnv
{
public:
    ScopedEnv(const std::string& name, const char* value);
    ScopedEnv(const std::string& name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string fName;
    bool fHad = false;
    std::string fOld;
};

/// Makes a folder the working folder for the life of the object, then goes back to the one before.
class ScopedWorkingFolder
{
public:
    /// Throws std::runtime_error when either folder cannot be reached.
    explicit ScopedWorkingFolder(const std::string& path);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::string fPrevious;
};

} // namespace testkit
