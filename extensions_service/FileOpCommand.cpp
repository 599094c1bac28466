/*
 * Shared plumbing for the commands: argument readers that look keys up in the request and raise on
 * missing or mistyped values, the writer of the "results" entry, and a kind test that runs a POCO
 * type check after checkPathExists.
 */
#include "FileOpCommand.h"

#include "FileOperationHelpers.h"

#include <rozozerezeda/Rozozerezeda.h>

#include <Poco/Exception.h>
#include <Poco/File.h>

#include <cstring>

using namespace rozozerezeda;

namespace {

/// The interned key for an argument name. The service's own keys are made once, so that reading an
/// argument takes no lock on the literal cache.
data::IVCString* keyLiteral(const char* key)
{
    // C++ makes these statics once, even when first calls run concurrently; any other key is
    // interned again on each call.
    static data::IVCString* const srcPath = data::MakeLiteral("srcPath");
    static data::IVCString* const destPath = data::MakeLiteral("destPath");
    static data::IVCString* const forceDelete = data::MakeLiteral("forceDelete");
    if (std::strcmp(key, "srcPath") == 0)
        return srcPath;
    if (std::strcmp(key, "destPath") == 0)
        return destPath;
    if (std::strcmp(key, "forceDelete") == 0)
        return forceDelete;
    return data::MakeLiteral(key, static_cast<int32_t>(std::strlen(key)));
}

IVCType* argument(ncomm::INCHost::IRequest* request, const char* key)
{
    IVCType* value = request->arguments()->Get(keyLiteral(key));
    // A key the request lacks gives null, which base::RaiseNullPtr raises as an exception.
    if (!value)
        base::RaiseNullPtr();
    return value;
}

} // namespace

std::string stringArgument(ncomm::INCHost::IRequest* request, const char* key)
{
    const data::IVCString* text = base::CheckedCast<data::IVCString>(argument(request, key));
    const auto* utf8 = util::UTF8::Instance();
    int32_t bytes = 0;
    // This pass has no buffer and only measures the UTF-8 length; the second pass writes into a
    // string of that size, and resize keeps what was written.
    text->Encode(0, text->Length(), utf8, 0, nullptr, 0, &bytes);
    // The text and the one working copy that the file helpers make of it.
    request->holdBytes(2 * static_cast<int64_t>(bytes));
    std::string result(static_cast<std::size_t>(bytes), '\0');
    int32_t written = 0;
    text->Encode(0, text->Length(), utf8, 0, result.data(), bytes, &written);
    result.resize(static_cast<std::size_t>(written));
    return result;
}

bool boolArgument(ncomm::INCHost::IRequest* request, const char* key)
{
    return base::CheckedCast<data::IVCBool>(argument(request, key))->BoolValue();
}

void putResults(ncomm::INCHost::IRequest* request, bool answer)
{
    static data::IVCString* const results = data::MakeLiteral("results");
    request->resultMap()->Put(results, data::MakeBool(answer));
}

PlugroveStatus checkPathKind(const std::string& path, PathKind kind)
{
    // Trimmed and dot-resolved first: "  a/./b/.. " becomes "a/".
    const std::string trimmed = resolveDotSegments(trimPath(path));
    if (trimmed.empty())
        return kPlugroveBadPath;
    // checkPathExists uses stat, which follows links, so a dangling link answers
    // kPlugrovePathNotFound before its kind is tested.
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
    // Reached only for a kind outside the three enumerators.
    return kPlugroveExistenceTestFailed;
}

std::string statusText(PlugroveStatus status)
{
    return std::to_string(static_cast<int>(status));
}
