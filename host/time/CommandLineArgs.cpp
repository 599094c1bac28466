/*
 * Reads options from the host's argument list, which the constructor copies from argv. GetOption
 * scans every argument, the program name included, and the first match wins. GetInstanceNumber
 * builds on GetOption to read "instance" as a decimal integer.
 */
#include "CommandLineArgs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

CommandLineArgs* gCommandLineArgs = nullptr;

CommandLineArgs::CommandLineArgs(int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i)
        fArgs.emplace_back(argv[i] ? argv[i] : "");
}

bool CommandLineArgs::GetOption(const std::string& name, std::string& value) const
{
    const std::string single = "-" + name, doubled = "--" + name, assigned = "--" + name + "=";
    for (size_t i = 0; i < fArgs.size(); ++i) {
        const std::string& a = fArgs[i];
        // "--name=value" is checked first. For {"prog", "--instance=3"} the value is "3", and an
        // empty value after "=" still counts as given.
        if (a.compare(0, assigned.size(), assigned) == 0) {
            value = a.substr(assigned.size());
            return true;
        }
        // A spaced option needs a following argument, which is taken even when it starts with "-".
        // A trailing "-instance" is skipped and the scan goes on.
        if ((a == single || a == doubled) && i + 1 < fArgs.size()) {
            value = fArgs[i + 1];
            return true;
        }
    }
    return false;
}

int32 CommandLineArgs::GetInstanceNumber() const
{
    std::string text;
    if (!GetOption("instance", text) || text.empty())
        return 0;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // strtol skips leading spaces, so " 7" gives 7 and "12x" gives 0. The range check matters
    // where long is wider than 32 bits.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return static_cast<int32>(v);
}
