/*
 * Resizes the frame P of a multi-column item after another item's frame SP, and sets P's columns,
 * as the pass's attribute codes ask. Each public step reaches both frames' geometry through their
 * hierarchies and throws CQvException on any missing interface. Around each command it processes,
 * it saves the global error code and restores it afterwards, so a resize or column command never
 * changes that code. PassColumnsAndSize resizes P first and then builds and processes one column
 * command. PassLineCountHeight scales P's height using the line metrics GetLineMetrics reads from
 * both stories.
 */
#include "MultiColumnGeometry.h"

#include "AttributeBossList.h"
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "CQvException.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "IAttrValue.h"
#include "IAttributeStrand.h"
#include "IChangeColumnsCmdData.h"
#include "IDocument.h"
#include "IGeometry.h"
#include "IGeometryUtils.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "IStyleAttributeList.h"
#include "ITextColumnSizer.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TextInset.h"
#include "TextIDs.h"

#include <cmath>
#include <memory>

namespace MultiColumnGeometry {

namespace {

// Values within 1e-8 count as equal, and only a value below -1e-8 counts as negative.
constexpr PMReal kTolerance = 1e-8;

/// The bounds of a frame, from its geometry.
PMRect Bounds(IGeometryUtils* geometry, IGeometry* frame)
{
    PMRect r;
    geometry->GetBounds(::GetUIDRef(frame), &r);
    return r;
}

/// Resizes P to the bounds (a command); the global error code keeps its value.
ErrorCode ResizeFrame(IGeometryUtils* geometry, const UIDRef& parent, const PMRect& bounds)
{
    // Saving and restoring the global error code means a failed resize reports its failure only
    // through the returned result.
    const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
    const ErrorCode result = geometry->ResizeItems(UIDList(parent), bounds, IGeometryUtils::kAsCommand);
    ErrorUtils::PMSetGlobalErrorCode(before);
    return result;
}

/// Resizes P to the bounds; a failure throws (the error stays the result of the last command the pass
/// processed).
void Resize(IGeometryUtils* geometry, const UIDRef& parent, const PMRect& bounds)
{
    if (ResizeFrame(geometry, parent, bounds) != kSuccess)
        throw CQvException("Could not resize target text frame");
}

/// The value of an attribute of a list as a real, when the list holds it.
bool ValueOf(const AttributeBossList& list, uint32 cls, PMReal& value)
{
    // The InterfacePtr releases the queried reference. When the list lacks the attribute, value
    // keeps what the caller put in it, so a caller's default survives.
    InterfacePtr<IAttrValue> attr(static_cast<IAttrValue*>(list.QueryByClassID(ClassID(cls), PMIID(IID_IATTRVALUE))));
    if (!attr)
        return false;
    value = attr->GetRealValue();
    return true;
}

/// The story of the text frame of an item (found from its hierarchy), instantiated in a database.
ITextModel* QueryStory(IHierarchy* node, IDataBase* db, const char* noFrame, const char* noStory)
{
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    // Only the text frame at index 0 is asked for. Missing utilities or an invalid UID end in the
    // noFrame exception rather than a null return.
    const UID uid = frames ? frames->GetTextFrameUID(node, 0) : kInvalidUID;
    InterfacePtr<IMultiColumnTextFrame> frame(db && uid.IsValid() ? static_cast<IMultiColumnTextFrame*>(
                                                                        db->Instantiate(uid, PMIID(IID_IMULTICOLUMNTEXTFRAME)))
                                                                  : nullptr);
    if (!frame)
        throw CQvException(noFrame);
    // The returned story is a queried reference; both callers wrap it in an InterfacePtr.
    ITextModel* story = frame->QueryTextModel();
    if (!story)
        throw CQvException(noStory);
    return story;
}

/// The geometry of SP, the parent of the source text frame; each missing step throws.
IGeometry* QuerySourceParentGeometry(const UIDRef& source)
{
    InterfacePtr<IHierarchy> sourceNode(source, PMIID(IID_IHIERARCHY));
    if (!sourceNode)
        throw CQvException("Could not get article hierarchy of source item.");
    InterfacePtr<IHierarchy> sourceParent(sourceNode->QueryParent());
    if (!sourceParent)
        throw CQvException("Could not get parent hierarchy of source item.");
    // The caller takes over this queried reference (both callers wrap it in an InterfacePtr).
    auto* geometry = static_cast<IGeometry*>(sourceParent->QueryInterface(PMIID(IID_IGEOMETRY)));
    if (!geometry)
        throw CQvException("Could not get IGeometry of source item.");
    return geometry;
}

/// The geometry of P, and the geometry utilities that read and resize it; each missing one throws.
IGeometryUtils* QueryTargetGeometry(const UIDRef& parent, InterfacePtr<IGeometry>& targetGeometry)
{
    // targetGeometry is filled as an out parameter; the returned utilities are a query that the
    // caller wraps and releases.
    targetGeometry = InterfacePtr<IGeometry>(parent, PMIID(IID_IGEOMETRY));
    if (!targetGeometry)
        throw CQvException("Could not get IGeometry of target item.");
    IGeometryUtils* geometry = UtilsBoss::QueryUtils<IGeometryUtils>();
    if (!geometry)
        throw CQvException("Could not get the geometry utilities.");
    return geometry;
}

/// P's width follows the columns of the command data, within P's insets (negative ones count as 0).
void FitFrameToColumns(IGeometryUtils* geometry, const UIDRef& parent, const IChangeColumnsCmdData* data,
                       PMRect& bounds)
{
    const int32 n = data->GetNumberOfColumns();
    const PMReal g = data->GetGutter(), w = data->GetColumnWidth();
    InterfacePtr<TextInset> insets(parent, PMIID(IID_ITEXTINSET));
    PMReal left = insets ? insets->GetRectInset().left : 0, right = insets ? insets->GetRectInset().right : 0;
    if (left < -kTolerance)
        left = 0;
    if (right < -kTolerance)
        right = 0;
    // Worked example: 3 columns of width 100 with gutter 12, and insets 6 and 6, give right = left
    // + 6 + 6 + 2 × 112 + 100 = left + 336.
    bounds.right = bounds.left + left + right + (n - 1) * (w + g) + w;
    Resize(geometry, parent, bounds);
}

/// The column width of the command data follows the width of the target text frame T, when T has insets.
void FitColumnsToFrame(const UIDRef& target, IMultiColumnTextFrame* targetFrame, IChangeColumnsCmdData* data)
{
    InterfacePtr<TextInset> insets(target, PMIID(IID_ITEXTINSET));
    if (!insets)
        return;
    PMReal fitted = data->GetColumnWidth();
    // GetFittingColumnWidth starts from the command's current width and overwrites it with the
    // width that fits the columns, gutter and insets into T.
    targetFrame->GetFittingColumnWidth(&fitted, data->GetNumberOfColumns(), data->GetGutter(), insets->GetRectInset());
    data->SetColumnWidth(fitted);
}

} // namespace

void PassColumnsAndSize(const UIDRef& source, const UIDRef& target, const UIDRef& parent,
                        const K2Vector<int32>& codes, IQvStylingUtils* utils, ErrorCode& error)
{
    auto has = [&](int32 code) { return utils->ContainsAttributeCode(codes, code) != kFalse; };
    const bool width = has(AttributeCodes::kMatchWidthOfColumns), gutter = has(AttributeCodes::kMatchWidthOfGutter),
               columns = has(AttributeCodes::kMatchNumberOfColumns), frameWidth = has(AttributeCodes::kMatchWidth);
    const bool frameHeight = has(AttributeCodes::kMatchHeight), resize = has(AttributeCodes::kMatchResizeBehavior);

    InterfacePtr<IMultiColumnTextFrame> sourceFrame(source, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    if (!sourceFrame)
        throw CQvException("Could not get MultiColumnTextFrame of source item.");
    InterfacePtr<ITextColumnSizer> sourceSizer(sourceFrame, PMIID(IID_ITEXTCOLUMNSIZER));
    if (!sourceSizer)
        throw CQvException("Could not get TextColumnSizer of source item.");
    InterfacePtr<IGeometry> sourceGeometry(QuerySourceParentGeometry(source));
    InterfacePtr<IMultiColumnTextFrame> targetFrame(target, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    if (!targetFrame)
        throw CQvException("Could not get MultiColumnTextFrame of target item.");
    InterfacePtr<ITextColumnSizer> targetSizer(targetFrame, PMIID(IID_ITEXTCOLUMNSIZER));
    if (!targetSizer)
        throw CQvException("Could not get TextColumnSizer of target item.");
    InterfacePtr<IGeometry> targetGeometry;
    InterfacePtr<IGeometryUtils> geometry(QueryTargetGeometry(parent, targetGeometry));

    const PMRect srcB = Bounds(geometry, sourceGeometry);
    PMRect tgtB = Bounds(geometry, targetGeometry);
    // Only P's right and bottom edges move, so its top-left corner stays put. For example, SP 200
    // wide and P's left at 50 give a right edge of 250.
    if (frameWidth)
        tgtB.right = tgtB.left + srcB.Width();
    if (frameHeight)
        tgtB.bottom = tgtB.top + srcB.Height();
    if (frameWidth || frameHeight)
        Resize(geometry, parent, tgtB);
    // Height alone, or the resize-behavior code without any column or width code, creates no
    // column command.
    if (!width && !gutter && !columns && !frameWidth)
        return;

    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kChangeNumberOfColumnsCmdBoss)));
    if (!cmd)
        throw CQvException("Could not create ChangeNumberOfColumnsCmd.");
    InterfacePtr<IChangeColumnsCmdData> data(cmd, PMIID(IID_ICHANGECOLUMNSCMDDATA));
    if (!data)
        throw CQvException("Could not reach ChangeNumberOfColumnsCmd command data.");
    // Each value comes from the source when its code is set and otherwise from the target's
    // current value, so unmatched settings stay as they were.
    data->SetNumberOfColumns(columns ? sourceSizer->GetNumberOfColumns() : targetSizer->GetNumberOfColumns());
    data->SetColumnWidth(width ? sourceSizer->GetColumnWidth() : targetSizer->GetColumnWidth());
    data->SetGutter(gutter ? sourceSizer->GetGutter() : targetSizer->GetGutter());

