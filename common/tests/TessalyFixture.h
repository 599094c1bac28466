#pragma once
#include "IQvLogging.h"
#include "InterfacePtr.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// A running host with Tessaly loaded, its known folders moved into a fresh temporary folder.
class TessalyEnvironment
{
public:
    /// Makes the folders and points the known folders at them; starts the host and loads the plug-in.
    TessalyEnvironment();
    /// Stops the host, puts the known folders back and removes the temporary folder.
    ~TessalyEnvironment();
    TessalyEnvironment(const TessalyEnvironment&) = delete;
    TessalyEnvironment& operator=(const TessalyEnvironment&) = delete;

    bool Loaded() const { return fLoaded; }
    const std::string& LoadError() const { return fError; }

    enum Folder { kLocal, kRoaming, kCommon };
    std::string FolderPath(Folder f) const;
    /// Writes "QvSettings.xml" into the Tessaly folder under a known folder.
    void WriteSettings(Folder f, const std::string& xml) const;
    /// Writes a settings file whose Logging section has these attributes and children.
    void WriteLoggingSettings(const std::string& attributes, const std::string& children = "") const;
    /// The log file of the page-layout product.
    std::string LogPath() const;
    std::vector<std::string> ReadLogLines() const;
    std::string TempRoot() const { return fRoot; }

    /// The logging service on the utilities boss (one reference).
    static IQvLogging* QueryLogging();

private:
    testkit::TempFolder fFolder{"tessaly-test"};
    std::string fRoot = fFolder.Path();
    std::vector<std::unique_ptr<testkit::ScopedEnv>> fEnv;
    bool fLoaded = false;
    std::string fError;
};

/// Local time is UTC while it lives.
class ScopedUTC
{
public:
    ScopedUTC();
    ~ScopedUTC();
    ScopedUTC(const ScopedUTC&) = delete;
    ScopedUTC& operator=(const ScopedUTC&) = delete;

private:
    std::optional<testkit::ScopedEnv> fTimeZone;
};

/// Runs body in a forked child that an alarm ends after the given seconds, so that a body that blocks fails
/// instead of hanging the test; returns how the child ended: "exit N" with body's result, or "signal N"
/// (14: the alarm, the body blocked; 13: SIGPIPE).
std::string RunInChild(const std::function<int()>& body, unsigned seconds = 5);

/// Reads a whole file (empty when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
