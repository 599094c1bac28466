#pragma once
#include <string>

/// Opens a shared library file only when no one but root and the current user can have placed or changed
/// it: the file is a regular file (not a link) owned by root or the current user, writable by its owner
/// only, and every folder from "/" down to it is owned by root or the current user and writable by its
/// owner only (a sticky folder such as /tmp may be writable by everyone, since no one else can replace
/// what is in it). The folders are walked and the file opened component by component without following
/// links, so nothing can be swapped between the checks and the open.
class TrustedLibraryFile
{
public:
    /// A descriptor open on the file, or -1 with the reason in refusal. The caller closes it.
    static int open(const std::string& path, std::string& refusal);

    /// Loads the library at path with dlopen flags when it passes the check of open (); the dynamic
    /// loader is handed the descriptor's path, so it loads the very file that was checked. nullptr with the
    /// reason in refusal otherwise.
    static void* load(const std::string& path, int flags, std::string& refusal);
};
