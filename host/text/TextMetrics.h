#pragma once
#include "PMMatrix.h"

class ITextModel;

/// The host's one model of text metrics (text has no real layout here). It is read from the text at index 0
/// of a story, through the paragraph style in effect there (its full attributes, IStyleAttributeList), and
/// holds for every line of the story, its tables' cells included:
/// - line height: the style's leading (kLeadingAttrBoss); when that is automatic (-1), the point size times
///   the style's auto-leading factor (kAutoLeadingAttrBoss);
/// - point size: the first character's own size (kPointSizeAttrBoss) when it has one, else the style's;
/// - space before (kSpaceBeforeAttrBoss) and after (kSpaceAfterAttrBoss) of the style: fixed extras of a
///   frame's text, before its first line and after its last;
/// - character width: kCharWidthFactor times the point size, the same for every character.
/// An attribute that the style does not hold has its default (12 pt, auto-leading 1.2, no extras), so
/// plain text has lines 14.4 high and characters 6 wide.
namespace TextMetrics {

/// A character's width as a fraction of the point size.
constexpr PMReal kCharWidthFactor = 0.5;

struct LineMetrics
{
    PMReal lineHeight = 0;
    PMReal spaceBefore = 0;
    PMReal spaceAfter = 0;
    PMReal pointSize = 0;
    /// The width of one character.
    PMReal CharAdvance() const { return pointSize * kCharWidthFactor; }
};

/// The metrics of a story; the defaults when the story is null or has no style.
PUBLIC_DECL LineMetrics GetLineMetrics(const ITextModel* story);

} // namespace TextMetrics
