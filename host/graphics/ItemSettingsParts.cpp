/*
 * Gives page items their text inset, text wrap, frame fitting, object constraints and export
 * options as persistent interfaces, and adds the commands and utilities that change them. Each
 * persistent class calls PreDirty before a change and transfers its fields in ReadWrite. Several
 * of them, on reading, reset values that fail their checks. Commands read their data from their
 * own boss and take their targets from the item list. They report failure through the global error
 * code. AtHostStart registers every implementation, defines the command bosses and attaches the
 * interfaces to item and utility bosses at start-up.
 */
#include "BossObject.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IExportOptions.h"
#include "IFrameFittingUtils.h"
#include "IObjectConstraintUtils.h"
#include "ITextWrap.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "KeptState.h"
#include "ObjectModel.h"
#include "PageItemIDs.h"
#include "PersistUtils.h"
#include "TextInset.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// Commands signal failure by setting the global error code to kGraphicAttrError; it is used as
// return Fail() so that a Do method stops at the first problem.
void Fail()
{
    ErrorUtils::PMSetGlobalErrorCode(kGraphicAttrError);
}

// Inclusive at both ends: InRange(3, 0, 3) is true, InRange(4, 0, 3) is false.
bool InRange(int32 v, int32 lo, int32 hi)
{
    return v >= lo && v <= hi;
}

// Rejects NaN and infinities as well as negative values; zero passes.
bool NotNegative(PMReal v)
{
    return std::isfinite(v) && v >= 0;
}

// Transfers the four reals in argument order, so reading and writing share one layout; callers
// pass rect sides or the wrap offsets.
void XferRect(IPMStream* s, PMReal& a, PMReal& b, PMReal& c, PMReal& d)
{
    s->XferReal(a);
    s->XferReal(b);
    s->XferReal(c);
    s->XferReal(d);
}

/// A frame's text inset; also the data of the set-text-inset command.
class TextInsetImpl : public CPMUnknown<TextInset>
{
public:
    explicit TextInsetImpl(IPMUnknown* boss) : CPMUnknown<TextInset>(boss) {}
    PMReal GetInset() const override { return fInset; }
    const PMRect& GetRectInset() const override { return fRect; }
    void SetInset(PMReal inset) override
    {
        PreDirty();
        fInset = inset;
    }
    void SetRectInset(const PMRect& insets) override
    {
        PreDirty();
        fRect = insets;
    }
    // The inset comes first, then the rect as left, top, right, bottom. On reading, a negative or
    // non-finite inset or side resets both the inset and the rect to zero, so one bad value
    // discards all five.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferReal(fInset);
        XferRect(s, fRect.left, fRect.top, fRect.right, fRect.bottom);
        if (s->IsReading() && !Valid(fInset, fRect)) {
            fInset = 0;
            fRect = PMRect();
        }
    }
    // All five values must be finite and at least zero; both ReadWrite and SetTextInsetCmd use
    // this check.
    static bool Valid(PMReal inset, const PMRect& r)
    {
        return NotNegative(inset) && NotNegative(r.left) && NotNegative(r.top) && NotNegative(r.right) &&
               NotNegative(r.bottom);
    }

private:
    PMReal fInset = 0;
    PMRect fRect;
};

/// Gives every item of the item list the command's text inset.
class SetTextInsetCmd : public Command
{
public:
    explicit SetTextInsetCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<TextInset> data(this, PMIID(IID_ITEXTINSET));
        // Nothing is written when the command has no inset data, no items, or an inset that fails
        // Valid.
        if (!data || fItemList.IsEmpty() || !TextInsetImpl::Valid(data->GetInset(), data->GetRectInset()))
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            // An item without a text inset stops the loop with the error code; items earlier in
            // the list have already been changed.
            InterfacePtr<TextInset> inset(fItemList.GetRef(i), PMIID(IID_ITEXTINSET));
            if (!inset)
                return Fail();
            inset->SetInset(data->GetInset());
            inset->SetRectInset(data->GetRectInset());
        }
    }
    PMString* CreateName() override { return new PMString("Text Inset", PMString::kDontTranslateDuringCall); }
};

