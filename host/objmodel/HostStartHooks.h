#pragma once
#include "PMTypes.h"

/// Registration routines of the host's areas above the object model (time, scripting, ...). Each area
/// adds its routine from a static initialiser; Host::Start runs them all, in the order they were added,
/// after it has made the session and the utilities boss, so that the areas can register their factories
/// and bind their interfaces to the host's bosses again after every restart.
namespace HostStartHooks {

typedef void (*Hook)();

/// Adds a routine; returns true so that it can initialise a static.
PUBLIC_DECL bool Add(Hook hook);
/// Runs every routine added so far.
PUBLIC_DECL void RunAll();

} // namespace HostStartHooks
