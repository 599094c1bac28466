#include "SampleSession.h"

#include "Session.h"

#include "DocumentUtils.h"
#include "ILibraryManager.h"
#include "LibraryUtils.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

bool PrepareSessionFolder(const std::string& folder, std::string& error)
{
    const std::string hint = " (--out <folder> runs the session in another folder)";
    const std::string tessaly = folder + "/Tessaly", settingsFile = tessaly + "/QvSettings.xml";
    std::error_code ec;
    fs::create_directories(tessaly, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message() + hint;
        return false;
    }
    // Whatever can fail is tried before anything of the previous run changes: the session saves into both
    // folders (a new file beside the old, renamed over it) and rewrites the settings and the report.
    for (const std::string& place : {folder, tessaly})
        if (::access(place.c_str(), W_OK) != 0) {
            error = "cannot write in " + place + ": " + std::strerror(errno) + hint;
            return false;
        }
    const struct
    {
        std::string path;
        const char* what;
    } files[] = {{settingsFile, "the log settings"}, {folder + "/session-report.txt", "the report"}};
    for (const auto& file : files) {
        const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = std::string("cannot write ") + file.what + " in " + folder + ": " + std::strerror(errno) + hint;
            return false;
        }
        ::close(fd);
    }
    std::ofstream settings(settingsFile, std::ios::trunc);
    settings << "<?xml version=\"1.0\"?>\n<QvSettings>\n  <Logging level=\"0\" allareas=\"1\"></Logging>\n"
                "</QvSettings>\n";
    if (!settings.flush()) {
        error = "cannot write the log settings in " + folder + ": " + std::strerror(errno) + hint;
        return false;
    }
    fs::remove(fs::path(tessaly) / "QvLog_Pagemont.txt", ec);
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
    report.Line("Tessaly log: " + folder + "/Tessaly/QvLog_Pagemont.txt");
    return status;
}

} // namespace runner
