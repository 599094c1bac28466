#pragma once
#include "PMTypes.h"

#include <string>

namespace testkit {

/// The next UID in the header of a saved database's bytes (a document's or a library's file).
uint32 SavedNextUID(const std::string& bytes);

/// A saved database's bytes with the next UID of its header blanked: a database hands each UID out once, so
/// undoing every step since a save gives back that save's bytes but for the next UID, which only grows.
std::string WithoutNextUID(std::string bytes);

} // namespace testkit