// Text-wrap state of an item: mode, side, contour type and four offsets stored as top, left,
// bottom, right.
class TextWrapImpl : public CPMUnknown<ITextWrap>
{
public:
    explicit TextWrapImpl(IPMUnknown* boss) : CPMUnknown<ITextWrap>(boss) {}
    int32 GetMode() const override { return fMode; }
    int32 GetSide() const override { return fSide; }
    // Index 0 to 3 follows the SetOffsets order, and any other index gives 0. With asSet false and
    // the mode kNone the effective offset is 0. With asSet true the stored value comes back
    // whatever the mode.
    PMReal GetOffset(int32 index, bool16 asSet) const override
    {
        if (!InRange(index, 0, 3))
            return 0;
        return asSet || fMode != kNone ? fOffsets[index] : 0;
    }
    int32 GetContourType() const override { return fContour; }
    void SetMode(int32 mode) override { Change(fMode, mode); }
    void SetSide(int32 side) override { Change(fSide, side); }
    void SetOffsets(PMReal top, PMReal left, PMReal bottom, PMReal right) override
    {
        PreDirty();
        fOffsets[0] = top;
        fOffsets[1] = left;
        fOffsets[2] = bottom;
        fOffsets[3] = right;
    }
    void SetContourType(int32 type) override { Change(fContour, type); }

    // On reading, if the mode, side or contour is out of range, all three become 0; the offsets
    // are kept as read.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt32(fMode);
        s->XferInt32(fSide);
        XferRect(s, fOffsets[0], fOffsets[1], fOffsets[2], fOffsets[3]);
        s->XferInt32(fContour);
        if (s->IsReading() && !Valid(fMode, fSide, fContour))
            fMode = fSide = fContour = 0;
    }
    // Each value must lie between the first and last constant of its kind, the same ranges
    // SetTextWrapCmd::Apply checks.
    static bool Valid(int32 mode, int32 side, int32 contour)
    {
        return InRange(mode, kNone, kNextColumn) && InRange(side, kBothSides, kLargestArea) &&
               InRange(contour, kBounds, kFramePath);
    }

private:
    void Change(int32& field, int32 v)
    {
        PreDirty();
        field = v;
    }
    int32 fMode = kNone;
    int32 fSide = kBothSides;
    PMReal fOffsets[4] = {0, 0, 0, 0};
    int32 fContour = kBounds;
};

// Command data for the mode, side and contour commands. One implementation serves all three, told
// apart by the interface ID it is registered under.
class TextWrapSettingData : public CPMUnknown<ITextWrapSettingData>
{
public:
    explicit TextWrapSettingData(IPMUnknown* boss) : CPMUnknown<ITextWrapSettingData>(boss) {}
    void Set(int32 value) override { fValue = value; }
    int32 Get() const override { return fValue; }

private:
    int32 fValue = 0;
};

// Command data for the offsets command, in top, left, bottom, right order; Get with an index
// outside 0 to 3 returns 0.
class TextWrapOffsetsData : public CPMUnknown<ITextWrapOffsetsData>
{
public:
    explicit TextWrapOffsetsData(IPMUnknown* boss) : CPMUnknown<ITextWrapOffsetsData>(boss) {}
    void Set(PMReal top, PMReal left, PMReal bottom, PMReal right) override
    {
        fOffsets[0] = top;
        fOffsets[1] = left;
        fOffsets[2] = bottom;
        fOffsets[3] = right;
    }
    PMReal Get(int32 index) const override { return InRange(index, 0, 3) ? fOffsets[index] : 0; }

private:
    PMReal fOffsets[4] = {0, 0, 0, 0};
};

