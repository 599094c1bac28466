#pragma once
#include "ILibraryCmdUtils.h"
#include "ILibraryManager.h"

/// Reaching the library manager: the default provider of the library-manager service.
namespace LibraryUtils {

/// The library manager (one reference); null while the host is stopped.
PUBLIC_DECL ILibraryManager* QueryLibraryManager();
/// The library command utilities of the library manager (one reference), or null.
PUBLIC_DECL ILibraryCmdUtils* QueryLibraryCmdUtils();

} // namespace LibraryUtils
