#pragma once
#include "IDFile.h"
#include "PMString.h"

/// The host's file helpers over real files. Paths are UTF-8 with "/" between folders.
namespace FileUtils {

/// Whether a file (not a folder) exists at the path.
PUBLIC_DECL bool16 DoesFileExist(const IDFile& file);
/// Whether a folder exists at the path.
PUBLIC_DECL bool16 DoesFolderExist(const IDFile& folder);
/// Creates the folder, and the folders above it, when missing; true when it exists afterwards.
PUBLIC_DECL bool16 CreateFolderIfNeeded(const IDFile& folder);

/// The file name without its last extension ("QvLog.txt" → "QvLog"; ".profile" stays whole).
PUBLIC_DECL PMString GetBaseFileName(const IDFile& file);
/// The last extension without its dot ("QvLog.txt" → "txt"); empty when there is none.
PUBLIC_DECL PMString GetExtension(const IDFile& file);
/// The folder that holds the file; false when the path has none.
PUBLIC_DECL bool16 GetParentDirectory(const IDFile& file, IDFile& parent);
/// The path of a file inside a folder.
PUBLIC_DECL IDFile AppendPath(const IDFile& folder, const PMString& name);

/// The path of a file as text for the user (the file's full path).
PUBLIC_DECL PMString SysFileToPMString(const IDFile& file);
/// The path of a file object as text, also when no such file exists.
PUBLIC_DECL PMString IDFileToPMString(const IDFile& file);
PUBLIC_DECL IDFile PMStringToSysFile(const PMString& path);

/// Kinds of a file's time stamps.
enum FileTimeKind : int32 { kCreationTime = 1, kModificationTime = 2, kAccessTime = 3 };
/// A time stamp of the file in host time ticks (100 ns since 1601, UTC); false when the file is missing.
PUBLIC_DECL bool16 GetFileTimeTicks(const IDFile& file, int32 kind, uint64& ticks);
/// Sets the modification time of a file (seconds since 1970, UTC).
PUBLIC_DECL bool16 SetModificationTime(const IDFile& file, int64 unixSeconds);

/// Renames or moves a file without ever replacing a file at the destination; false when the destination
/// exists or the move fails (the file then stays where it was).
PUBLIC_DECL bool16 RenameNoReplace(const IDFile& from, const IDFile& to);

} // namespace FileUtils
