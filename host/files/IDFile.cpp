#include "IDFile.h"

std::string IDFile::GetFileName() const
{
    std::string p = fPath;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

IDFile IDFile::GetParent() const
{
    std::string p = fPath;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return IDFile();
    return IDFile(slash == 0 ? std::string("/") : p.substr(0, slash));
}
