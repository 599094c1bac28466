#pragma once
#include "IDs.h"

#include <vector>

/// Implementations of one object whose data is laid out by each other: one keys its data by positions or IDs
/// that the other hands out or moves. A database treats a change of one as a change of all of them: an open
/// step records them together and their change stamps move together, so that an undo or redo of a step that
/// changed either is refused once any of them changed since (see DataBase::StampsOf).
///
/// Every dependency of the host, and how undo keeps it:
///
/// | data                                          | laid out by                         | kept by                     |
/// |-----------------------------------------------|-------------------------------------|-----------------------------|
/// | a table's row and column overrides (by index) | the table's rows (its model part)   | bound parts of the table    |
/// | a table's cell overrides, cell styles (by ID) | the grid IDs of the table's model   | bound parts of the table    |
/// | a table's cell texts (story threads by ID)    | the grid IDs of the table's model   | both objects recorded: a    |
/// |                                               |                                     | grid change rewrites the    |
/// |                                               |                                     | story's threads             |
/// | a story's attribute runs (by text offset)     | the story's text                    | one part (the story's)      |
/// | a page item's child list                      | its children's parent (hierarchy)   | both objects recorded: each |
/// |                                               |                                     | move changes both           |
/// | a library's item list (item IDs)              | its items' objects (ID, metadata)   | both objects recorded: an   |
/// |                                               |                                     | item comes and goes whole   |
///
/// ID counters that data is keyed by never go back on undo or redo: the database's next UID and a table's
/// next grid ID. A library's item IDs come from its item list, which no step records (library commands
/// refuse to run inside one).
namespace PartLayouts {

/// Binds two implementations (and those bound to either): a change of one is a change of all. Binding
/// again what is bound changes nothing.
PUBLIC_DECL void Bind(ImplementationID a, ImplementationID b);
/// The implementations bound to one, itself among them; null when none is.
PUBLIC_DECL const std::vector<ImplementationID>* BoundWith(ImplementationID impl);

} // namespace PartLayouts
