// The package reader under random input: nothing it is given may crash it, and whatever it accepts
// extracts inside its folder, within the size limit, or fails cleanly.
#include "Package.h"
#include "PlugroveCoreLib.h"
#include "TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kLimit = 1 << 20;

// A folder of its own for the whole run: <sandbox>/store/staging is the extraction folder. The folder goes at
// exit; its path is never destroyed, so whatever order static objects end in still finds it.
testkit::TempFolder* gSandbox = nullptr;

const fs::path& Sandbox()
{
    static const fs::path* const sandbox = [] {
        gSandbox = new testkit::TempFolder("package-fuzz");
        std::atexit([] {
            delete gSandbox;
            gSandbox = nullptr;
        });
        return new fs::path(gSandbox->Path());
    }();
    return *sandbox;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    plugrove::Package package;
    plugrove::PackageRules rules;
    rules.maxExtractedBytes = kLimit;
    rules.skipEncrypted = size % 2 == 0;
    const std::int32_t opened =
        package.OpenBytes(std::string(reinterpret_cast<const char*>(bytes), size), size % 3 ? "vxq" : "vqr", rules);
    if (opened != kPlugroveOk)
        return 0;

    const fs::path store = Sandbox() / "store";
    const fs::path folder = store / "staging";
    std::error_code ec;
    fs::remove_all(store, ec);
    fs::create_directories(folder, ec);
    if (ec)
        std::abort();
    const std::int32_t extracted = package.ExtractTo(folder.string());
    if (extracted != kPlugroveOk && extracted != kPlugrovePackageDamaged && extracted != kPlugrovePackageTooLarge &&
        extracted != kPlugroveStoreWriteFailed)
        std::abort();

    // Nothing beside the extraction folder, nothing but plain files and folders in it, and no more bytes
    // than the limit.
    std::uint64_t total = 0;
    for (const auto& item : fs::directory_iterator(Sandbox()))
        if (item.path() != store)
            std::abort();
    for (const auto& item : fs::directory_iterator(store))
        if (item.path() != folder)
            std::abort();
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink() || !(it->is_regular_file() || it->is_directory()))
            std::abort();
        if (it->is_regular_file())
            total += it->file_size();
    }
    if (total > kLimit)
        std::abort();
    fs::remove_all(store, ec);
    return 0;
}
