#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "TableTypes.h"
#include "TextRange.h"
#include "UIDList.h"

/// The selection of a context (on the abstract-selection boss, which also carries the abstract parts of the
/// selection suites). At most one concrete selection is current: table cells, text or page items. Selections of a
/// document end when the document closes.
class ISelectionManager : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISELECTIONMANAGER);

    /// Selects an area of a table; false, and nothing changes, when the table is missing or the area is
    /// empty or not within the table.
    virtual bool16 SelectTableCells(const UIDRef& table, const GridArea& area) = 0;
    /// Selects a range of a story (a caret when start equals end); false, and nothing changes, when the story
    /// is missing or the range is not within its text.
    virtual bool16 SelectText(const UIDRef& story, const RangeData& range) = 0;
    /// Selects page items of one database (in the given order; an item listed twice counts once); false, and
    /// nothing changes, when the list is empty or names something that is no page item.
    virtual bool16 SelectPageItems(const UIDList& items) = 0;
    /// Ends the current selection. The argument names who asks (may be null).
    virtual void DeselectAll(const IPMUnknown* changedBy) = 0;
    /// The class of the current concrete selection (kInvalidClass when nothing is selected).
    virtual ClassID GetSelectionClass() const = 0;
    /// The current concrete selection's boss asked for an interface (one reference), or null.
    virtual IPMUnknown* QueryConcreteSelection(PMIID iid) const = 0;
    /// A suite's abstract part on this manager's boss (one reference), or null.
    virtual IPMUnknown* QueryIntegratorSuite(PMIID suite) const = 0;
};
