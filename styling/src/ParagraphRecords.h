#pragma once
#include "IQvStylingCoreUtils.h"

/// Collecting the paragraph records of a story range.
namespace ParagraphRecords {

/// Replaces out with the records of the paragraphs of [start, end) (end exclusive): each paragraph's
/// style, overrides, start (the later of the paragraph's start and the range's start) and length as the
/// paragraph strand reports it, with its character runs. Never throws: a story without a paragraph strand
/// yields no records, and a failure part way keeps the records collected so far.
void Collect(ITextModel* model, int32 start, int32 end, ParaInfoList& out);

} // namespace ParagraphRecords
