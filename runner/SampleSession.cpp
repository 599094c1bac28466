#include "SampleSession.h"

#include "Session.h"

#include "DocumentUtils.h"
#include "Host.h"
#include "ILibraryManager.h"
#include "LibraryUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace runner {

int Session::Run()
{
    struct Step
    {
        const char* title;
        void (Session::*run)(StepContext&);
    };
    const Step steps[] = {
        {"Figures: formulas, update all and a German sort", &Session::FiguresStep},
        {"A new package library with captured items and package data", &Session::LibraryStep},
        {"Applying the package in a second document", &Session::ApplyStep},
        {"Saving and reopening both documents and the library", &Session::ReopenStep},
    };
    int n = 0;
    for (const Step& step : steps) {
        ++n;
        fReport.Line("Step " + std::to_string(n) + ": " + step.title);
        StepContext context{fReport, UndoCounter()};
        const auto start = std::chrono::steady_clock::now();
        std::string failure;
        try {
            (this->*step.run)(context);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        context.Say("undo steps recorded: " + context.undo.Describe());
        char took[64];
        std::snprintf(took, sizeof took, "%.1f ms", ms);
        context.Say(std::string("time: ") + took);
        if (!failure.empty()) {
            fReport.Line("Step " + std::to_string(n) + " failed: " + failure);
            Close();
            return 1;
        }
    }
    Close();
    fReport.Line("Sample session passed; files in " + fFolder);
    return 0;
}

void Session::Close()
{
    if (fFigures.doc)
        DocumentUtils::CloseDocument(fFigures.doc);
    fFigures.doc.reset();
    if (fLayout.doc)
        DocumentUtils::CloseDocument(fLayout.doc);
    fLayout.doc.reset();
    if (fPackages.library) {
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        if (manager)
            manager->CloseLibrary(fPackages.library);
    }
    fPackages.library.reset();
}

void PointKnownFoldersAt(const std::string& folder)
{
    for (const char* variable : {"PLATFORM_LOCAL_APPDATA", "PLATFORM_ROAMING_APPDATA"})
        setenv(variable, folder.c_str(), 1);
}

std::vector<std::string> MissingPlugIns()
{
    static const char* const kNeeded[] = {"Tessaly", "QvStyling", "Gildens", "GildensUI", "Calcenza", "CalcenzaUI"};
    std::vector<std::string> missing;
    for (const char* name : kNeeded) {
        const auto& loaded = Host::LoadedPlugIns();
        if (std::none_of(loaded.begin(), loaded.end(), [name](const LoadedPlugIn& p) { return p.name == name; }))
            missing.push_back(name);
    }
    return missing;
}

namespace {

/// Tessaly's settings for the session: every area of the log at every level.
const char kSessionSettings[] = "<?xml version=\"1.0\"?>\n<QvSettings>\n"
                                "  <Logging level=\"0\" allareas=\"1\"></Logging>\n</QvSettings>\n";

/// Puts a file holding `text` at `path` whole, only where nothing stands: it is written beside the path, synced,
/// and linked in place, so that a file, link or anything else at the path (put there before or meanwhile) is
/// left as it is. 0 when it went in; else the errno value (EEXIST: something stands there).
int PutNewFile(const std::string& path, const std::string& text)
{
    const fs::path target(path);
    const std::string stem = (target.parent_path() / ("." + target.filename().string() + ".")).string();
    std::random_device random;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x.tmp", static_cast<unsigned>(random()));
        temp = stem + suffix;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    for (size_t done = 0; error == 0 && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::link(temp.c_str(), path.c_str()) != 0)
        error = errno;
    ::unlink(temp.c_str());
    if (error == 0) {
        const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return error;
}

std::string SettingsFileOf(const std::string& folder)
{
    return folder + "/Tessaly/QvSettings.xml";
}

std::string LogFileOf(const std::string& folder)
{
    return folder + "/Tessaly/QvLog_Pagemont.txt";
}

} // namespace

bool PrepareSessionFolder(const std::string& folder, std::string& error)
{
    const std::string hint = " (--out <folder> runs the session in another folder)";
    const std::string tessaly = folder + "/Tessaly", settingsFile = SettingsFileOf(folder);
    std::error_code ec;
    fs::create_directories(tessaly, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message() + hint;
        return false;
    }
    // Whatever can fail is tried before anything of the previous run changes: the session saves into both
    // folders (a new file beside the old, renamed over it) and rewrites the report.
    for (const std::string& place : {folder, tessaly})
        if (::access(place.c_str(), W_OK) != 0) {
            error = "cannot write in " + place + ": " + std::strerror(errno) + hint;
            return false;
        }
    const std::string report = folder + "/session-report.txt";
    const int fd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write the report in " + folder + ": " + std::strerror(errno) + hint;
        return false;
    }
    ::close(fd);
    // A settings file that is there is the user's (a link too): kept as it is, and Tessaly says whether it
    // loads it. Otherwise the session's goes in, whole.
    const int put = PutNewFile(settingsFile, kSessionSettings);
    if (put != 0 && put != EEXIST) {
        error = "cannot write the log settings " + settingsFile + ": " + std::strerror(put) + hint;
        return false;
    }
    fs::remove(LogFileOf(folder), ec);
    return true;
}

int RunSampleSession(const std::string& folder, std::FILE* out)
{
    Report report(out, folder + "/session-report.txt");
    if (!report.Good()) {
        std::fprintf(out, "Sample session failed: cannot write %s/session-report.txt\n", folder.c_str());
        return 1;
    }
    report.Line("Sample session in " + folder);
    Session session(folder, report);
    const int status = session.Run();
    // The settings in use may log nothing (a file of the user's, or one Tessaly did not load).
    std::error_code ec;
    if (fs::is_regular_file(LogFileOf(folder), ec))
        report.Line("Tessaly log: " + LogFileOf(folder));
    else
        report.Line("Tessaly log: none (nothing was logged with the settings of " + SettingsFileOf(folder) + ")");
    return status;
}

} // namespace runner
