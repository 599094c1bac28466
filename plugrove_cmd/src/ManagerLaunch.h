#pragma once
#include <cstdint>
#include <string>

/// Starts the graphical manager application with the locale as its only argument, without waiting for it.
/// Returns 0 when the manager was found in the application registry, -1 otherwise. Prints nothing.
std::int32_t LaunchManagerApplication(const std::string& locale);
