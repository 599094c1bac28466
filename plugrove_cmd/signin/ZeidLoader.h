#pragma once
#include "ZeidLib.h"

#include <string>

/// The sign-in library, loaded at run time. It is used only when it passes the trust check of
/// TrustedLibraryFile and all six of its entry points resolve.
class ZeidLoader
{
public:
    /// The process's loader, built at its first use from libraryPath (); a library that was missing
    /// then is not looked for again. Unloaded at process exit.
    static ZeidLoader& instance();

    /// <common files>/Korvane/Korvane Desktop Common/Zeid/ZeidLib.so.
    static std::string libraryPath();

    /// Loads the library at path.
    explicit ZeidLoader(const std::string& path);
    ~ZeidLoader();
    ZeidLoader(const ZeidLoader&) = delete;
    ZeidLoader& operator=(const ZeidLoader&) = delete;

    bool isLoaded() const { return fLoaded; }
    /// Why the library is not loaded; empty when it is.
    const std::string& failure() const { return fFailure; }

    Zeid_fetchAccounts_t fetchAccounts = nullptr;
    Zeid_fetchDefaultUserInfoForClientId_t fetchDefaultUserInfoForClientId = nullptr;
    Zeid_fetchAccessToken_t fetchAccessToken = nullptr;
    Zeid_createRef_t createRef = nullptr;
    Zeid_releaseRef_t releaseRef = nullptr;
    Zeid_releaseData_t releaseData = nullptr;

private:
    void* fHandle = nullptr;
    bool fLoaded = false;
    std::string fFailure;
};
