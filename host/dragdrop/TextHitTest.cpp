/*
 * Maps a pasteboard point to a character index of a text frame's story, using a simple grid layout
 * with fixed line height and character advance from TextMetrics. GetIndexAtPoint first checks that
 * the point lies in the frame's bounds. It then asks FindTableFrameAt whether the point is over a
 * table of the same story. If it is, it finds the hit cell, sums column widths and row heights to
 * get the cell's origin and lays out that cell's text. Otherwise it lays out the story's primary
 * thread from the frame's top left. HitLines does the line-by-line walk both cases share.
 */
#include "TextHitTest.h"
#include "IDataBase.h"
#include "IGeometry.h"
#include "IMultiColumnTextFrame.h"
#include "ITableCommands.h"
#include "ITableFrame.h"
#include "ITableModel.h"
#include "ITableTextContainer.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "ISession.h"
#include "PersistUtils.h"
#include "InterfacePtr.h"
#include "TableUtils.h"
#include "WideString.h"

#include <cmath>
#include <memory>

namespace TextHitTest {

namespace {

/// The character of the text [start, end) laid out in lines of a width from the top left (0, 0) that holds
/// a point (relative to that corner).
bool16 HitLines(const ITextModel* model, int32 start, int32 end, PMReal width, const PMPoint& at,
                const TextMetrics::LineMetrics& metrics, int32* index)
{
    // A zero or negative line height or advance, or a point left of, above or right of the area,
    // gives no hit.
    const PMReal advance = metrics.CharAdvance();
    if (!(metrics.lineHeight > 0) || !(advance > 0) || at.x < 0 || at.y < 0 || at.x >= width)
        return kFalse;
    // At least one character per line, even when the width is narrower than one advance; e.g.
    // width 100, advance 7 gives 14 characters per line.
    const int32 perLine = std::max<int32>(1, static_cast<int32>(std::floor(width / advance)));
    const PMReal lineAt = std::floor(at.y / metrics.lineHeight);
    // Each line holds at least one character, so the range has at most end - start lines; a larger
    // line number is rejected before the walk.
    if (!(lineAt < static_cast<PMReal>(end - start + 1)))
        return kFalse; // below any line the text can have
    const int32 line = static_cast<int32>(lineAt);
    const int32 column = static_cast<int32>(std::floor(at.x / advance));
    int32 lineStart = start, current = 0;
    while (lineStart < end) {
        int32 paraStart = 0, paraEnd = 0;
        // A position the model cannot place in a paragraph ends the walk with no hit.
        if (!model->GetParagraph(lineStart, &paraStart, &paraEnd))
            return kFalse;
        // A line ends at the paragraph end, the range end or after perLine characters, whichever
        // comes first, but takes at least one character so the walk always advances; e.g.
        // lineStart 20, paraEnd 25, perLine 14 gives lineEnd 25, and the next paragraph starts a
        // new line.
        const int32 lineEnd = std::max(lineStart + 1, std::min({paraEnd, end, lineStart + perLine}));
        if (current == line) {
            // A column past the last character of a short line is no hit; e.g. lineStart 20,
            // lineEnd 25, column 6 reaches 26, which is at or past 25.
            if (lineStart + column >= lineEnd)
                return kFalse;
            if (index)
                *index = lineStart + column;
            return kTrue;
        }
        lineStart = lineEnd;
        ++current;
    }
    return kFalse;
}

/// The multi-column item of a text frame (the frame or the item itself); gNull when there is none.
UIDRef TextFrameOf(const UIDRef& item)
{
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    InterfacePtr<IGeometry> geometry(item, PMIID(IID_IGEOMETRY));
    // Only an item the utilities recognise as a text frame yields a result; its multi-column item
    // is looked up in the same database.
    if (!frames || !geometry || !frames->IsTextFrame(geometry, 0))
        return UIDRef::gNull;
    return UIDRef(item.GetDataBase(), frames->GetTextFrameUID(geometry, 0));
}

} // namespace

UIDRef FindTableFrameAt(const UIDRef& textFrame, const PMPoint& point, PMPoint* inner)
{
    InterfacePtr<IMultiColumnTextFrame> columns(textFrame, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<IGeometry> geometry(textFrame, PMIID(IID_IGEOMETRY));
    InterfacePtr<ITextModel> model(columns ? columns->QueryTextModel() : nullptr);
    if (!model || !geometry)
        return UIDRef::gNull;
    // Inverting inner-to-root turns the pasteboard point into the frame's inner coordinates; a
    // singular matrix gives no hit.
    PMMatrix toFrame = geometry->GetInnerToRootMatrix();
    if (!toFrame.Invert())
        return UIDRef::gNull;
    const PMPoint inFrame = toFrame.Transform(point);
    // Table frames are gathered for the whole story, but a story can run through several frames,
    // so only tables laid out in this text frame are considered.
    const UIDList tables = TableUtils::GetTableFramesInRange(::GetUIDRef(model), 0, model->TotalLength());
    for (int32 i = 0; i < tables.Length(); ++i) {
        InterfacePtr<ITableFrame> table(tables.GetRef(i), PMIID(IID_ITABLEFRAME));
        if (!table || table->GetTextFrameRef() != textFrame)
            continue;
        // The inverted inner-to-parent matrix carries the frame-space point into the table's own
        // space, tested against the half-open box [0, width) by [0, height); the first table that
        // holds it wins.
        PMMatrix toTable = table->GetInnerToParentMatrix();
        if (!toTable.Invert())
            continue;
        const PMPoint at = toTable.Transform(inFrame);
        if (at.x >= 0 && at.y >= 0 && at.x < table->GetWidth() && at.y < table->GetHeight()) {
            if (inner)
                *inner = at;
            return tables.GetRef(i);
        }
    }
    return UIDRef::gNull;
}

bool16 GetIndexAtPoint(const UIDRef& frame, const PMPoint& point, int32* index)
{
    const UIDRef textFrame = TextFrameOf(frame);
    InterfacePtr<IMultiColumnTextFrame> columns(textFrame, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> model(columns ? columns->QueryTextModel() : nullptr);
    InterfacePtr<IGeometry> geometry(frame, PMIID(IID_IGEOMETRY));
    if (!model || !geometry)
        return kFalse;
    const PMRect bounds = geometry->GetRootBoundingBox();
    // The bounds are half-open, so a point on the right or bottom edge is outside.
    if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom)
        return kFalse;
    const TextMetrics::LineMetrics metrics = TextMetrics::GetLineMetrics(model);

    PMPoint inTable;
    const UIDRef tableFrame = FindTableFrameAt(textFrame, point, &inTable);
    // A null database means no table lies under the point.
    if (tableFrame.GetDataBase()) {
        // The text of the cell under the point, from the cell's top left.
        InterfacePtr<ITableFrame> table(tableFrame, PMIID(IID_ITABLEFRAME));
        std::unique_ptr<TableHitObject> hit(table->HitTest(inTable, 0, 0));
        UIDRef tableRef;
        table->GetModelRef(tableRef);
        InterfacePtr<ITableModel> tableModel(tableRef, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ITableCommands> rows(tableRef, PMIID(IID_ITABLECOMMANDS));
        if (!hit || !hit->IsValid() || !tableModel || !rows)
            return kFalse;
        const GridArea cell = tableModel->GetCellArea(hit->GetGridAddress());
        PMReal left = 0, top = 0, width = 0;
        // Columns before leftCol add to left and columns leftCol through rightCol - 1 add to
        // width, so a merged cell gets its full width; e.g. leftCol 1, rightCol 3, widths 40, 30,
        // 20 give left 40 and width 50.
        for (int32 c = 0; c < cell.rightCol; ++c)
            (c < cell.leftCol ? left : width) += TableUtils::GetColumnWidth(tableRef, c);
        // Heights of the rows above the cell give its top.
        for (int32 r = 0; r < cell.topRow; ++r)
            top += rows->GetRowHeight(r);
        int32 start = 0, end = 0;
        if (!TableUtils::GetCellTextRange(tableRef, hit->GetGridAddress(), &start, &end))
            return kFalse;
        // The cell's text, without the mark that ends it.
        return HitLines(model, start, end - 1, width, PMPoint(inTable.x - left, inTable.y - top), metrics, index);
    }

    const int32 start = model->GetPrimaryStoryThreadStart();
    const int32 end = start + model->GetPrimaryStoryThreadSpan();
    // The story's lines begin below the space before, so that space is subtracted from the point's
    // y.
    return HitLines(model, start, end, bounds.Width(),
                    PMPoint(point.x - bounds.left, point.y - bounds.top - metrics.spaceBefore), metrics, index);
}

} // namespace TextHitTest
