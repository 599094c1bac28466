#pragma once
#include "IDFile.h"
#include "LibraryIDs.h"

class ILibrary;

/// The open object libraries of the session, each a database kept in a library file ("pglb"). A file is one
/// library however its path is spelled (links, "./", "..", hard links: the same device and inode); a
/// relative path is taken against the working folder when the library is opened. One writer at a time: a
/// library open for writing holds its file's writer lock (FileLock) until it is closed, through its saves.
class ILibraryManager : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYMANAGER);

    /// Makes a new, empty library file and opens it (the extension is added when the name lacks it; an
    /// existing file is replaced). kFailure when the file cannot be written, is no regular file (a
    /// FIFO) or is open already;
    /// kLibraryInUseError when another process has it open for writing.
    virtual ErrorCode CreateLibrary(const IDFile& file, ILibrary** library = nullptr) = 0;
    /// Opens a library file (the open library when it is open already); kLibraryFileError when the file
    /// is missing, is no regular file (a FIFO is not waited for), has another extension or is no library.
    /// A file that cannot be written, or whose folder takes no new file, opens read-only, and so does one
    /// that another process has open for writing; ILibrary::GetReadOnlyReason says which.
    virtual ErrorCode OpenLibrary(const IDFile& file, ILibrary** library = nullptr) = 0;
    /// Saves a changed library to its file; kLibraryReadOnlyError for a read-only one, and
    /// kLibraryFileChangedError (the file left as it is) when something else replaced the file since the
    /// library was opened.
    virtual ErrorCode SaveLibrary(ILibrary* library) = 0;
    /// Saves a changed, writable library and closes it: its database and its undo history go. When the save
    /// fails the library stays open with its changes and the error is returned.
    virtual ErrorCode CloseLibrary(ILibrary* library) = 0;
    virtual int32 CountLibraries() const = 0;
    /// An open library (one reference), in opening order; null out of range.
    virtual ILibrary* QueryNthLibrary(int32 index) const = 0;
    /// The open library of a file (one reference), or null.
    virtual ILibrary* QueryLibraryByFile(const IDFile& file) const = 0;
};
