#pragma once
/// The process environment, path operations and time conversions.
#include <cstdint>

#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {
namespace data { class IVCString; class IVCList; class MutableMap; }
namespace system {

/// Strings answered are autoreleased; a null string argument raises base::VCNullPtr unless said otherwise.
class IVCEnvironment : public IVCType
{
public:
    using IVCType::IVCType;
    virtual uint32_t ProcessId() const = 0;
    /// Reopens standard input, output or error on the path with the fopen mode.
    virtual void RedirectStdin(data::IVCString* path, data::IVCString* mode) = 0;
    virtual void RedirectStdout(data::IVCString* path, data::IVCString* mode) = 0;
    virtual void RedirectStderr(data::IVCString* path, data::IVCString* mode) = 0;
    /// The command-line arguments as strings, the program first (the cached list; borrowed).
    virtual data::IVCList* Arguments() = 0;
    /// The path of the program file.
    virtual data::IVCString* ModulePath() = 0;
    /// The variable's value, or the default (may be null) when it is not set.
    virtual data::IVCString* GetVariable(data::IVCString* name, data::IVCString* defaultValue) = 0;
    /// Sets the variable, or removes it when the value is null.
    virtual void SetVariable(data::IVCString* name, data::IVCString* value) = 0;
    /// A new map of every variable (autoreleased).
    virtual data::MutableMap* Variables() = 0;
    virtual data::IVCString* CurrentDirectory() = 0;
    virtual void SetCurrentDirectory(data::IVCString* path) = 0;
    /// The temporary folder, ending in "/".
    virtual data::IVCString* TempPath() = 0;
    /// The literal "/dev/null".
    virtual data::IVCString* NullDevice() = 0;
    virtual data::IVCString* UserName() = 0;
    /// The variable "HOME", or NullDevice when it is not set.
    virtual data::IVCString* HomeDirectory() = 0;
    /// The roaming application-data folder, joined with the sub-path when given (may be null).
    virtual data::IVCString* GetAppDataDirectory(data::IVCString* subPath) = 0;
    /// TempPath, joined with the sub-path when given (may be null).
    virtual data::IVCString* GetTempDirectory(data::IVCString* subPath) = 0;
};

/// The process's environment object (a static singleton); operations on shared process state run inside
/// its monitor.
class WinEnvironment final : public IVCEnvironment
{
public:
    explicit WinEnvironment(StaticTag tag) : IVCEnvironment(tag) {}
    static WinEnvironment* Instance();

    uint32_t ProcessId() const override;
    void RedirectStdin(data::IVCString* path, data::IVCString* mode) override;
    void RedirectStdout(data::IVCString* path, data::IVCString* mode) override;
    void RedirectStderr(data::IVCString* path, data::IVCString* mode) override;
    data::IVCList* Arguments() override;
    data::IVCString* ModulePath() override;
    data::IVCString* GetVariable(data::IVCString* name, data::IVCString* defaultValue) override;
    void SetVariable(data::IVCString* name, data::IVCString* value) override;
    data::MutableMap* Variables() override;
    data::IVCString* CurrentDirectory() override;
    void SetCurrentDirectory(data::IVCString* path) override;
    data::IVCString* TempPath() override;
    data::IVCString* NullDevice() override;
    data::IVCString* UserName() override;
    data::IVCString* HomeDirectory() override;
    data::IVCString* GetAppDataDirectory(data::IVCString* subPath) override;
    data::IVCString* GetTempDirectory(data::IVCString* subPath) override;

private:
    void Redirect(data::IVCString* path, data::IVCString* mode, int which);
    data::IVCList* arguments_ = nullptr;
};

/// The process's environment object.
inline IVCEnvironment* Environment() { return WinEnvironment::Instance(); }

// Path operations (autoreleased results).

/// Joins the two paths with one "/" (a second path that starts with "/" stands alone).
data::IVCString* CombinePath(data::IVCString* first, data::IVCString* second);
/// The last name of the path; one trailing "/" is dropped.
data::IVCString* LastPathComponent(data::IVCString* path);
/// The path with the platform's separators ("/" already: the path itself).
data::IVCString* NormalizeSeparators(data::IVCString* path);

/// A file time (100-nanosecond steps since 1601) as seconds since 1970-01-01 00:00 UTC.
double FileTimeToSeconds(uint32_t low, uint32_t high);
/// Seconds as milliseconds, truncated; 0xFFFFFFFF (no limit) beyond 2147483647.
uint32_t SecondsToMillis(double seconds);
/// The wall-clock time in seconds since 1970-01-01 00:00 UTC.
double NowSeconds();

} // namespace system
} // namespace rozozerezeda
