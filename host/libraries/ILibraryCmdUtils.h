#pragma once
#include "IDFile.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "PMString.h"
#include "UIDList.h"

class ILibrary;

/// The library command utilities of the library manager: making libraries and changing and placing
/// their items. Changes of a library are saved to its file at once; a change whose save fails is rolled
/// back (the library in memory and its file stay as they were) and returns the error. Page items go into
/// and out of libraries as PageItemUtils::CopyPageItems copies them: with their stories and tables, the
/// styles they use matched by name in the receiving library or document (a missing one is made there,
/// with the styles it is based on), and their languages. The commands that save at once (adding,
/// removing, transferring) are never part of an undo step: while a command or command sequence is open
/// they change nothing and return kLibraryInCommandError.
class ILibraryCmdUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ILIBRARYCMDUTILS);

    /// Makes and opens a new library file (ILibraryManager::CreateLibrary).
    virtual ErrorCode CreateLibrary(const IDFile& file, ILibrary** library = nullptr) = 0;
    /// Adds a new item holding copies of page items (of one database) under a name; its ID goes to newID.
    virtual ErrorCode AddPageItems(const UIDList& items, ILibrary* library, const PMString& name,
                                   LibraryAssetID* newID = nullptr) = 0;
    /// Removes items; kLibraryAssetNotFoundError (nothing removed) when one is missing.
    virtual ErrorCode RemoveItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library) = 0;
    /// Copies items (page items, name, metadata and every other persistent datum) into another library;
    /// the new IDs are appended to newIDs when given.
    virtual ErrorCode TransferItems(const K2Vector<LibraryAssetID>& ids, ILibrary* source, ILibrary* target,
                                    K2Vector<LibraryAssetID>* newIDs = nullptr) = 0;
    /// Places copies of the items' page items under a parent of a document (the document root, or a
    /// group) with the place command: one undo step of that document. The copies go to placed.
    virtual ErrorCode PlaceItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library, const UIDRef& parent,
                                 UIDList& placed) = 0;
};
