// pagemont: the host runner. Loads every plug-in of the plug-in folder, then runs the sample session
// through them, or with --list reports what each plug-in registered.
#include "Host.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "ObjectModel.h"
#include "SampleSession.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: pagemont [--list] [--out <folder>] [<plug-in folder>]\n");
}

int List(const std::string& folder)
{
    std::printf("Plug-ins loaded from %s: %zu\n", folder.c_str(), Host::LoadedPlugIns().size());
    for (const LoadedPlugIn& p : Host::LoadedPlugIns()) {
        const auto impls = ObjectModel::Instance().RegisteredBy(p.id);
        std::printf("%s  plug-in ID 0x%X  %zu implementations:", p.name.c_str(), p.id.Get(), impls.size());
        for (ImplementationID impl : impls)
            std::printf(" 0x%X", impl.Get());
        std::printf("\n");
    }
    return 0;
}

/// Says why the plug-ins' settings file was found but not loaded (the plug-ins then run with their
/// defaults, logging off); loads it first when nothing has yet.
void ReportSettingsFile()
{
    InterfacePtr<IQvXMLSettings> settings(UtilsBoss::QueryUtils<IQvXMLSettings>());
    if (!settings)
        return;
    InterfacePtr<IQvXMLElement> section(settings->GetElement(WideString("Logging")));
    PMString reason;
    if (settings->GetErrorReason(reason) != 0 && !reason.IsEmpty())
        std::fprintf(stderr, "pagemont: settings file not loaded: %s\n", reason.GetUTF8String().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = PAGEMONT_DEFAULT_PLUGIN_DIR;
    std::string sessionFolder = PAGEMONT_DEFAULT_SESSION_DIR;
    if (const char* env = std::getenv("PAGEMONT_PLUGINS"))
        if (*env)
            folder = env;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (std::strcmp(argv[i], "--out") == 0) {
            if (++i >= argc || !*argv[i]) {
                Usage();
                return 2;
            }
            sessionFolder = argv[i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            Usage();
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "pagemont: unknown option %s\n", argv[i]);
            Usage();
            return 2;
        } else {
            folder = argv[i];
        }
    }

    // A file over the size limit is a failed save that the host reports, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!list)
        runner::PointKnownFoldersAt(sessionFolder);
    Host::Start();
    int status = 0;
    for (const std::string& error : Host::LoadPlugInsIn(folder)) {
        std::fprintf(stderr, "pagemont: %s\n", error.c_str());
        status = 1;
    }
    // A folder without plug-ins (an empty one, or the build folder given for its plug-in folder), or without
    // those the session works through, is a failed start too.
    if (status == 0 && Host::LoadedPlugIns().empty()) {
        std::fprintf(stderr, "pagemont: the plug-in folder %s holds no plug-in (the build's are in %s)\n",
                     folder.c_str(), PAGEMONT_DEFAULT_PLUGIN_DIR);
        status = 1;
    } else if (status == 0 && !list) {
        std::string missing;
        for (const std::string& name : runner::MissingPlugIns())
            missing += (missing.empty() ? "" : ", ") + name;
        if (!missing.empty()) {
            std::fprintf(stderr, "pagemont: the plug-in folder %s lacks plug-ins the sample session needs: %s\n",
                         folder.c_str(), missing.c_str());
            status = 1;
        }
    }
    // The session folder is touched only once the start has gone well: a failed start leaves the previous
    // run's files.
    std::string error;
    if (list) {
        if (!Host::LoadedPlugIns().empty())
            List(folder);
    } else if (status == 0 && !runner::PrepareSessionFolder(sessionFolder, error)) {
        std::fprintf(stderr, "pagemont: %s\n", error.c_str());
        status = 1;
    } else if (status == 0) {
        ReportSettingsFile();
        status = runner::RunSampleSession(sessionFolder, stdout);
    }
    // Libraries still open with changes are saved as the host stops; each one that could not be is named.
    for (const std::string& what : Host::Stop()) {
        std::fprintf(stderr, "pagemont: not saved: %s\n", what.c_str());
        status = 1;
    }
    return status;
}
