#pragma once
#include "IDataBase.h"

#include <vector>

/// The objects that objects own: those their persistent data names with owned references.
namespace OwnedObjects {

/// The objects an object owns directly, each once, in the order its data names them (valid ones only).
PUBLIC_DECL std::vector<UID> Of(IDataBase* db, UID uid);
/// Deletes an object with everything it owns, and what that owns in turn; a deleted story leaves the
/// document's story list. Made directly: inside a command it is recorded for undo. False when the UID is
/// not valid.
PUBLIC_DECL bool16 Delete(IDataBase* db, UID uid);

} // namespace OwnedObjects
