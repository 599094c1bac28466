#pragma once
#include "IScriptProvider.h"

/// The host's script manager: it hands a method call or property access on a script object to the
/// script providers of the loaded plug-ins (the boss classes they name for kScriptProviderService), in
/// the order they were loaded, until one handles it.
namespace Scripting {

/// A new script object of the given type (one reference).
PUBLIC_DECL IScript* CreateScriptObject(ScriptID type);
/// Runs a method; kScriptNotHandledError when no provider handles it, kScriptObjectGoneError (no provider
/// asked) when the object is gone.
PUBLIC_DECL ErrorCode CallMethod(IScript* object, ScriptID method, IScriptRequestData* data);
/// Reads or writes a property; kScriptNotHandledError when no provider handles it, kScriptObjectGoneError
/// (no provider asked) when the object is gone.
PUBLIC_DECL ErrorCode AccessProperty(IScript* object, ScriptID property, IScriptRequestData* data);

} // namespace Scripting
