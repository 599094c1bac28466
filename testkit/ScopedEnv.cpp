/*
 * Holds process-wide state for a scope. ScopedEnv remembers whether a variable was set and what it
 * held, and its destructor puts back exactly that. ScopedWorkingFolder remembers the working
 * folder before changing it.
 */
#include "ScopedEnv.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace testkit {

ScopedEnv::ScopedEnv(const std::string& name, const char* value) : fName(name)
{
    // The text is copied into fOld at once, because the pointer from getenv may not stay valid
    // after setenv.
    if (const char* old = std::getenv(name.c_str())) {
        fHad = true;
        fOld = old;
    }
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (fHad)
        ::setenv(fName.c_str(), fOld.c_str(), 1);
    else
        ::unsetenv(fName.c_str());
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& path)
{
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096
    // until the path fits.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            throw std::runtime_error("cannot read the working folder");
        buffer.resize(buffer.size() * 2);
    }
    fPrevious = buffer.data();
    if (::chdir(path.c_str()) != 0)
        throw std::runtime_error("cannot change the working folder to " + path);
}

ScopedWorkingFolder::~ScopedWorkingFolder()
{
    // The folder before is gone only when a test removed it; there is nowhere better to go then.
    if (::chdir(fPrevious.c_str()) != 0)
        return;
}

} // namespace testkit