/// Sets one text-wrap setting of every item of the item list, by the command's class.
class SetTextWrapCmd : public Command
{
public:
    explicit SetTextWrapCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The boss class, not the data, decides which setting changes; the four text-wrap command
        // bosses share this implementation.
        const ClassID cls = BossObject::FromInterface(this)->GetClass();
        if (fItemList.IsEmpty())
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<ITextWrap> wrap(fItemList.GetRef(i), PMIID(IID_ITEXTWRAP));
            if (!wrap || !Apply(cls, wrap))
                return Fail();
        }
    }
    PMString* CreateName() override { return new PMString("Text Wrap", PMString::kDontTranslateDuringCall); }

private:
    // Returns false for missing data, a non-finite offset or an out-of-range value, and Do turns
    // that into the error code. Any class other than the offsets, mode or side boss is handled as
    // the contour command: kSetTextWrapContourCmdBoss reads IID_ITEXTWRAPCONTOURDATA and accepts
    // kBounds to kFramePath.
    bool Apply(ClassID cls, ITextWrap* wrap)
    {
        if (cls == ClassID(kSetTextWrapOffsetsCmdBoss)) {
            InterfacePtr<ITextWrapOffsetsData> data(this, PMIID(IID_ITEXTWRAPOFFSETSDATA));
            if (!data)
                return false;
            // All four offsets are checked before any is set; negative offsets pass here, unlike
            // the text inset.
            for (int32 k = 0; k < 4; ++k)
                if (!std::isfinite(data->Get(k)))
                    return false;
            wrap->SetOffsets(data->Get(0), data->Get(1), data->Get(2), data->Get(3));
            return true;
        }
        const PMIID iid = cls == ClassID(kSetTextWrapModeCmdBoss)   ? PMIID(IID_ITEXTWRAPMODEDATA)
                          : cls == ClassID(kSetTextWrapSideCmdBoss) ? PMIID(IID_ITEXTWRAPSIDEDATA)
                                                                    : PMIID(IID_ITEXTWRAPCONTOURDATA);
        InterfacePtr<ITextWrapSettingData> data(this, iid);
        if (!data)
            return false;
        const int32 v = data->Get();
        if (iid == PMIID(IID_ITEXTWRAPMODEDATA) && ITextWrap::kNone <= v && v <= ITextWrap::kNextColumn)
            wrap->SetMode(v);
        else if (iid == PMIID(IID_ITEXTWRAPSIDEDATA) && ITextWrap::kBothSides <= v && v <= ITextWrap::kLargestArea)
            wrap->SetSide(v);
        else if (iid == PMIID(IID_ITEXTWRAPCONTOURDATA) && ITextWrap::kBounds <= v && v <= ITextWrap::kFramePath)
            wrap->SetContourType(v);
        else
            return false;
        return true;
    }
};

// Fitting must be 0 to 5 and alignment 0 to 8. Every crop side must be finite but may be negative.
bool ValidFitting(int32 fitting, const FrameFittingCrop& crop, int32 alignment)
{
    return InRange(fitting, 0, 5) && InRange(alignment, 0, 8) && std::isfinite(crop.left) &&
           std::isfinite(crop.top) && std::isfinite(crop.right) && std::isfinite(crop.bottom);
}

class FrameFittingOptions : public CPMUnknown<IFrameFittingOptions>
{
public:
    explicit FrameFittingOptions(IPMUnknown* boss) : CPMUnknown<IFrameFittingOptions>(boss) {}
    int32 GetFitting() const override { return fFitting; }
    FrameFittingCrop GetCrop() const override { return fCrop; }
    int32 GetAlignment() const override { return fAlignment; }
    bool16 GetAutoFit() const override { return fAutoFit; }
    // autoFit is stored as kTrue or kFalse, so any nonzero input reads back as kTrue.
    void Set(int32 fitting, const FrameFittingCrop& crop, int32 alignment, bool16 autoFit) override
    {
        PreDirty();
        fFitting = fitting;
        fCrop = crop;
        fAlignment = alignment;
        fAutoFit = autoFit ? kTrue : kFalse;
    }
    // On reading, an invalid fitting, crop or alignment resets those three; autoFit keeps the
    // value read.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferInt32(fFitting);
        XferRect(s, fCrop.left, fCrop.top, fCrop.right, fCrop.bottom);
        s->XferInt32(fAlignment);
        s->XferBool(fAutoFit);
        if (s->IsReading() && !ValidFitting(fFitting, fCrop, fAlignment)) {
            fFitting = 0;
            fCrop = FrameFittingCrop();
            fAlignment = 0;
        }
    }

