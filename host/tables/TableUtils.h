#pragma once
#include "TableTypes.h"
#include "UIDList.h"
#include "UIDRef.h"
#include "WideString.h"

/// Making tables and reading and writing cell texts directly.
namespace TableUtils {

/// A new table in a story's database whose cells are threads of that story, placed after the story's
/// other tables; every cell single and empty. gNull when the story is missing or a count is negative or
/// the table would have no row or no column.
PUBLIC_DECL UIDRef CreateTable(const UIDRef& story, int32 headerRows, int32 bodyRows, int32 footerRows,
                               int32 columns);
/// Replaces the text of the cell covering an address (end marker kept).
PUBLIC_DECL ErrorCode SetCellText(const UIDRef& table, const GridAddress& at, const WideString& text);
/// The text of the cell covering an address, without its end marker; false outside the table.
PUBLIC_DECL bool16 GetCellText(const UIDRef& table, const GridAddress& at, WideString& text);
/// The story index range of the cell covering an address: start and end, end one past the end marker.
PUBLIC_DECL bool16 GetCellTextRange(const UIDRef& table, const GridAddress& at, int32* start, int32* end);

/// The width of a column: its column-width override, else the table's, else the attribute's default; 0
/// outside the table.
PUBLIC_DECL PMReal GetColumnWidth(const UIDRef& table, int32 col);
/// The frames of the tables whose texts lie in a story's index range [start, end), in text order.
PUBLIC_DECL UIDList GetTableFramesInRange(const UIDRef& story, int32 start, int32 end);

} // namespace TableUtils
