#pragma once
#include <string>

namespace platform {

/// The absolute path of the loaded module (shared library or program) that holds the given address;
/// empty when the address lies in no module.
std::string ModulePathOf(const void* address);
/// The absolute path of the running program.
std::string ExecutablePath();

} // namespace platform
