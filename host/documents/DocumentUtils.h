#pragma once
#include "IDocument.h"
#include "IDataBase.h"

#include <vector>

/// Making, opening, saving and closing documents. An open document's database lives until it is closed
/// (or the host stops); its objects are reached by UIDRef meanwhile.
namespace DocumentUtils {

/// A new, open document with its workspace and an empty story list (one reference for the caller).
PUBLIC_DECL IDocument* NewDocument(const PMString& name = PMString());
/// Saves a document's database to a file; 0 on success.
PUBLIC_DECL ErrorCode SaveDocument(IDocument* doc, const IDFile& file);
/// Opens a saved document (one reference); null with an error code when the file is missing or malformed.
PUBLIC_DECL IDocument* OpenDocument(const IDFile& file, ErrorCode* error = nullptr);
/// Closes a document: its database and its undo history go. Interfaces still held stay valid objects
/// but no longer belong to any database.
PUBLIC_DECL void CloseDocument(IDocument* doc);
/// The databases of the open documents, in opening order.
PUBLIC_DECL std::vector<IDataBase*> GetOpenDocuments();
/// The open document most recently made, opened or brought to the front (borrowed), or null.
PUBLIC_DECL IDocument* GetFrontDocument();
/// Brings an open document to the front; kFailure when it is not open.
PUBLIC_DECL ErrorCode BringToFront(IDocument* doc);

} // namespace DocumentUtils

/// The session's persistent data: a database whose root is the session workspace (kWorkspaceBoss).
namespace SessionData {

/// The session database (made when the host starts; null while it is stopped).
PUBLIC_DECL IDataBase* GetSessionDataBase();
/// The session workspace.
PUBLIC_DECL UIDRef GetSessionWorkSpace();
/// An interface of the session workspace (one reference), or null.
PUBLIC_DECL IPMUnknown* QuerySessionWorkSpace(PMIID iid);
/// Saves the session data to a file; 0 on success.
PUBLIC_DECL ErrorCode Save(const IDFile& file);
/// Replaces the session data by a saved one; on failure the current data stays.
PUBLIC_DECL ErrorCode Load(const IDFile& file);

} // namespace SessionData
