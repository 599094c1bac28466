#pragma once
#include "PMTypes.h"

#include <string>
#include <vector>

namespace testkit {

/// The next UID in the header of a saved database's bytes (a document's or a library's file).
uint32 SavedNextUID(const std::string& bytes);

/// A saved database's bytes with the next UID of its header blanked: a database hands each UID out once, so
/// undoing every step since a save gives back that save's bytes but for the next UID, which only grows.
std::string WithoutNextUID(std::string bytes);

/// A saved database's bytes with every ID counter blanked: the next UID of its header and the next grid ID
/// of each table. IDs are handed out once, so undoing every step since a save gives back that save's bytes
/// but for these counters, which only grow.
std::string WithoutIDCounters(std::string bytes);
std::vector<uint8> WithoutIDCounters(std::vector<uint8> bytes);
/// The bytes that PersistUtils::WriteBoss writes of one object with its next grid ID blanked, when it is a
/// table.
std::vector<uint8> WithoutNextGridID(std::vector<uint8> bossBytes);

} // namespace testkit
