#include "FileOpCommand.h"

#include "FileOperationHelpers.h"

#include <rozozerezeda/Rozozerezeda.h>

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <cstring>

using namespace rozozerezeda;

namespace {

IVCType* argument(ncomm::INCHost::IRequest* request, const char* key)
{
    IVCType* value = request->arguments()->Get(data::MakeLiteral(key, static_cast<int32_t>(std::strlen(key))));
    if (!value)
        base::RaiseNullPtr();
    return value;
}

} // namespace

std::string stringArgument(ncomm::INCHost::IRequest* request, const char* key)
{
    return data::ToUTF8(base::CheckedCast<data::IVCString>(argument(request, key)));
}

bool boolArgument(ncomm::INCHost::IRequest* request, const char* key)
{
    return base::CheckedCast<data::IVCBool>(argument(request, key))->BoolValue();
}

void putResults(ncomm::INCHost::IRequest* request, bool answer)
{
    request->resultMap()->Put(data::MakeLiteral("results"), data::MakeBool(answer));
}

PlugroveStatus checkPathKind(const std::string& path, PathKind kind)
{
    const std::string trimmed = resolveDotSegments(trimPath(path));
    if (trimmed.empty())
        return kPlugroveBadPath;
    const PlugroveStatus exists = checkPathExists(trimmed);
    if (exists != kPlugroveOK)
        return exists;
    try
    {
        const Poco::File file(trimmed);
        switch (kind)
        {
        case PathKind::kFile:
            return file.isFile() ? kPlugroveOK : kPlugroveNotFile;
        case PathKind::kDirectory:
            return file.isDirectory() ? kPlugroveOK : kPlugroveNotDirectory;
        case PathKind::kLink:
            return file.isLink() ? kPlugroveOK : kPlugroveNotLink;
        }
    }
    catch (const Poco::FileNotFoundException&)
    {
        return kPlugrovePathNotFound; // removed between the two tests
    }
    catch (const Poco::FileException&)
    {
        return kPlugroveExistenceTestFailed;
    }
    return kPlugroveExistenceTestFailed;
}

std::string statusText(PlugroveStatus status)
{
    return std::to_string(static_cast<int>(status));
}
