#pragma once
#include "ISpread.h"
#include "ISpreadList.h"

class IDocument;

/// Adding spreads and finding where page items lie.
namespace SpreadUtils {

/// Room between one spread's pages and the next spread's (points).
constexpr PMReal kSpreadGap = 72;

/// Appends a spread of pages of a size below the document's last spread, the pages side by side from x = 0
/// (the new-spread command: one undo step). gNull on failure: no document, a page count below 1 or above
/// 100, or a size that is not positive.
PUBLIC_DECL UIDRef AddSpread(IDocument* document, int32 pageCount, PMReal pageWidth, PMReal pageHeight);

/// Where a page item lies: the spread and page index of the page that holds the centre of its bounds, or of
/// the page nearest to it (onPage false). False when the document has no page or the item no geometry.
PUBLIC_DECL bool16 FindPageOfItem(const UIDRef& item, UIDRef* spread, int32* pageIndex, bool16* onPage);

} // namespace SpreadUtils
