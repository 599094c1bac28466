// pagemont: the host runner. Loads every plug-in of the plug-in folder and reports what each registered.
#include "Host.h"
#include "ObjectModel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // Folder choice, last one winning: the built-in default, then PAGEMONT_PLUGINS if it is set
    // and not empty, then the first command-line argument.
    std::string folder = PAGEMONT_DEFAULT_PLUGIN_DIR;
    if (const char* env = std::getenv("PAGEMONT_PLUGINS"))
        if (*env)
            folder = env;
    if (argc > 1)
        folder = argv[1];

    Host::Start();
    int status = 0;
    // Each load error is printed and sets exit status 1, but the report of the plug-ins that did
    // load still follows.
    for (const std::string& error : Host::LoadPlugInsIn(folder)) {
        std::fprintf(stderr, "pagemont: %s\n", error.c_str());
        status = 1;
    }
    std::printf("Plug-ins loaded from %s: %zu\n", folder.c_str(), Host::LoadedPlugIns().size());
    for (const LoadedPlugIn& p : Host::LoadedPlugIns()) {
        // The implementation IDs the object model records under this plug-in's ID, printed in hex
        // after its name.
        const auto impls = ObjectModel::Instance().RegisteredBy(p.id);
        std::printf("%s  plug-in ID 0x%X  %zu implementations:", p.name.c_str(), p.id.Get(), impls.size());
        for (ImplementationID impl : impls)
            std::printf(" 0x%X", impl.Get());
        std::printf("\n");
    }
    Host::Stop();
    return status;
}
