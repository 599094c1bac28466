#pragma once
#include "PageItemIDs.h"
#include "PMMatrix.h"
#include "UIDRef.h"

class ITextModel;

/// The text frame of a multi-column item: the story it shows, how its width splits into columns, and its
/// text-frame settings (first baseline, vertical justification, auto-sizing, column resizing).
///
/// Text has no real layout here; where a line height is needed, the host and the plug-ins use one fixed
/// model of text metrics (TextMetrics::GetLineMetrics, which the host's text hit testing uses too): a
/// story's lines are all as high as the leading of the paragraph style at its start (attribute 0x1B1B), or,
/// when that leading is automatic (-1), the point size (0x1B03; the first character's own size wins over
/// the style's) times the style's auto-leading factor (0x1B1A). Space before (0x1B26) and after (0x1B27)
/// of that style are fixed extras of a frame's text; a frame's line count is its height less the extras,
/// divided by the line height.
class IMultiColumnTextFrame : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IMULTICOLUMNTEXTFRAME);

    /// Most columns a frame can have.
    enum : int32 { kMaxColumns = 40 };

    /// The text-frame settings, by index. Integers and flags are held as reals.
    enum Setting : int32 {
        kFirstLineOffsetKind = 0, ///< 0 ascent, 1 cap height, 2 leading, 3 x height, 4 fixed
        kMinFirstLineOffset,      ///< not negative
        kVerticalJustification,   ///< 0 top, 1 centre, 2 bottom, 3 justify
        kMaxVJInterParaSpace,     ///< not negative
        kAutoSizeDimension,       ///< 0 off, 1 height, 2 width, 3 height and width, 4 proportionally
        kAutoSizeReferencePoint,  ///< 0 to 8: the nine points of the frame, row by row
        kAutoSizeUseMinHeight,    ///< flag
        kAutoSizeMinHeight,       ///< not negative
        kAutoSizeUseMinWidth,     ///< flag
        kAutoSizeMinWidth,        ///< not negative
        kAutoSizeNoLineBreaks,    ///< flag
        kFixedColumnWidth,        ///< flag (int16): columns keep their width when the frame is resized
        kFlexibleColumnWidth,     ///< flag (int16): columns are added or dropped as the frame is resized
        kMaxColumnWidth,          ///< not negative: the widest column a flexible frame makes
        kSettingCount
    };
    /// True when a value is valid for a setting: finite, whole for integers and flags, within its range.
    static bool IsValidSetting(Setting s, PMReal value)
    {
        // Largest value of each setting; every setting starts at 0 and none is negative.
        static const PMReal kMax[kSettingCount] = {4, 1e6, 3, 1e6, 4, 8, 1, 1e6, 1, 1e6, 1, 1, 1, 1e6};
        if (s < 0 || s >= kSettingCount || !(value >= 0 && value <= kMax[s]))
            return false;
        const bool whole = !(s == kMinFirstLineOffset || s == kMaxVJInterParaSpace || s == kAutoSizeMinHeight ||
                             s == kAutoSizeMinWidth || s == kMaxColumnWidth);
        return !whole || value == static_cast<PMReal>(static_cast<int32>(value));
    }
    virtual PMReal GetSetting(Setting s) const = 0;
    /// Host use (commands): changes a setting (PreDirty); false, with nothing changed, for an invalid value.
    virtual bool16 SetSetting(Setting s, PMReal value) = 0;

    int32 GetFirstLineOffsetKind() const { return static_cast<int32>(GetSetting(kFirstLineOffsetKind)); }
    PMReal GetMinFirstLineOffset() const { return GetSetting(kMinFirstLineOffset); }
    int32 GetVerticalJustification() const { return static_cast<int32>(GetSetting(kVerticalJustification)); }
    PMReal GetMaxVJInterParaSpace() const { return GetSetting(kMaxVJInterParaSpace); }
    /// The seven auto-sizing values, in this order.
    int32 GetAutoSizeDimension() const { return static_cast<int32>(GetSetting(kAutoSizeDimension)); }
    int32 GetAutoSizeReferencePoint() const { return static_cast<int32>(GetSetting(kAutoSizeReferencePoint)); }
    bool16 GetAutoSizeUseMinHeight() const { return GetSetting(kAutoSizeUseMinHeight) != 0; }
    PMReal GetAutoSizeMinHeight() const { return GetSetting(kAutoSizeMinHeight); }
    bool16 GetAutoSizeUseMinWidth() const { return GetSetting(kAutoSizeUseMinWidth) != 0; }
    PMReal GetAutoSizeMinWidth() const { return GetSetting(kAutoSizeMinWidth); }
    bool16 GetAutoSizeNoLineBreaks() const { return GetSetting(kAutoSizeNoLineBreaks) != 0; }

    /// The column width that fits a number of columns with a gutter into the frame's width less the left
    /// and right of the insets (negative insets count as 0); 0 when nothing is left or columns < 1.
    virtual void GetFittingColumnWidth(PMReal* width, int32 columns, PMReal gutter, const PMRect& insets) const = 0;

    /// The story's UID in the frame's database (kInvalidUID when it shows none).
    virtual UID GetTextModelUID() const = 0;
    /// The story (one reference), or null.
    virtual ITextModel* QueryTextModel() const = 0;
    virtual int32 GetNumberOfColumns() const = 0;
    virtual PMReal GetGutter() const = 0;
    /// The width of one column: the width the column command stored, else the frame's width less its left
    /// and right text insets and the gutters, shared out (0 when nothing is left).
    virtual PMReal GetColumnWidth() const = 0;

    /// Host use (commands): these change the frame (PreDirty). Columns below 1 count as 1 and a negative
    /// gutter as 0.
    virtual void SetTextModelUID(UID story) = 0;
    virtual void SetColumns(int32 count, PMReal gutter) = 0;
    /// Host use (the column command): stores the width of one column, whatever the frame's width; a width
    /// that is not above 0 (or not finite) drops it, and the columns share the frame's width again.
    virtual void SetColumnWidth(PMReal width) = 0;
};
