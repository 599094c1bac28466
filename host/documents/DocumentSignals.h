#pragma once
#include "ISignalMgr.h"
#include "UIDRef.h"

/// Sending the document signals (the document utilities send them when a document is made, opened or
/// about to close).
namespace DocumentSignals {

/// Hands a document signal to every responder of its service, in the order their plug-ins were loaded.
/// Returns the number of responders that were asked.
PUBLIC_DECL int32 Send(ServiceID signal, const UIDRef& document);

} // namespace DocumentSignals
