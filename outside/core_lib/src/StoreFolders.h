#pragma once
#include <string>

namespace plugrove {

/// Where the library keeps its data. Every folder follows the platform's known folders, which tests move
/// with the platform's environment variables.

/// The per-user store: <local application data>/Korvane/Plugrove Nb/Extensions.
std::string UserStoreFolder();
/// The store for all users: <common application data>/Korvane/Plugrove Nb/Extensions.
std::string CommonStoreFolder();
/// The product data file: <common application data>/Korvane/Plugrove Nb/Products.json.
std::string ProductsFile();
/// The folder of newer packages: <common application data>/Korvane/Plugrove Nb/Updates.
std::string UpdatesFolder();
/// The library's journal: <local application data>/Korvane/Plugrove Nb/PlugroveCoreLib.log.
std::string JournalFile();

} // namespace plugrove
