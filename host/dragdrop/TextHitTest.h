#pragma once
#include "PMMatrix.h"
#include "UIDRef.h"

/// The fixed text metrics of the headless host, for hit testing: every character is kCharAdvance wide and
/// every line kLineHeight high (the default point size times the auto-leading factor).
namespace TextMetrics {

constexpr PMReal kPointSize = 12;
constexpr PMReal kAutoLeadingFactor = 1.2;
constexpr PMReal kLineHeight = kPointSize * kAutoLeadingFactor;
constexpr PMReal kCharAdvance = kPointSize / 2;

} // namespace TextMetrics

/// Hit testing of a point against the text of a text frame, laid out with TextMetrics: the frame's story
/// (its primary thread) runs from the top left of the frame in lines as wide as the frame; a paragraph
/// starts a new line, and a line breaks when the next character would pass the frame's right edge.
namespace TextHitTest {

/// The index of the character whose cell holds the point (pasteboard coordinates) in a text frame (the
/// frame or its multi-column item); false when the item is no text frame, or the point lies outside it or
/// after the end of its line.
PUBLIC_DECL bool16 GetIndexAtPoint(const UIDRef& frame, const PMPoint& point, int32* index);

} // namespace TextHitTest