private:
    int32 fFitting = 0;
    FrameFittingCrop fCrop;
    int32 fAlignment = 0;
    bool16 fAutoFit = kFalse;
};

// The arguments are checked, then every item is checked for frame-fitting options, before any item
// changes, so a failure leaves all items as they were. The result is kGraphicAttrError for an
// empty list, invalid values or an item without the interface.
ErrorCode SetFitting(const UIDList& items, int32 fitting, const FrameFittingCrop& crop, int32 alignment, bool16 autoFit)
{
    if (items.IsEmpty() || !ValidFitting(fitting, crop, alignment))
        return kGraphicAttrError;
    for (int32 i = 0; i < items.Length(); ++i) {
        InterfacePtr<IFrameFittingOptions> options(items.GetRef(i), PMIID(IID_IFRAMEFITTINGOPTIONS));
        if (!options)
            return kGraphicAttrError;
    }
    for (int32 i = 0; i < items.Length(); ++i) {
        InterfacePtr<IFrameFittingOptions> options(items.GetRef(i), PMIID(IID_IFRAMEFITTINGOPTIONS));
        options->Set(fitting, crop, alignment, autoFit);
    }
    return kSuccess;
}

class ApplyFrameFittingCmd : public Command
{
public:
    explicit ApplyFrameFittingCmd(IPMUnknown* boss) : Command(boss) {}
    // Must be called before processing; Do hands these fields to SetFitting, which does the
    // validation.
    void Set(int32 fitting, const FrameFittingCrop& crop, int32 alignment, bool16 autoFit)
    {
        fFitting = fitting;
        fCrop = crop;
        fAlignment = alignment;
        fAutoFit = autoFit;
    }

protected:
    void Do() override
    {
        if (const ErrorCode error = SetFitting(fItemList, fFitting, fCrop, fAlignment, fAutoFit))
            ErrorUtils::PMSetGlobalErrorCode(error);
    }
    PMString* CreateName() override { return new PMString("Frame Fitting", PMString::kDontTranslateDuringCall); }

private:
    int32 fFitting = 0;
    FrameFittingCrop fCrop;
    int32 fAlignment = 0;
    bool16 fAutoFit = kFalse;
};

class FrameFittingUtils : public CPMUnknown<IFrameFittingUtils>
{
public:
    explicit FrameFittingUtils(IPMUnknown* boss) : CPMUnknown<IFrameFittingUtils>(boss) {}
    // Reports the options of the first item that has them and ignores the rest. With no such item
    // every output gets 0, a default crop or kFalse. Null output pointers are skipped.
    void GetFittingOptions(const UIDList& items, int32* fitting, FrameFittingCrop* crop, int32* alignment,
                           bool16* autoFit) const override
    {
        int32 f = 0, a = 0;
        FrameFittingCrop c;
        bool16 fit = kFalse;
        for (int32 i = 0; i < items.Length(); ++i) {
            InterfacePtr<IFrameFittingOptions> options(items.GetRef(i), PMIID(IID_IFRAMEFITTINGOPTIONS));
            if (options) {
                f = options->GetFitting();
                c = options->GetCrop();
                a = options->GetAlignment();
                fit = options->GetAutoFit();
                break;
            }
        }
        if (fitting)
            *fitting = f;
        if (crop)
            *crop = c;
        if (alignment)
            *alignment = a;
        if (autoFit)
            *autoFit = fit;
    }
    // With asCommand false the items are changed directly through SetFitting. Otherwise the values
    // go through kApplyFrameFittingCmdBoss and ProcessCommand's error code is returned.
    ErrorCode ApplyFittingOptions(const UIDList& items, int32 fitting, const FrameFittingCrop& crop, int32 alignment,
                                  bool16 autoFit, bool16 asCommand) const override
    {
        if (!asCommand)
            return SetFitting(items, fitting, crop, alignment, autoFit);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kApplyFrameFittingCmdBoss)));
        // The cast confirms the created boss uses ApplyFrameFittingCmd before its Set is called;
        // otherwise the result is kFailure.
        auto* apply = dynamic_cast<ApplyFrameFittingCmd*>(cmd.get());
        if (!apply)
            return kFailure;
        apply->Set(fitting, crop, alignment, autoFit);
        cmd->SetItemList(items);
        return CmdUtils::ProcessCommand(cmd);
    }
};