    // tgtB already holds any height set above, so this resize keeps that height while widening P
    // to hold the copied column width.
    if (width && !frameWidth)
        FitFrameToColumns(geometry, parent, data, tgtB);
    // When the column width is not copied but the gutter, count or frame width is, the width is
    // refitted to T.
    if (!width && (gutter || frameWidth || columns))
        FitColumnsToFrame(target, targetFrame, data);
    if (resize) {
        data->SetFixedColumnWidth(sourceSizer->GetFixedColumnWidth());
        data->SetFlexibleColumnWidth(sourceSizer->GetFlexibleColumnWidth());
    }
    // The maximum column width is always taken from the source, whatever codes are set.
    const PMReal maxWidth = sourceSizer->GetMaxColumnWidth();
    data->SetMaxColumnWidth(maxWidth);
    cmd->SetItemList(UIDList(parent));
    const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
    // error receives only the column command's result; the global code is put back right after.
    error = CmdUtils::ProcessCommand(cmd);
    ErrorUtils::PMSetGlobalErrorCode(before);
}

void GetLineMetrics(ITextModel* story, PMReal& lineHeight, PMReal& before, PMReal& after)
{
    // Without a database, all three outputs keep their incoming values.
    IDataBase* db = ::GetDataBase(story);
    if (!db)
        return;
    InterfacePtr<IStyleAttributeList> styles(db, db->GetRootUID(), PMIID(IID_ISTYLEATTRIBUTELIST));
    InterfacePtr<IAttributeStrand> paragraphs(
        static_cast<IAttributeStrand*>(story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    if (!styles || !paragraphs)
        return;
    // The paragraph style at text index 0 decides the metrics, and the unique_ptr deletes the
    // created attribute list on return.
    std::unique_ptr<AttributeBossList> style(styles->CreateStyleAttributes(paragraphs->GetStyleUID(0)));
    if (!style)
        return;
    // The -1 start value means that a missing leading attribute is handled like automatic leading.
    PMReal leading = -1;
    ValueOf(*style, kLeadingAttrBoss, leading);
    if (std::fabs(leading + 1) < kTolerance) {
        // Automatic leading: the point size, the first character's own one first, times the factor.
        PMReal size = 0, factor = 0;
        ValueOf(*style, kPointSizeAttrBoss, size);
        InterfacePtr<IAttributeStrand> characters(static_cast<IAttributeStrand*>(
            story->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        if (characters) {
            // The first character run's own point size, when it has one, overrides the style's.
            // For example, size 12 and factor 1.2 give a leading of 14.4.
            const AttributeBossList run = characters->GetRunAttributes(0);
            if (!run.IsEmpty())
                ValueOf(run, kPointSizeAttrBoss, size);
        }
        ValueOf(*style, kAutoLeadingAttrBoss, factor);
        leading = size * factor;
    }
    lineHeight = leading;
    // Space before and space after keep the caller's values when the style lacks them.
    ValueOf(*style, kSpaceBeforeAttrBoss, before);
    ValueOf(*style, kSpaceAfterAttrBoss, after);
}

void PassLineCountHeight(const UIDRef& source, IDataBase* sourceStoryDB, const UIDRef& target,
                         const UIDRef& parent, IDataBase* targetDB)
{
    // Missing geometry throws before either story is looked at.
    InterfacePtr<IGeometry> sourceGeometry(QuerySourceParentGeometry(source));
    InterfacePtr<IGeometry> targetGeometry;
    InterfacePtr<IGeometryUtils> geometry(QueryTargetGeometry(parent, targetGeometry));
    const PMRect srcB = Bounds(geometry, sourceGeometry);
    PMRect tgtB = Bounds(geometry, targetGeometry);

    InterfacePtr<IHierarchy> sourceNode(source, PMIID(IID_IHIERARCHY));
    InterfacePtr<IHierarchy> targetNode(target, PMIID(IID_IHIERARCHY));
    if (!targetNode)
        throw CQvException("Could not get article hierarchy of target item.");
    InterfacePtr<ITextModel> targetStory(
        QueryStory(targetNode, targetDB, "Could not get targettextFrame.", "Could not get targetTextModel."));
    InterfacePtr<ITextModel> sourceStory(
        QueryStory(sourceNode, sourceStoryDB, "Could not get sourceTextFrame.", "Could not get sourceTextModel."));

    // All metrics start at 0, so a story that gives none adds no spacing.
    PMReal ls = 0, as = 0, bs = 0, lt = 0, at = 0, bt = 0;
    GetLineMetrics(sourceStory, ls, as, bs);
    GetLineMetrics(targetStory, lt, at, bt);
    // Without a source line height there is no line count to keep: the frame stays as it is.
    if (!(ls > kTolerance) || !std::isfinite(ls) || !std::isfinite(lt))
        return;
    // Worked example: SP is 100 high with 4 before and 6 after, and the source line is 10, so it
    // holds 9 lines. With a target line of 12 and extras 2 and 3, h = 9 × 12 + 5 = 113.
    const PMReal h = (srcB.Height() - as - bs) / ls * lt + at + bt;
    // Nothing is resized for a non-finite or non-positive height, or for one already within
    // tolerance of P's height.
    if (!std::isfinite(h) || h <= kTolerance || std::fabs(h - tgtB.Height()) < kTolerance)
        return;
    tgtB.bottom = tgtB.top + h;
    // Unlike Resize, a failed resize here throws nothing and leaves P as it was.
    ResizeFrame(geometry, parent, tgtB); // its result is not used
}

} // namespace MultiColumnGeometry
