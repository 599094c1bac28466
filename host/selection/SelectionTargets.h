#pragma once
#include "TableTypes.h"
#include "TextRange.h"
#include "UIDRef.h"

/// Where a range of a story lies among the story's table cells.
namespace SelectionTargets {

/// True when the range lies wholly in the text of one table cell (a caret before the cell's end marker
/// counts); then table and anchor name the cell.
PUBLIC_DECL bool16 FindCellOfRange(const UIDRef& story, const RangeData& range, UIDRef& table, GridAddress& anchor);

/// Registers the targets of the concrete selection bosses (host start).
void RegisterTargets();

} // namespace SelectionTargets
