#pragma once
#include "PMTypes.h"

#include <string>
#include <vector>

/// The arguments the host was started with. The server edition runs several instances side by side and
/// tells each its number with the option "-instance <n>" (or "--instance=<n>").
class PUBLIC_DECL CommandLineArgs
{
public:
    explicit CommandLineArgs(std::vector<std::string> args) : fArgs(std::move(args)) {}
    CommandLineArgs(int argc, const char* const* argv);

    const std::vector<std::string>& GetArgs() const { return fArgs; }
    /// The value of an option ("-name value" or "--name=value"); false when it is not given.
    bool GetOption(const std::string& name, std::string& value) const;
    /// The instance number of the server edition: the option "instance" as a decimal int32, 0 without it
    /// (or when it is not a number).
    int32 GetInstanceNumber() const;

private:
    std::vector<std::string> fArgs;
};

/// The host's command-line arguments object; null when the host was not given one.
extern PUBLIC_DECL CommandLineArgs* gCommandLineArgs;
