/*
 * Text-frame settings on the multi-column item, together with the commands that change them. Each
 * command takes its items from fItemList and resolves each item to its text frame, either the item
 * itself or a multi-column child. It then applies values read from a data interface on its own
 * boss. On the first item that cannot take the value, it stops and sets kTextFrameSettingError as
 * the global error code. The persistent interfaces (baseline grid, footnote options, ignore wrap)
 * range-check their setters, mark themselves dirty only when a value changes, and reset damaged
 * values on read. The column sizer and the inset forward to other interfaces. AtHostStart
 * registers every implementation, defines the command classes and adds the frame interfaces to
 * kMultiColumnItemBoss and kSplineItemBoss.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "Command.h"
#include "CommandIDs.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IBaselineFrameGridData.h"
#include "IBoolData.h"
#include "IChangeColumnsCmdData.h"
#include "IFootnoteFrameOptions.h"
#include "IHierarchy.h"
#include "IIntData.h"
#include "IMultiColumnTextFrame.h"
#include "IPMStream.h"
#include "IRealNumberData.h"
#include "ITextColumnSizer.h"
#include "ITextInsetOptions.h"
#include "InterfacePtr.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "TextFrameIDs.h"
#include "TextInset.h"
#include "TimeIDs.h"

#include <cmath>

namespace {

void Fail()
{
    // Commands report failure only through this global error code; Do itself just returns.
    ErrorUtils::PMSetGlobalErrorCode(kTextFrameSettingError);
}

bool NotNegative(PMReal v)
{
    // Rejects NaN and both infinities as well as negative values; -0 passes, because -0 >= 0
    // holds.
    return std::isfinite(v) && v >= 0;
}

/// The multi-column item of an item: the item itself, or the multi-column item a frame holds.
IMultiColumnTextFrame* QueryTextFrame(const UIDRef& item)
{
    // Returns one reference. Only the direct children are searched, and the first child of class
    // kMultiColumnItemBoss wins.
    if (auto* frame = static_cast<IMultiColumnTextFrame*>(item.Instantiate(PMIID(IID_IMULTICOLUMNTEXTFRAME))))
        return frame;
    InterfacePtr<IHierarchy> node(item, PMIID(IID_IHIERARCHY));
    for (int32 i = 0; node && i < node->GetChildCount(); ++i) {
        InterfacePtr<IHierarchy> child(node->QueryChild(i));
        if (child && child->GetClass() == ClassID(kMultiColumnItemBoss))
            return static_cast<IMultiColumnTextFrame*>(
                child->QueryInterface(PMIID(IID_IMULTICOLUMNTEXTFRAME)));
    }
    return nullptr;
}

/// The interface of the text frame of an item (see QueryTextFrame), or null.
template <class T>
T* QueryOnTextFrame(const UIDRef& item, PMIID iid)
{
    InterfacePtr<IMultiColumnTextFrame> frame(QueryTextFrame(item));
    // The frame's reference is released on return; the queried interface carries its own
    // reference.
    return frame ? static_cast<T*>(frame->QueryInterface(iid)) : nullptr;
}

// A read-only view of the column settings that forwards to IMultiColumnTextFrame on the same boss.
// Without that interface it reports 1 column and a gutter, width and settings of 0.
class TextColumnSizer : public CPMUnknown<ITextColumnSizer>
{
public:
    explicit TextColumnSizer(IPMUnknown* boss) : CPMUnknown<ITextColumnSizer>(boss) {}
    int32 GetNumberOfColumns() const override
    {
        InterfacePtr<IMultiColumnTextFrame> f(Frame());
        return f ? f->GetNumberOfColumns() : 1;
    }
    PMReal GetGutter() const override
    {
        InterfacePtr<IMultiColumnTextFrame> f(Frame());
        return f ? f->GetGutter() : 0;
    }
    PMReal GetColumnWidth() const override
    {
        InterfacePtr<IMultiColumnTextFrame> f(Frame());
        return f ? f->GetColumnWidth() : 0;
    }
    int16 GetFixedColumnWidth() const override
    {
        // Settings are held as PMReal and narrowed here to int16.
        return static_cast<int16>(Setting(IMultiColumnTextFrame::kFixedColumnWidth));
    }
    int16 GetFlexibleColumnWidth() const override
    {
        return static_cast<int16>(Setting(IMultiColumnTextFrame::kFlexibleColumnWidth));
    }
    PMReal GetMaxColumnWidth() const override { return Setting(IMultiColumnTextFrame::kMaxColumnWidth); }

private:
    /// The frame on the same boss (one reference), or null.
    IMultiColumnTextFrame* Frame() const
    {
        // The const_cast is needed because QueryInterface is not const.
        return static_cast<IMultiColumnTextFrame*>(
            const_cast<TextColumnSizer*>(this)->QueryInterface(PMIID(IID_IMULTICOLUMNTEXTFRAME)));
    }
    PMReal Setting(IMultiColumnTextFrame::Setting s) const
    {
        InterfacePtr<IMultiColumnTextFrame> f(Frame());
        return f ? f->GetSetting(s) : 0;
    }
};

// Transient command data that is never stored. A value of -1 in fFixed or fFlexible, and -1 from
// GetMaxColumnWidth, mean "not set", and ChangeNumberOfColumnsCmd applies only values >= 0.
class ChangeColumnsCmdData : public CPMUnknown<IChangeColumnsCmdData>
{
public:
    explicit ChangeColumnsCmdData(IPMUnknown* boss) : CPMUnknown<IChangeColumnsCmdData>(boss) {}
    void SetNumberOfColumns(int32 n) override { fColumns = n; }
    int32 GetNumberOfColumns() const override { return fColumns; }
    void SetGutter(PMReal gutter) override { fGutter = gutter; }
    PMReal GetGutter() const override { return fGutter; }
    void SetColumnWidth(PMReal width) override
    {
        // Any call marks the width as set, even with 0; Do then rejects the command, because a set
        // width must be above 0.
        fWidth = width;
        fWidthSet = true;
    }
    PMReal GetColumnWidth() const override { return fWidth; }
    bool16 IsColumnWidthSet() const override { return fWidthSet; }
    // Any non-zero value becomes 1. Once set, the value cannot return to -1 ("not set").
    void SetFixedColumnWidth(int16 on) override { fFixed = on ? 1 : 0; }
    void SetFlexibleColumnWidth(int16 on) override { fFlexible = on ? 1 : 0; }
    void SetMaxColumnWidth(const PMReal& width) override { fMaxWidth = width; fMaxWidthSet = true; }
    int16 GetFixedColumnWidth() const override { return fFixed; }
    int16 GetFlexibleColumnWidth() const override { return fFlexible; }
    PMReal GetMaxColumnWidth() const override { return fMaxWidthSet ? fMaxWidth : -1; }

private:
    int32 fColumns = 1;
    PMReal fGutter = 0;
    PMReal fWidth = 0;
    bool fWidthSet = false;
    int16 fFixed = -1;
    int16 fFlexible = -1;
    PMReal fMaxWidth = 0;
    bool fMaxWidthSet = false;
};

/// The left and right text insets of a text frame, each 0 when negative.
void GetSideInsets(IMultiColumnTextFrame* frame, PMReal& left, PMReal& right)
{
    // On a multi-column item this TextInset is TextFrameInset, so the insets come from the frame
    // that holds it.
    InterfacePtr<TextInset> insets(frame, PMIID(IID_ITEXTINSET));
    const PMRect r = insets ? insets->GetRectInset() : PMRect();
    // Negative values clamp to 0, and so does NaN, because the comparison is false.
    left = r.left > 0 ? r.left : 0;
    right = r.right > 0 ? r.right : 0;
}

/// The width a text frame needs for its columns at a column width, with its insets and gutters, is a
/// finite number.
bool FrameCanHold(IMultiColumnTextFrame* frame, PMReal columnWidth)
{
    PMReal left = 0, right = 0;
    GetSideInsets(frame, left, right);
    const int32 n = frame->GetNumberOfColumns();
    // For example, insets of 6 and 6 with 3 columns of 100 and a gutter of 12 give 12 + 300 + 24 =
    // 336, which is finite. Only a sum that overflows, such as two columns of 1e308, fails.
    return std::isfinite(left + right + n * columnWidth + (n - 1) * frame->GetGutter());
}

/// Gives the text frames of the item list the data's columns and gutter, the data's column width when one
/// was set (else the columns share the frame's width), and the resize settings that were set; the frames
/// keep their bounds. Fails for columns outside 1 to kMaxColumns, a negative gutter, a set column width
/// that is not above 0 or that no frame can hold, or an item without text frame.
class ChangeNumberOfColumnsCmd : public Command
{
public:
    explicit ChangeNumberOfColumnsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IChangeColumnsCmdData> data(this, PMIID(IID_ICHANGECOLUMNSCMDDATA));
        // All data is checked before any frame is touched. The finiteness check covers the width
        // even when it was never set; its default of 0 passes.
        if (!data || fItemList.IsEmpty() || data->GetNumberOfColumns() < 1 ||
            data->GetNumberOfColumns() > IMultiColumnTextFrame::kMaxColumns || !NotNegative(data->GetGutter()) ||
            !std::isfinite(data->GetColumnWidth()) || (data->IsColumnWidthSet() && !(data->GetColumnWidth() > 0)))
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IMultiColumnTextFrame> frame(QueryTextFrame(fItemList.GetRef(i)));
            if (!frame)
                return Fail();
            // The new columns and gutter must be set before FrameCanHold, because FrameCanHold
            // reads the column count and gutter from the frame.
            frame->SetColumns(data->GetNumberOfColumns(), data->GetGutter());
            if (data->IsColumnWidthSet() && !FrameCanHold(frame, data->GetColumnWidth()))
                return Fail();
            // 0 is passed when no width was set.
            frame->SetColumnWidth(data->IsColumnWidthSet() ? data->GetColumnWidth() : 0);
            if (data->GetFixedColumnWidth() >= 0)
                frame->SetSetting(IMultiColumnTextFrame::kFixedColumnWidth, data->GetFixedColumnWidth());
            if (data->GetFlexibleColumnWidth() >= 0)
                frame->SetSetting(IMultiColumnTextFrame::kFlexibleColumnWidth, data->GetFlexibleColumnWidth());
            // The frame may refuse a max width, and that refusal fails the command.
            if (data->GetMaxColumnWidth() >= 0 &&
                !frame->SetSetting(IMultiColumnTextFrame::kMaxColumnWidth, data->GetMaxColumnWidth()))
                return Fail();
        }
    }
    PMString* CreateName() override { return new PMString("Change Columns", PMString::kDontTranslateDuringCall); }
};

/// One text-frame setting per command class, and the data interface that gives its value.
struct OptionCommand
{
    // The boss class this entry describes, the name of that class (also used as the command name),
    // the frame setting it changes, and the data IID it reads its value from.
    uint32 cls;
    const char* name;
    IMultiColumnTextFrame::Setting setting;
    uint32 dataIID;
};
// The same table drives the class definitions at host start and the lookup in Entry at run time,
// so a new setting needs only a new row. Entry returns the first match, so each class must appear
// only once.
const OptionCommand kOptionCommands[] = {
    {kSetFirstLineCmdBoss, "SetFirstLineCmd", IMultiColumnTextFrame::kFirstLineOffsetKind, IID_ICOMMANDINTDATA},
    {kSetFrameMinFirstLineOffsetCmdBoss, "kSetFrameMinFirstLineOffsetCmdBoss",
     IMultiColumnTextFrame::kMinFirstLineOffset, IID_IREALNUMBERDATA},
    {kSetFrameVertJustifyCmdBoss, "SetFrameVertJustifyCmd", IMultiColumnTextFrame::kVerticalJustification,
     IID_ICOMMANDINTDATA},
    {kSetMaxVJInterParaSpaceCmdBoss, "kSetMaxVJInterParaSpaceCmdBoss", IMultiColumnTextFrame::kMaxVJInterParaSpace,
     IID_IREALNUMBERDATA},
    {kSetAutoSizeDimensionCmdBoss, "kSetAutoSizeDimensionCmdBoss", IMultiColumnTextFrame::kAutoSizeDimension,
     IID_ICOMMANDINTDATA},
    {kSetAutoSizeReferencePointCmdBoss, "kSetAutoSizeReferencePointCmdBoss",
     IMultiColumnTextFrame::kAutoSizeReferencePoint, IID_ICOMMANDINTDATA},
    {kSetAutoSizeUseMinHeightCmdBoss, "kSetAutoSizeUseMinHeightCmdBoss", IMultiColumnTextFrame::kAutoSizeUseMinHeight,
     IID_IBOOLDATA},
    {kSetAutoSizeMinHeightCmdBoss, "kSetAutoSizeMinHeightCmdBoss", IMultiColumnTextFrame::kAutoSizeMinHeight,
     IID_IREALNUMBERDATA},
    {kSetAutoSizeUseMinWidthCmdBoss, "kSetAutoSizeUseMinWidthCmdBoss", IMultiColumnTextFrame::kAutoSizeUseMinWidth,
     IID_IBOOLDATA},
    {kSetAutoSizeMinWidthCmdBoss, "kSetAutoSizeMinWidthCmdBoss", IMultiColumnTextFrame::kAutoSizeMinWidth,
     IID_IREALNUMBERDATA},
    {kSetAutoSizeNoLineBreaksCmdBoss, "kSetAutoSizeNoLineBreaksCmdBoss", IMultiColumnTextFrame::kAutoSizeNoLineBreaks,
     IID_IBOOLDATA},
};

/// Sets the one text-frame setting of its command class on the text frames of the item list; fails for a
/// value out of the setting's range or an item without text frame.
class SetTextFrameOptionCmd : public Command
{
public:
    explicit SetTextFrameOptionCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        const OptionCommand* entry = Entry();
        PMReal value = 0;
        // Range checks per setting are left to the frame's SetSetting, which is called in the
        // loop.
        if (!entry || fItemList.IsEmpty() || !ReadValue(*entry, &value))
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IMultiColumnTextFrame> frame(QueryTextFrame(fItemList.GetRef(i)));
            if (!frame || !frame->SetSetting(entry->setting, value))
                return Fail();
        }
    }
    PMString* CreateName() override
    {
        const OptionCommand* entry = Entry();
        // The fallback name is used only when the boss class has no row in kOptionCommands.
        return new PMString(entry ? entry->name : "Text Frame Option", PMString::kDontTranslateDuringCall);
    }

private:
    const OptionCommand* Entry() const
    {
        // A linear scan comparing the boss's class with each row.
        BossObject* boss = BossObject::FromInterface(this);
        for (const OptionCommand& e : kOptionCommands)
            if (boss && boss->GetClass() == ClassID(e.cls))
                return &e;
        return nullptr;
    }
    // Converts the data to PMReal: an int as it is, a bool as 1 or 0. Any other data IID is read
    // as a real number. Returns false when the interface is missing, and value is left unchanged.
    bool ReadValue(const OptionCommand& e, PMReal* value) const
    {
        if (e.dataIID == IID_ICOMMANDINTDATA) {
            InterfacePtr<IIntData> d(this, PMIID(IID_ICOMMANDINTDATA));
            if (d)
                *value = d->GetInt();
            return d != nullptr;
        }
        if (e.dataIID == IID_IBOOLDATA) {
            InterfacePtr<IBoolData> d(this, PMIID(IID_IBOOLDATA));
            if (d)
                *value = d->GetBool() ? 1 : 0;
            return d != nullptr;
        }
        InterfacePtr<IRealNumberData> d(this, PMIID(IID_IREALNUMBERDATA));
        if (d)
            *value = d->GetRealNumber();
        return d != nullptr;
    }
};

// The same implementation serves as the stored grid of each text frame and as the data of
// SetBaselineFrameGridCmd; fValid matters only in the second role. Setters return kFalse for
// values out of range and leave the field unchanged.
class BaselineFrameGridData : public CPMUnknown<IBaselineFrameGridData>
{
public:
    explicit BaselineFrameGridData(IPMUnknown* boss) : CPMUnknown<IBaselineFrameGridData>(boss) {}
    int16 GetUseCustomGrid() const override { return fUseCustom; }
    PMReal GetStartOffset() const override { return fOffset; }
    int32 GetRelativeTo() const override { return fRelativeTo; }
    PMReal GetIncrement() const override { return fIncrement; }
    BaselineGridColor GetColor() const override { return fColor; }
    bool16 SetUseCustomGrid(int16 on) override { return Change(fUseCustom, static_cast<int16>(on ? 1 : 0)); }
    bool16 SetStartOffset(PMReal offset) override { return NotNegative(offset) && Change(fOffset, offset); }
    // Accepts only 0 to kMaxRelativeTo.
    bool16 SetRelativeTo(int32 where) override { return where >= 0 && where <= kMaxRelativeTo && Change(fRelativeTo, where); }
    bool16 SetIncrement(PMReal increment) override
    {
        // Unlike the offset, 0 is rejected: the increment must be above 0 and finite.
        return std::isfinite(increment) && increment > 0 && Change(fIncrement, increment);
    }
    // Only the colour index changes; the space and kind keep their values.
    bool16 SetColorIndex(int32 index) override { return index >= 0 && Change(fColor.index, index); }
    // Flags accumulate and are never cleared; only the low five bits are kept.
    void SetValid(int32 flag) override { fValid |= flag & 31; }
    int32 GetValidFlags() const override { return fValid; }

    // The field order is fixed for both reading and writing. fValid is not transferred.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt16(fUseCustom);
        s->XferReal(fOffset);
        s->XferInt32(fRelativeTo);
        s->XferReal(fIncrement);
        s->XferInt32(fColor.space);
        s->XferInt32(fColor.kind);
        s->XferInt32(fColor.index);
        if (s->IsReading() && (!NotNegative(fOffset) || fRelativeTo < 0 || fRelativeTo > kMaxRelativeTo ||
                               !(fIncrement > 0) || !std::isfinite(fIncrement) || fColor.index < 0)) {
            // The reset values match the member initializers.
            fUseCustom = 0; // a damaged grid reads as the default one
            fOffset = 0;
            fRelativeTo = 2;
            fIncrement = 12;
            fColor = BaselineGridColor();
        }
    }

private:
    // PreDirty runs only when the value actually differs, so setting an equal value leaves the
    // object clean. The result is always kTrue, so in the setters' && chains only the range check
    // can fail.
    template <class V>
    bool16 Change(V& field, V value)
    {
        if (!(field == value)) {
            PreDirty();
            field = value;
        }
        return kTrue;
    }

    int16 fUseCustom = 0;
    PMReal fOffset = 0;
    int32 fRelativeTo = 2;
    PMReal fIncrement = 12;
    BaselineGridColor fColor;
    int32 fValid = 0; // command data only, never stored
};

/// Gives the text frames of the item list the values of the data's grid that its flags name.
class SetBaselineFrameGridCmd : public Command
{
public:
    explicit SetBaselineFrameGridCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IBaselineFrameGridData> data(this, PMIID(IID_IBASELINEFRAMEGRIDDATA));
        if (!data || fItemList.IsEmpty())
            return Fail();
        // Only the values whose flags are set are applied.
        const int32 flags = data->GetValidFlags();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IBaselineFrameGridData> grid(
                QueryOnTextFrame<IBaselineFrameGridData>(fItemList.GetRef(i), PMIID(IID_IBASELINEFRAMEGRIDDATA)));
            if (!grid)
                return Fail();
            // Each setter is called before "&& ok" is evaluated, so every flagged value is tried
            // even after one is refused. For example, with the offset and increment flags and an
            // increment of 0, the offset is applied, the increment is refused, and the command
            // fails.
            bool ok = true;
            if (flags & IBaselineFrameGridData::kUseCustomFlag)
                ok = grid->SetUseCustomGrid(data->GetUseCustomGrid()) && ok;
            if (flags & IBaselineFrameGridData::kStartOffsetFlag)
                ok = grid->SetStartOffset(data->GetStartOffset()) && ok;
            if (flags & IBaselineFrameGridData::kRelativeToFlag)
                ok = grid->SetRelativeTo(data->GetRelativeTo()) && ok;
            if (flags & IBaselineFrameGridData::kIncrementFlag)
                ok = grid->SetIncrement(data->GetIncrement()) && ok;
            if (flags & IBaselineFrameGridData::kColorFlag)
                ok = grid->SetColorIndex(data->GetColor().index) && ok;
            if (!ok)
                return Fail();
        }
    }
    PMString* CreateName() override { return new PMString("Baseline Grid", PMString::kDontTranslateDuringCall); }
};

// Stored footnote settings of a frame; the same implementation also serves as command data. It
// follows the same changed-only PreDirty rule as the grid.
class FootnoteFrameOptions : public CPMUnknown<IFootnoteFrameOptions>
{
public:
    explicit FootnoteFrameOptions(IPMUnknown* boss) : CPMUnknown<IFootnoteFrameOptions>(boss) {}
    bool16 GetEnableOverrides() const override { return fOverride; }
    bool16 GetSpanColumns() const override { return fSpan; }
    PMReal GetSpaceBetween() const override { return fBetween; }
    PMReal GetSpaceBefore() const override { return fBefore; }
    // Any non-zero flag becomes 1.
    void SetEnableOverrides(bool16 on) override { Change(fOverride, static_cast<bool16>(on ? 1 : 0)); }
    void SetSpanColumns(bool16 on) override { Change(fSpan, static_cast<bool16>(on ? 1 : 0)); }
    bool16 SetSpaceBetween(PMReal space) override { return NotNegative(space) && Change(fBetween, space); }
    bool16 SetSpaceBefore(PMReal space) override { return NotNegative(space) && Change(fBefore, space); }

    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferBool(fOverride);
        s->XferBool(fSpan);
        s->XferReal(fBetween);
        s->XferReal(fBefore);
        // A damaged spacing resets both spaces to 0; the two flags keep what was read.
        if (s->IsReading() && (!NotNegative(fBetween) || !NotNegative(fBefore)))
            fBetween = fBefore = 0;
    }

private:
    template <class V>
    bool16 Change(V& field, V value)
    {
        if (!(field == value)) {
            PreDirty();
            field = value;
        }
        return kTrue;
    }

    bool16 fOverride = kFalse;
    bool16 fSpan = kFalse;
    PMReal fBetween = 0;
    PMReal fBefore = 0;
};

/// Gives the text frames of the item list the data's footnote settings.
class SetFootnoteFrameOptionsCmd : public Command
{
public:
    explicit SetFootnoteFrameOptionsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The command boss exposes the same implementation under the separate command-data IID.
        InterfacePtr<IFootnoteFrameOptions> data(this, PMIID(IID_IFOOTNOTEFRAMEOPTIONSCMDDATA));
        if (!data || fItemList.IsEmpty())
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IFootnoteFrameOptions> options(
                QueryOnTextFrame<IFootnoteFrameOptions>(fItemList.GetRef(i), PMIID(IID_IFOOTNOTEFRAMEOPTIONS)));
            // The spaces are set first, and the flags only when both spaces are accepted. If the
            // space between is accepted and the space before is refused, the space between keeps
            // its new value.
            if (!options || !options->SetSpaceBetween(data->GetSpaceBetween()) ||
                !options->SetSpaceBefore(data->GetSpaceBefore()))
                return Fail();
            options->SetEnableOverrides(data->GetEnableOverrides());
            options->SetSpanColumns(data->GetSpanColumns());
        }
    }
    PMString* CreateName() override { return new PMString("Footnote Options", PMString::kDontTranslateDuringCall); }
};

class TextInsetOptions : public CPMUnknown<ITextInsetOptions>
{
public:
    explicit TextInsetOptions(IPMUnknown* boss) : CPMUnknown<ITextInsetOptions>(boss) {}
    int16 GetIgnoreWrap() const override { return fIgnore; }
    void SetIgnoreWrap(int16 ignore) override
    {
        // Any non-zero value becomes 1, and setting an unchanged value does not dirty the object.
        const int16 v = ignore ? 1 : 0;
        if (v == fIgnore)
            return;
        PreDirty();
        fIgnore = v;
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt16(fIgnore);
        // The read value is normalized to 0 or 1.
        if (s->IsReading())
            fIgnore = fIgnore ? 1 : 0;
    }

private:
    int16 fIgnore = 0;
};

/// Gives every item of the item list the data's ignore-text-wrap setting.
class SetIgnoreWrapCmd : public Command
{
public:
    explicit SetIgnoreWrapCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ITextInsetOptions> data(this, PMIID(IID_ITEXTINSETOPTIONS));
        if (!data || fItemList.IsEmpty())
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            // Unlike the other commands, this one queries the item itself rather than its text
            // frame, so spline items and multi-column items both qualify, as both have the
            // interface added in AtHostStart.
            InterfacePtr<ITextInsetOptions> options(fItemList.GetRef(i), PMIID(IID_ITEXTINSETOPTIONS));
            if (!options)
                return Fail();
            options->SetIgnoreWrap(data->GetIgnoreWrap());
        }
    }
    PMString* CreateName() override { return new PMString("Ignore Text Wrap", PMString::kDontTranslateDuringCall); }
};

/// The text insets of a text frame: those of the frame that holds it (none without one).
class TextFrameInset : public CPMUnknown<TextInset>
{
public:
    // A multi-column item without a parent, or with a parent lacking ITextInset, reports an inset
    // of 0 and an empty rect, and its setters do nothing.
    explicit TextFrameInset(IPMUnknown* boss) : CPMUnknown<TextInset>(boss) {}
    PMReal GetInset() const override
    {
        InterfacePtr<TextInset> held(Holder());
        return held ? held->GetInset() : 0;
    }
    const PMRect& GetRectInset() const override
    {
        InterfacePtr<TextInset> held(Holder());
        // The result is copied into the mutable fRect because a reference is returned; that
        // reference stays valid only until the next call.
        fRect = held ? held->GetRectInset() : PMRect();
        return fRect;
    }
    void SetInset(PMReal inset) override
    {
        if (InterfacePtr<TextInset> held{Holder()})
            held->SetInset(inset);
    }
    void SetRectInset(const PMRect& insets) override
    {
        if (InterfacePtr<TextInset> held{Holder()})
            held->SetRectInset(insets);
    }

private:
    /// The holding frame's insets (one reference), or null.
    TextInset* Holder() const
    {
        // Returns one reference to the parent's ITextInset, or null.
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        InterfacePtr<IHierarchy> parent(node ? node->QueryParent() : nullptr);
        return parent ? static_cast<TextInset*>(parent->QueryInterface(PMIID(IID_ITEXTINSET))) : nullptr;
    }

    mutable PMRect fRect;
};

void AtHostStart()
{
    using namespace HostFactories;
    Register<TextColumnSizer>(kTextColumnSizerImpl);
    Register<TextFrameInset>(kTextFrameInsetImpl);
    Register<ChangeColumnsCmdData>(kChangeColumnsCmdDataImpl);
    Register<ChangeNumberOfColumnsCmd>(kChangeNumberOfColumnsCmdImpl);
    Register<SetTextFrameOptionCmd>(kSetTextFrameOptionCmdImpl);
    // The data interfaces that have ReadWrite are registered as persistent; the commands and the
    // forwarding interfaces are not.
    RegisterPersistent<BaselineFrameGridData>(kBaselineFrameGridDataImpl);
    Register<SetBaselineFrameGridCmd>(kSetBaselineFrameGridCmdImpl);
    RegisterPersistent<FootnoteFrameOptions>(kFootnoteFrameOptionsImpl);
    Register<SetFootnoteFrameOptionsCmd>(kSetFootnoteFrameOptionsCmdImpl);
    RegisterPersistent<TextInsetOptions>(kTextInsetOptionsImpl);
    Register<SetIgnoreWrapCmd>(kSetIgnoreWrapCmdImpl);

    DefineClass(kChangeNumberOfColumnsCmdBoss, "ChangeNumberOfColumnsCmd",
                {{IID_ICOMMAND, kChangeNumberOfColumnsCmdImpl}, {IID_ICHANGECOLUMNSCMDDATA, kChangeColumnsCmdDataImpl}});
    for (const OptionCommand& e : kOptionCommands) {
        // Picks the host's int, bool or real data implementation to match each row's data IID.
        const uint32 dataImpl = e.dataIID == IID_ICOMMANDINTDATA ? uint32(kIntDataImpl)
                                : e.dataIID == IID_IBOOLDATA     ? uint32(kBoolDataImpl)
                                                                 : uint32(kRealNumberDataImpl);
        DefineClass(e.cls, e.name, {{IID_ICOMMAND, kSetTextFrameOptionCmdImpl}, {e.dataIID, dataImpl}});
    }
    DefineClass(kSetBaselineFrameGridCmdBoss, "kSetBaselineFrameGridCmdBoss",
                {{IID_ICOMMAND, kSetBaselineFrameGridCmdImpl}, {IID_IBASELINEFRAMEGRIDDATA, kBaselineFrameGridDataImpl}});
    DefineClass(kSetFootnoteFrameOptionsCmdBoss, "kSetFootnoteFrameOptionsCmdBoss",
                {{IID_ICOMMAND, kSetFootnoteFrameOptionsCmdImpl},
                 {IID_IFOOTNOTEFRAMEOPTIONSCMDDATA, kFootnoteFrameOptionsImpl}});
    DefineClass(kSetIgnoreWrapCmdBoss, "kSetIgnoreWrapCmdBoss",
                {{IID_ICOMMAND, kSetIgnoreWrapCmdImpl}, {IID_ITEXTINSETOPTIONS, kTextInsetOptionsImpl}});

    ObjectModel& om = ObjectModel::Instance();
    auto add = [&om](uint32 cls, uint32 iid, uint32 impl) {
        om.AddInterfaceToClass(ClassID(cls), PMIID(iid), ImplementationID(impl));
    };
    // These interfaces are added to the existing frame classes, so every multi-column item gets
    // them.
    add(kMultiColumnItemBoss, IID_ITEXTCOLUMNSIZER, kTextColumnSizerImpl);
    add(kMultiColumnItemBoss, IID_IBASELINEFRAMEGRIDDATA, kBaselineFrameGridDataImpl);
    add(kMultiColumnItemBoss, IID_IFOOTNOTEFRAMEOPTIONS, kFootnoteFrameOptionsImpl);
    add(kMultiColumnItemBoss, IID_ITEXTINSETOPTIONS, kTextInsetOptionsImpl);
    add(kMultiColumnItemBoss, IID_ITEXTINSET, kTextFrameInsetImpl);
    // Spline items get only the ignore-wrap option, which SetIgnoreWrapCmd sets on the item
    // itself.
    add(kSplineItemBoss, IID_ITEXTINSETOPTIONS, kTextInsetOptionsImpl);
}

// Adding the hook at static initialization makes AtHostStart run when the host starts.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
