#include "LogFilePlacement.h"

#include "CommandLineArgs.h"
#include "FileUtils.h"
#include "IDTime.h"
#include "KnownFolders.h"
#include "LocaleSetting.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace LogFilePlacement {
namespace {

/// The most old files of one second that get a name of their own.
constexpr int kMaxSameSecond = 1000;

} // namespace

boost::mutex& LogFileMutex()
{
    static boost::mutex m;
    return m;
}

PMString ComputeLogPath()
{
    const std::string local = platform::LocalAppDataFolder();
    if (local.empty())
        return PMString();
    const std::string folder = platform::JoinPath(local, "Tessaly");
    FileUtils::CreateFolderIfNeeded(IDFile(folder));
    std::string name;
    switch (WLocaleSetting::GetLocale().GetProductFS() & 0xFF00) {
    case kPagemontProductFS: name = "QvLog_Pagemont.txt"; break;
    case kScrivantProductFS: name = "QvLog_Scrivant.txt"; break;
    case kPagemontServerProductFS:
        name = "QvLog_PagemontServer";
        if (gCommandLineArgs)
            name += "_" + std::to_string(gCommandLineArgs->GetInstanceNumber());
        name += ".txt";
        break;
    default: return PMString();
    }
    PMString path = PMString::FromUTF8(platform::JoinPath(folder, name));
    path.SetTranslatable(kFalse);
    return path;
}

void MoveOldLogAside(const PMString& path)
{
    const IDFile file(path.GetUTF8String());
    if (!FileUtils::DoesFileExist(file))
        return;
    uint64 ticks = 0;
    if (!FileUtils::GetFileTimeTicks(file, FileUtils::kModificationTime, ticks))
        return;
    int32 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    IDTime(ticks).GetTime(&year, &month, &day, &hour, &minute, &second);
    IDFile parent;
    if (!FileUtils::GetParentDirectory(file, parent))
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d", year, month);
    const IDFile monthFolder(platform::JoinPath(parent.GetPath(), text));
    if (!FileUtils::CreateFolderIfNeeded(monthFolder))
        return;
    std::snprintf(text, sizeof text, "_%04d%02d%02d_%02d%02d%02d", year, month, day, hour, minute, second);
    const std::string stamped = FileUtils::GetBaseFileName(file).GetUTF8String() + text;
    const std::string extension = "." + FileUtils::GetExtension(file).GetUTF8String();

    // Files last changed in the same second share a stamp: the second one is named "..._2", and so on. A name
    // is taken when it is in the month folder or in the log folder.
    boost::lock_guard<boost::mutex> lock(LogFileMutex());
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        const std::string movedName = stamped + (n == 1 ? std::string() : "_" + std::to_string(n)) + extension;
        const IDFile renamed(platform::JoinPath(parent.GetPath(), movedName));
        const IDFile moved(platform::JoinPath(monthFolder.GetPath(), movedName));
        struct stat st;
        if (::lstat(moved.GetPath().c_str(), &st) == 0)
            continue;
        if (!FileUtils::RenameNoReplace(file, renamed)) {
            if (errno == EEXIST)
                continue;
            return; // the file stays where it is, and writing goes on into it
        }
        FileUtils::RenameNoReplace(renamed, moved);
        return;
    }
}

} // namespace LogFilePlacement
