#pragma once
#include "K2Vector.h"
#include "TableTypes.h"
#include "WideString.h"

#include <unicode/locid.h>

/// What the formula language reads of a table: its body area, the text and locale of a body cell, and the
/// cells that cover an area.
class FormulaCells
{
public:
    virtual ~FormulaCells() = default;

    /// The table's model can be reached.
    virtual bool16 HasTable() const = 0;
    /// The rows between header and footer rows, over all columns (an empty area without a table).
    virtual GridArea GetBodyArea() const = 0;
    /// Appends the text of a body cell without its end marker and sets locale to the locale of its text
    /// (Locale("en", "US") when the text has no language); kCalcenzaNotANumberError when the cell lies
    /// outside the body or its text cannot be read.
    virtual ErrorCode GetCellText(const GridAddress& cell, WideString& text, icu::Locale& locale) const = 0;
    /// Appends the anchors of the cells that cover an area, each once, in the table's cell order.
    virtual void GetCellAnchors(const GridArea& area, K2Vector<GridAddress>& anchors) const = 0;
    /// Two positions lie in one cell (the same position, or two of one merged cell).
    virtual bool16 IsSameCell(const GridAddress& a, const GridAddress& b) const { return a == b ? kTrue : kFalse; }
    /// The anchor of the cell that covers a position (the position itself outside the table).
    virtual GridAddress AnchorOf(const GridAddress& at) const = 0;
};
