#pragma once
#include "PMMatrix.h"
#include "TextMetrics.h"
#include "UIDRef.h"

/// Hit testing of a point against the text of a text frame, laid out with the host's text metrics
/// (TextMetrics): the story's own text runs from the top left of the frame, below the space before, in
/// lines as wide as the frame; a paragraph starts a new line, and a line breaks when the next character
/// would pass the frame's right edge. A table of the story lies where its frame's matrix puts it in the
/// text frame; each cell's text runs the same way from the cell's top left, in lines as wide as the cell.
namespace TextHitTest {

/// The index of the character whose cell holds the point (pasteboard coordinates) in a text frame (the
/// frame or its multi-column item); false when the item is no text frame, or the point lies outside it,
/// after the end of its line, or over a table where no text of a cell lies.
PUBLIC_DECL bool16 GetIndexAtPoint(const UIDRef& frame, const PMPoint& point, int32* index);

/// The frame of a table of the story of a multi-column item, laid out in that item, whose table holds the
/// point (pasteboard coordinates); gNull when none does. The point in the table frame's own coordinates
/// goes to inner.
PUBLIC_DECL UIDRef FindTableFrameAt(const UIDRef& textFrame, const PMPoint& point, PMPoint* inner = nullptr);

} // namespace TextHitTest
