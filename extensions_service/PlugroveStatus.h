#pragma once
#include <cstdint>

/// Status of a file helper: 0 success, a negative code naming the kind of failure otherwise.
/// Only the service log sees the number; a client sees whether it was 0 or above.
enum PlugroveStatus : std::int32_t
{
    kPlugroveOK = 0,
    kPlugroveDirectoryNotEmpty = -1,       ///< checkDirectoryEmpty: the folder holds entries
    kPlugroveOpenFailed = -152,            ///< opening the source failed
    kPlugroveReadFailed = -154,            ///< a read failed
    kPlugroveWriteFailed = -155,           ///< a write failed
    kPlugroveCopyFailed = -156,            ///< any other file error while copying
    kPlugroveDeleteFailed = -157,          ///< any other file error while deleting
    kPlugroveCreateFileFailed = -158,      ///< creating the destination failed
    kPlugrovePathNotFound = -160,          ///< the path does not exist
    kPlugroveListFailed = -161,            ///< the folder cannot be listed
    kPlugroveTargetExists = -162,          ///< the target already exists
    kPlugroveCreateDirectoryFailed = -164, ///< a file stands in the way, or another error while creating
    kPlugroveNotDirectory = -166,          ///< the path is not a folder
    kPlugroveNotFile = -167,               ///< the path is not a regular file
    kPlugroveBadPath = -168,               ///< empty or blank path, or bad path syntax
    kPlugroveFolderNotFound = -169,        ///< a folder of the path does not exist
    kPlugroveAccessDenied = -170,          ///< access denied, or read-only target
    kPlugroveLockViolation = -171,         ///< lock violation
    kPlugroveSharingViolation = -172,      ///< sharing violation
    kPlugroveExistenceTestFailed = -173,   ///< the existence test itself failed
    kPlugroveNotLink = -183,               ///< the path is not a symbolic link
};
