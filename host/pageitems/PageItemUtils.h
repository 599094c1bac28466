#pragma once
#include "PMMatrix.h"
#include "UIDList.h"
#include "WideString.h"

class PMString;

/// Making and changing page items through the host's commands, and copying page-item trees.
namespace PageItemUtils {

/// The top of a document's page-item tree: its root (gNull without a document root).
PUBLIC_DECL UIDRef GetDocumentRoot(IDataBase* db);
/// A new empty graphic frame under a parent (the create command, one undo step); gNull on failure.
PUBLIC_DECL UIDRef CreateEmptyFrame(const UIDRef& parent, const PMRect& bounds);
/// A new text frame with a new story holding the text; gNull on failure (also without a document root).
PUBLIC_DECL UIDRef CreateTextFrame(const UIDRef& parent, const PMRect& bounds, const WideString& text,
                                   int32 columns = 1, PMReal gutter = 12);
/// A new graphic frame holding an image item; gNull on failure.
PUBLIC_DECL UIDRef CreateImageFrame(const UIDRef& parent, const PMRect& bounds, const PMString& linkName,
                                    int32 pixelWidth, int32 pixelHeight);
/// A new graphic frame holding a vector-graphic item (class 0x2501) that shows a placed file; gNull on failure.
PUBLIC_DECL UIDRef CreateVectorGraphicFrame(const UIDRef& parent, const PMRect& bounds, const PMString& linkName);
/// Groups items of one parent (the group command); the new group or gNull.
PUBLIC_DECL UIDRef GroupItems(const UIDList& items);
/// Deletes items with everything they hold (the delete command); the command's error code.
PUBLIC_DECL ErrorCode DeleteItems(const UIDList& items);
/// Appends a transformation to each item's own (the transform command).
PUBLIC_DECL ErrorCode TransformItems(const UIDList& items, const PMMatrix& m);
/// The union of the items' bounds in document coordinates; false when no item has geometry.
PUBLIC_DECL bool16 GetItemsBounds(const UIDList& items, PMRect* bounds);

/// Copies page items, with everything they hold (content items, stories with their tables, every
/// persistent interface), under a parent in any database; the copies are appended to the parent in list
/// order and to copies. What the items reference comes along (see ObjectCopier): styles by name (a
/// missing one is made in the target with the styles it is based on), languages by ID. Made directly: run
/// it inside a command to make it undoable. kFailure when an item is no page item or the parent has no
/// hierarchy, or a tree is damaged (it loops, or shares an item): nothing is copied then.
PUBLIC_DECL ErrorCode CopyPageItems(const UIDList& items, const UIDRef& parent, UIDList& copies);

/// Removes an item from the tree and deletes it with everything it holds and owns (its stories and their
/// tables too); a group left empty goes with it. Made directly (the delete command's body). False for an
/// item that is no page item.
PUBLIC_DECL bool16 DeleteTree(const UIDRef& item);

} // namespace PageItemUtils