class ObjectConstraints : public CPMUnknown<IObjectConstraints>
{
public:
    // Starts with six zero constraints.
    explicit ObjectConstraints(IPMUnknown* boss) : CPMUnknown<IObjectConstraints>(boss), fValues(6, 0) {}
    K2Vector<int32> Get() const override { return fValues; }
    void Set(const K2Vector<int32>& constraints) override
    {
        PreDirty();
        fValues = constraints;
    }
    // Transfers exactly as many values as fValues holds, normalizing each to 0 or 1, so a stored 7
    // reads back as 1.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        for (int32& v : fValues) {
            s->XferInt32(v);
            v = v ? 1 : 0;
        }
    }

private:
    K2Vector<int32> fValues;
};

class ObjectConstraintUtils : public CPMUnknown<IObjectConstraintUtils>
{
public:
    explicit ObjectConstraintUtils(IPMUnknown* boss) : CPMUnknown<IObjectConstraintUtils>(boss) {}
    ErrorCode GetConstraints(const UIDRef& item, K2Vector<int32>& out) const override
    {
        InterfacePtr<IObjectConstraints> c(item, PMIID(IID_IOBJECTCONSTRAINTS));
        if (!c)
            return kGraphicAttrError;
        out = c->Get();
        return kSuccess;
    }
    // Requires kConstraintCount values, each 0 or 1, and a non-empty list. As in SetFitting, every
    // item is checked for the interface before any is set.
    ErrorCode SetConstraints(const K2Vector<int32>& constraints, const UIDList& items) const override
    {
        if (constraints.Length() != kConstraintCount || items.IsEmpty())
            return kGraphicAttrError;
        for (int32 v : constraints)
            if (v != 0 && v != 1)
                return kGraphicAttrError;
        for (int32 i = 0; i < items.Length(); ++i)
            if (!InterfacePtr<IObjectConstraints>(items.GetRef(i), PMIID(IID_IOBJECTCONSTRAINTS)))
                return kGraphicAttrError;
        for (int32 i = 0; i < items.Length(); ++i)
            InterfacePtr<IObjectConstraints>(items.GetRef(i), PMIID(IID_IOBJECTCONSTRAINTS))->Set(constraints);
        return kSuccess;
    }
};

/// The export settings: type and default.
struct ExportEntry
{
    IExportOptions::Type type;
    PMReal value;
};

// Indexes the table by setting, so the table's order has to follow the Setting enumeration. There
// is no range check here; s must be below kSettingCount.
const ExportEntry& EntryOf(IExportOptions::Setting s)
{
    using O = IExportOptions;
    static const ExportEntry table[O::kSettingCount] = {
        {O::kInt32, 0}, {O::kStringPair, 0},                                         // alternative text
        {O::kInt32, 0}, {O::kInt32, 0}, {O::kStringPair, 0},                         // tagged PDF
        {O::kBool, 0},  {O::kReal, 0},  {O::kInt32, 0}, {O::kInt32, 150}, {O::kInt32, 0}, {O::kInt32, 1},
        {O::kBool, 0},  {O::kBool, 0},  {O::kInt32, 0}, {O::kInt32, 0},  {O::kReal, 0},  {O::kReal, 0},
        {O::kBool, 0},  {O::kInt32, 0}, {O::kBool, 0},  {O::kString, 0}, {O::kString, 0}, {O::kString, 0},
        {O::kInt32, 0}, {O::kInt32, 0}, // EPUB and HTML
    };
    return table[s];
}

