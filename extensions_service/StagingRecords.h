#pragma once
#include <string>
#include <sys/stat.h>

namespace fileops {

/// The folder, in the service's folder, that holds a record of each staging folder that a copy uses.
inline constexpr const char* kStagingRecordFolderName = "copies";

/// From now on keeps a record of each staging folder in `folder` (made when missing, mode 0700; it must be
/// a folder of this process's user that nobody else may write to), after removing the staging folders that
/// the records already there name: those of copies that a stop or a crash cut short. A recorded folder is
/// found from the recorded path of the folder that holds it, without following links, and is emptied
/// through its own descriptor and removed only while it is the folder recorded (the same device and inode,
/// this user's); its record goes once the folder is gone, or is no longer there. Called once at start,
/// before any copy. Answers an error text, empty when the records are kept. An empty `folder` stops the
/// records (the default).
std::string keepStagingRecords(const std::string& folder);

/// Whether the open folder (status `st`) is a staging folder as it was made, before anything changed it: a
/// folder of this process's user, its own alone and sticky, as no folder that a copy leaves is (a
/// set-group-ID bit may come from its parent), and empty. `path` is for messages.
bool isStagingAsMade(int folder, const struct stat& st, const std::string& path);

/// The record of one staging folder, kept while the folder exists; it does nothing while no records are kept,
/// and a record that cannot be written leaves the copy going on. A record that a stop cut short names a
/// folder that a later start removes: with all it holds once the folder was recorded as made, only while it is
/// still as made (and so empty) before that.
class StagingRecord
{
public:
    StagingRecord() = default;
    ~StagingRecord();
    StagingRecord(StagingRecord&& other) noexcept;
    StagingRecord& operator=(StagingRecord&& other) noexcept;

    /// Records that the staging folder `name` is about to be made in the open folder `parent`.
    void begin(int parent, const std::string& name);
    /// The folder was made and checked as made: records its identity, before anything goes into it.
    void made(const struct stat& st);
    /// The folder is gone (or no longer reachable by its name): the record goes.
    void drop();

private:
    int fFile = -1;
    std::string fName;
};

} // namespace fileops
