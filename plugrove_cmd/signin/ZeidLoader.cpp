/*
 * Loads the sign-in library through TrustedLibraryFile with RTLD_NOW and RTLD_LOCAL, then resolves
 * its six entry points into the public function pointers. isLoaded turns true only when all six
 * resolve. The process-wide loader is a function-local static, so it is built once and the library
 * is closed again at exit.
 */
#include "ZeidLoader.h"

#include "CoreLibraryLog.h"
#include "KnownFolders.h"
#include "TrustedLibraryFile.h"

#include <dlfcn.h>

namespace {

// Stores whatever dlsym returns, so a missing symbol leaves the pointer null.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(::dlsym(handle, name));
    return fn != nullptr;
}

} // namespace

ZeidLoader& ZeidLoader::instance()
{
    // An empty library path, when there is no common files folder, is refused by the trust check
    // as not an absolute path.
    static ZeidLoader loader(libraryPath());
    return loader;
}

std::string ZeidLoader::libraryPath()
{
    const std::string commonFiles = platform::CommonFilesFolder();
    if (commonFiles.empty())
        return {};
    return platform::JoinPath(commonFiles, "Korvane/Korvane Desktop Common/Zeid/ZeidLib.so");
}

ZeidLoader::ZeidLoader(const std::string& path)
{
    fHandle = TrustedLibraryFile::load(path, RTLD_NOW | RTLD_LOCAL, fFailure);
    if (!fHandle) {
        if (IsLogLevelEnabled(2))
            LogWarn(("ZeidLib not loaded: " + fFailure).c_str());
        return;
    }
    // Every entry point is resolved, so that the log can tell which ones are missing.
    bool all = Resolve(fHandle, "Zeid_fetchAccounts", fetchAccounts);
    // Resolve comes before "&& all", so short-circuiting never skips a lookup after an earlier one
    // has failed.
    all = Resolve(fHandle, "Zeid_fetchDefaultUserInfoForClientId", fetchDefaultUserInfoForClientId) && all;
    all = Resolve(fHandle, "Zeid_fetchAccessToken", fetchAccessToken) && all;
    all = Resolve(fHandle, "Zeid_createRef", createRef) && all;
    all = Resolve(fHandle, "Zeid_releaseRef", releaseRef) && all;
    all = Resolve(fHandle, "Zeid_releaseData", releaseData) && all;
    fLoaded = all;
    if (!all) {
        fFailure = "\"" + path + "\" lacks an entry point";
        if (IsLogLevelEnabled(2))
            LogWarn(("ZeidLib not loaded: " + fFailure).c_str());
    }
}

ZeidLoader::~ZeidLoader()
{
    // The pointers stay set, but isLoaded reports false once the handle is closed.
    fLoaded = false;
    if (fHandle)
        ::dlclose(fHandle);
    fHandle = nullptr;
}