/// The export options of an item, shared until one changes, so that undo keeps them (IKeptState) without
/// writing them out.
class ExportOptions : public CPMUnknown<IExportOptions>, public IKeptState
{
public:
    // The defaults are built once from the table, and every instance shares them until its first
    // Set. Each entry's number fills all three fields: {kInt32, 150} gives i 150, r 150 and b
    // true.
    explicit ExportOptions(IPMUnknown* boss) : CPMUnknown<IExportOptions>(boss)
    {
        static const std::shared_ptr<const Values> defaults = [] {
            auto values = std::make_shared<Values>();
            for (int32 k = 0; k < kSettingCount; ++k) {
                const ExportEntry& e = EntryOf(Setting(k));
                Value& v = (*values)[static_cast<size_t>(k)];
                v.type = e.type;
                v.b = e.value != 0;
                v.i = static_cast<int32>(e.value);
                v.r = e.value;
            }
            return std::shared_ptr<const Values>(std::move(values));
        }();
        fValues = defaults;
    }
    // A setting outside 0 to kSettingCount - 1 gives a default-constructed Value.
    Value Get(Setting s) const override { return InRange(s, 0, kSettingCount - 1) ? (*fValues)[s] : Value(); }
    // Rejects an unknown setting and a value whose type differs from the setting's. The change is
    // copy-on-write: a new array replaces fValues, so kept states and instances still sharing the
    // old array keep their values.
    bool16 Set(Setting s, const Value& v) override
    {
        if (!InRange(s, 0, kSettingCount - 1) || v.type != (*fValues)[s].type)
            return kFalse;
        PreDirty();
        auto changed = std::make_shared<Values>(*fValues);
        (*changed)[s] = v;
        fValues = std::move(changed);
        return kTrue;
    }
    // Hands out the current shared array. Set never changes an array in place, so the kept pointer
    // stays a snapshot that PutState can restore.
    std::shared_ptr<const void> KeepState() const override { return fValues; }
    void PutState(const std::shared_ptr<const void>& kept) override
    {
        fValues = std::static_pointer_cast<const Values>(kept);
    }
    // Each value is transferred by its current type, so the stream layout follows the table's
    // types. Reading fills a copy, so an array that may be shared is never changed in place.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        if (s->IsWriting()) {
            for (Value v : *fValues)
                Xfer(s, v);
            return;
        }
        auto values = std::make_shared<Values>(*fValues);
        for (Value& v : *values)
            Xfer(s, v);
        fValues = std::move(values);
    }

private:
    typedef std::array<Value, kSettingCount> Values;
    // A string pair falls through to the string case, so it transfers s2 and then s1.
    static void Xfer(IPMStream* s, Value& v)
    {
        switch (v.type) {
        case kBool: s->XferBool(v.b); break;
        case kInt32: s->XferInt32(v.i); break;
        case kReal: s->XferReal(v.r); break;
        case kStringPair: v.s2.ReadWrite(s); // fall through
        case kString: v.s1.ReadWrite(s); break;
        }
    }

    std::shared_ptr<const Values> fValues;
};

