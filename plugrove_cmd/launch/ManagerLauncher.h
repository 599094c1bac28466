#pragma once
#include <cstdint>
#include <string>

/// Starts the graphical manager application: finds it in the application registry of the
/// product-configuration store under kManagerSpecifier and starts it with the locale as its only
/// argument, without waiting for it. Only an absolute path to an existing regular file is started.
class ManagerLauncher
{
public:
    static const char* const kManagerSpecifier; ///< "plugrove-7.0"

    /// 0 when the registry holds the manager (also when it cannot be started), -1 otherwise.
    /// Nothing is printed.
    static std::int32_t launch(const std::string& locale);
};
