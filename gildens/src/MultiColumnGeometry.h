#pragma once
#include "K2Vector.h"
#include "UIDList.h"

class IQvStylingUtils;
class ITextModel;

/// The two steps of the multi-column pass that change the shape of the target's frame P (the parent of
/// the target text frame T) after the source's frame SP (the parent of the source text frame S).
/// Failures are thrown as CQvException.
namespace MultiColumnGeometry {

/// Width, height, columns, gutter and column resizing (the frame-width codes and kMatchHeight): resizes P and
/// processes the column command on it. The error becomes the result of the column command; a resize that
/// fails throws and leaves the error as it was. The global error code is given back its value after each
/// of them.
void PassColumnsAndSize(const UIDRef& source, const UIDRef& target, const UIDRef& parent,
                        const K2Vector<int32>& codes, IQvStylingUtils* utils, ErrorCode& error);

/// The line-count height (kMatchNumberOfLines): P takes the height that holds as many lines of the target's story
/// as SP holds of the source's. S0's database holds the source story, the item list's the target's.
void PassLineCountHeight(const UIDRef& source, IDataBase* sourceStoryDB, const UIDRef& target,
                         const UIDRef& parent, IDataBase* targetDB);

/// The line height L and the fixed extras A and B of a story's text, all from index 0, in the host's fixed
/// text metrics; each keeps its value when the story gives none.
void GetLineMetrics(ITextModel* story, PMReal& lineHeight, PMReal& before, PMReal& after);

} // namespace MultiColumnGeometry