// Runs once through the start hook. It registers each implementation, the persistent ones with
// RegisterPersistent, defines the command bosses and attaches the item interfaces. The four
// text-wrap bosses differ only in their data interface, which is what SetTextWrapCmd::Apply relies
// on.
void AtHostStart()
{
    using namespace HostFactories;
    RegisterPersistent<TextInsetImpl>(kTextInsetImpl);
    Register<SetTextInsetCmd>(kSetTextInsetCmdImpl);
    RegisterPersistent<TextWrapImpl>(kTextWrapImpl);
    Register<TextWrapSettingData>(kTextWrapDataImpl);
    Register<TextWrapOffsetsData>(kTextWrapOffsetsDataImpl);
    Register<SetTextWrapCmd>(kSetTextWrapCmdImpl);
    RegisterPersistent<FrameFittingOptions>(kFrameFittingOptionsImpl);
    Register<FrameFittingUtils>(kFrameFittingUtilsImpl);
    Register<ApplyFrameFittingCmd>(kApplyFrameFittingCmdImpl);
    RegisterPersistent<ObjectConstraints>(kObjectConstraintsImpl);
    Register<ObjectConstraintUtils>(kObjectConstraintUtilsImpl);
    RegisterPersistent<ExportOptions>(kExportOptionsImpl);

    DefineClass(kSetTextInsetCmdBoss, "kSetTextInsetCmdBoss",
                {{IID_ICOMMAND, kSetTextInsetCmdImpl}, {IID_ITEXTINSET, kTextInsetImpl}});
    DefineClass(kSetTextWrapModeCmdBoss, "kSetTextWrapModeCmdBoss",
                {{IID_ICOMMAND, kSetTextWrapCmdImpl}, {IID_ITEXTWRAPMODEDATA, kTextWrapDataImpl}});
    DefineClass(kSetTextWrapSideCmdBoss, "kSetTextWrapSideCmdBoss",
                {{IID_ICOMMAND, kSetTextWrapCmdImpl}, {IID_ITEXTWRAPSIDEDATA, kTextWrapDataImpl}});
    DefineClass(kSetTextWrapOffsetsCmdBoss, "kSetTextWrapOffsetsCmdBoss",
                {{IID_ICOMMAND, kSetTextWrapCmdImpl}, {IID_ITEXTWRAPOFFSETSDATA, kTextWrapOffsetsDataImpl}});
    DefineClass(kSetTextWrapContourCmdBoss, "kSetTextWrapContourCmdBoss",
                {{IID_ICOMMAND, kSetTextWrapCmdImpl}, {IID_ITEXTWRAPCONTOURDATA, kTextWrapDataImpl}});
    DefineClass(kApplyFrameFittingCmdBoss, "kApplyFrameFittingCmdBoss", {{IID_ICOMMAND, kApplyFrameFittingCmdImpl}});

    ObjectModel& om = ObjectModel::Instance();
    auto add = [&om](uint32 cls, uint32 iid, uint32 impl) {
        om.AddInterfaceToClass(ClassID(cls), PMIID(iid), ImplementationID(impl));
    };
    // Text inset and frame fitting go only on spline items and text wrap on spline and image
    // items; constraints and export options also go on group items.
    add(kSplineItemBoss, IID_ITEXTINSET, kTextInsetImpl);
    add(kSplineItemBoss, IID_IFRAMEFITTINGOPTIONS, kFrameFittingOptionsImpl);
    for (uint32 cls : {uint32(kSplineItemBoss), uint32(kImageItemBoss)})
        add(cls, IID_ITEXTWRAP, kTextWrapImpl);
    for (uint32 cls : {uint32(kSplineItemBoss), uint32(kGroupItemBoss), uint32(kImageItemBoss)}) {
        add(cls, IID_IOBJECTCONSTRAINTS, kObjectConstraintsImpl);
        add(cls, IID_IEXPORTOPTIONS, kExportOptionsImpl);
    }
    add(kUtilsBoss, IID_IFRAMEFITTINGUTILS, kFrameFittingUtilsImpl);
    add(kUtilsBoss, IID_IOBJECTCONSTRAINTUTILS, kObjectConstraintUtilsImpl);
}

// Adds AtHostStart to the start hooks during static initialization; the stored value itself is
// never read.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
