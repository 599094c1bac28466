/*
 * Builds the library's data paths by joining the product folder under the platform's local or
 * common application data folder with a fixed final name. The per-user store and the journal sit
 * under local data; the shared store, the product file and the updates folder sit under common
 * data. Each call computes its path again, so it follows whatever the known folders return at that
 * moment.
 */
#include "StoreFolders.h"

#include "KnownFolders.h"

namespace plugrove {
namespace {
constexpr const char* kProductFolder = "Korvane/Plugrove Nb";
}

std::string UserStoreFolder()
{
    return platform::JoinPath(platform::JoinPath(platform::LocalAppDataFolder(), kProductFolder), "Extensions");
}

std::string CommonStoreFolder()
{
    return platform::JoinPath(platform::JoinPath(platform::CommonAppDataFolder(), kProductFolder), "Extensions");
}

std::string ProductsFile()
{
    return platform::JoinPath(platform::JoinPath(platform::CommonAppDataFolder(), kProductFolder), "Products.json");
}

std::string UpdatesFolder()
{
    return platform::JoinPath(platform::JoinPath(platform::CommonAppDataFolder(), kProductFolder), "Updates");
}

std::string JournalFile()
{
    return platform::JoinPath(platform::JoinPath(platform::LocalAppDataFolder(), kProductFolder),
                              "PlugroveCoreLib.log");
}

} // namespace plugrove
