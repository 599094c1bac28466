#pragma once
#include "IDFile.h"
#include "LibraryIDs.h"
#include "PMString.h"

/// An object library: a database of its own, kept in a library file, whose items hold copies of page
/// items, with the styles and languages those use. Its items are reached through ILibraryItems on the same
/// object, its styles through IStyleTable.
class ILibrary : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARY);

    /// The library's name: its file's name without the extension.
    virtual PMString GetName() const = 0;
    virtual IDFile GetSysFile() const = 0;
    /// True when the file cannot be written: the library can be read and placed from, not changed.
    virtual bool16 IsReadOnly() const = 0;
    /// Host use (the library manager). Marking a library read-only gives the reason kLibraryReadOnlyError.
    virtual void SetReadOnly(bool16 readOnly) = 0;
    /// Why the library is read-only: kLibraryInUseError when another process had its file open for writing
    /// when it was opened, kLibraryReadOnlyError when the file cannot be written (or the library was marked
    /// read-only); kSuccess for a library that can be changed.
    virtual ErrorCode GetReadOnlyReason() const = 0;
    /// Host use (the library manager): read-only for a reason, or writable with kSuccess.
    virtual void SetReadOnlyReason(ErrorCode reason) = 0;
};
