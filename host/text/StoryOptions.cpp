/*
 * Implements a story's persistent text options, its option values with a direction, the commands
 * that change them, and the document's resolved style attribute lists. The setters mark the story
 * dirty only when a value changes and refuse out-of-range input, and ReadWrite repairs
 * out-of-range values it reads. ApplyStoryOptionsCmd copies the masked values and the direction
 * from StoryOptionsCmdData onto each story, then switches the story to its own options.
 * StoryOptionCmd picks one ITextStoryOptions setting by its boss class. AtHostStart, run through a
 * start hook, registers the implementations, defines the command classes and adds the interfaces
 * to the story and document bosses.
 */
#include "AttributeCatalogue.h"
#include "BossObject.h"
#include "CPMUnknown.h"
#include "Command.h"
#include "CommandIDs.h"
#include "DocumentIDs.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IBoolData.h"
#include "IPMStream.h"
#include "IRealNumberData.h"
#include "IStoryOptions.h"
#include "IStyleAttributeList.h"
#include "ITextStoryOptions.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TextIDs.h"
#include "TextStyleUtils.h"

#include <cmath>

namespace {

// Sets the global error code to kStoryOptionError; the commands return right after calling it, so
// stories earlier in the item list keep the changes already made to them.
void Fail()
{
    ErrorUtils::PMSetGlobalErrorCode(kStoryOptionError);
}

class StyleAttributeList : public CPMUnknown<IStyleAttributeList>
{
public:
    explicit StyleAttributeList(IPMUnknown* boss) : CPMUnknown<IStyleAttributeList>(boss) {}
    // Returns a list allocated here that nothing else holds, or null when the object has no
    // database or the style's kind cannot be found. Classes the style does not set keep the values
    // of their newly created objects.
    AttributeBossList* CreateStyleAttributes(UID style) const override
    {
        IDataBase* db = ::GetDataBase(this);
        StyleKind kind;
        if (!db || !TextStyleUtils::GetStyleKind(db, style, &kind))
            return nullptr;
        // Every text attribute, as the root of all styles holds it, overridden along the style's chain.
        auto* full = new AttributeBossList;
        for (const AttributeCatalogue::Entry& entry : AttributeCatalogue::Entries())
            if (entry.scope == AttributeCatalogue::Scope::kCharacter || entry.scope == AttributeCatalogue::Scope::kParagraph) {
                // A class that cannot be created is skipped, so the list lacks that class rather
                // than the call failing.
                InterfacePtr<IPMUnknown> attr(CreateObject(ClassID(entry.cls), PMIID(IID_IPMUNKNOWN)));
                if (attr)
                    full->ApplyAttribute(attr.get());
            }
        full->ApplyAttributes(TextStyleUtils::GetResolvedAttributes(db, style));
        return full;
    }
};

class TextStoryOptions : public CPMUnknown<ITextStoryOptions>
{
public:
    explicit TextStoryOptions(IPMUnknown* boss) : CPMUnknown<ITextStoryOptions>(boss) {}
    bool16 GetUseOwnOptions() const override { return fOwn; }
    PMReal GetOpticalMarginSize() const override { return fSize; }
    ClassID GetOpticalMarginClass() const override
    {
        return fAlign ? ClassID(kOpticalMarginAlignmentOnClass) : kInvalidClass;
    }
    // Answers with this very object, with one added reference, so the own-options command changes
    // the story that holds it.
    IPMUnknown* QueryOptionsOwner() const override { return QueryInterface(PMIID(IID_ITEXTSTORYOPTIONS)); }
    // Any nonzero flag becomes 1, so that 2 and 1 count as the same value and do not dirty the
    // story.
    void SetUseOwnOptions(bool16 own) override { Change(fOwn, static_cast<bool16>(own ? 1 : 0)); }
    bool16 SetOpticalMarginSize(PMReal size) override
    {
        // Refuses NaN, infinities, zero and negatives without touching the story; for example 0 or
        // -3 returns kFalse and the size stays as it was.
        if (!std::isfinite(size) || size <= 0)
            return kFalse;
        Change(fSize, size);
        return kTrue;
    }
    void SetOpticalMarginAlignment(bool16 on) override { Change(fAlign, static_cast<bool16>(on ? 1 : 0)); }

    // Transfers the own flag, the size and the alignment flag in this order, which reading and
    // writing share. A size read back as non-finite or not above 0 becomes 12, the same as a new
    // story's size.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        s->XferBool(fOwn);
        s->XferReal(fSize);
        s->XferBool(fAlign);
        if (s->IsReading() && (!std::isfinite(fSize) || fSize <= 0))
            fSize = 12;
    }

private:
    template <class V>
    void Change(V& field, V value)
    {
        // An unchanged value returns early, so a setter given the current value never dirties the
        // story. PreDirty runs before the assignment, while the old value is still in place.
        if (field == value)
            return;
        PreDirty();
        field = value;
    }

    bool16 fOwn = kFalse;
    PMReal fSize = 12;
    bool16 fAlign = kFalse;
};

class StoryOptions : public CPMUnknown<IStoryOptions>
{
public:
    explicit StoryOptions(IPMUnknown* boss) : CPMUnknown<IStoryOptions>(boss) {}
    // An index outside 0..kValueCount-1 reads as 0 instead of reaching past the array.
    int32 GetValue(Value v) const override { return v >= 0 && v < kValueCount ? fValues[v] : 0; }
    int32 GetDirection() const override { return fDirection; }
    bool16 SetValue(Value v, int32 value) override
    {
        // Refuses an out-of-range index and any negative value; an unchanged value returns kTrue
        // without dirtying.
        if (v < 0 || v >= kValueCount || value < 0)
            return kFalse;
        if (fValues[v] != value) {
            PreDirty();
            fValues[v] = value;
        }
        return kTrue;
    }
    bool16 SetDirection(int32 direction) override
    {
        // Accepts 0 through kMaxDirection inclusive.
        if (direction < 0 || direction > kMaxDirection)
            return kFalse;
        if (fDirection != direction) {
            PreDirty();
            fDirection = direction;
        }
        return kTrue;
    }

    // Transfers the kValueCount values, then the direction. On reading, a negative value becomes
    // 0, and so does a direction outside 0..kMaxDirection, so loaded data stays within the
    // setters' ranges.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        for (int32& v : fValues) {
            s->XferInt32(v);
            if (s->IsReading() && v < 0)
                v = 0;
        }
        s->XferInt32(fDirection);
        if (s->IsReading() && (fDirection < 0 || fDirection > kMaxDirection))
            fDirection = 0;
    }

private:
    int32 fValues[kValueCount] = {};
    int32 fDirection = 0;
};

class StoryOptionsCmdData : public CPMUnknown<IStoryOptionsCmdData>
{
public:
    explicit StoryOptionsCmdData(IPMUnknown* boss) : CPMUnknown<IStoryOptionsCmdData>(boss) {}
    // fTaken marks, one bit per value, which values have been copied. With replace false a value
    // already taken keeps its earlier copy: after SetOptions(a, kFalse) and SetOptions(b, kFalse)
    // every value is a's. The loop covers every value, so one call marks them all. A null source
    // changes nothing.
    void SetOptions(const IStoryOptions* from, bool16 replace) override
    {
        if (!from)
            return;
        for (int32 k = 0; k < IStoryOptions::kValueCount; ++k) {
            if (replace || !(fTaken & (1 << k)))
                fValues[k] = from->GetValue(IStoryOptions::Value(k));
            fTaken |= 1 << k;
        }
    }
    void SetMask(int32 mask, bool16 replace) override
    {
        // Bits beyond kAllValuesMask are dropped; replace sets the mask, otherwise the new bits
        // are added to it.
        mask &= IStoryOptions::kAllValuesMask;
        fMask = replace ? mask : (fMask | mask);
    }
    void SetDirection(int32 direction) override { fDirection = direction; }
    int32 GetValue(IStoryOptions::Value v) const override
    {
        return v >= 0 && v < IStoryOptions::kValueCount ? fValues[v] : 0;
    }
    // Only taken values can be in the mask, so before any SetOptions call the mask reads 0
    // whatever SetMask was given.
    int32 GetMask() const override { return fMask & fTaken; }
    int32 GetDirection() const override { return fDirection; }

private:
    int32 fValues[IStoryOptions::kValueCount] = {};
    int32 fTaken = 0;
    int32 fMask = 0;
    // -1 means leave each story's direction as it is.
    int32 fDirection = -1;
};

/// Gives the stories of the item list the data's masked option values and its direction; the stories then
/// keep options of their own.
class ApplyStoryOptionsCmd : public Command
{
public:
    explicit ApplyStoryOptionsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    // Fails without data or items. Each story needs both option interfaces. For each bit k of the
    // mask it sets value k, then the direction unless it is -1. Only after all of these succeed
    // does it switch the story to its own options. A refused value, such as a negative one, stops
    // the command at that story.
    void Do() override
    {
        InterfacePtr<IStoryOptionsCmdData> data(this, PMIID(IID_ISTORYOPTIONSCMDDATA));
        if (!data || fItemList.IsEmpty())
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IStoryOptions> options(fItemList.GetRef(i), PMIID(IID_ISTORYOPTIONS));
            InterfacePtr<ITextStoryOptions> own(fItemList.GetRef(i), PMIID(IID_ITEXTSTORYOPTIONS));
            if (!options || !own)
                return Fail();
            for (int32 k = 0; k < IStoryOptions::kValueCount; ++k)
                if ((data->GetMask() & (1 << k)) &&
                    !options->SetValue(IStoryOptions::Value(k), data->GetValue(IStoryOptions::Value(k))))
                    return Fail();
            if (data->GetDirection() != -1 && !options->SetDirection(data->GetDirection()))
                return Fail();
            own->SetUseOwnOptions(kTrue);
        }
    }
    PMString* CreateName() override { return new PMString("Story Options", PMString::kDontTranslateDuringCall); }
};

/// The optical-margin commands and the own-options switch: one setting of ITextStoryOptions per class.
class StoryOptionCmd : public Command
{
public:
    explicit StoryOptionCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The boss class chooses the setting: the size command reads its IRealNumberData, the
        // alignment and own-options commands their IBoolData, as the classes are defined in
        // AtHostStart. Any other class, or a missing data interface, fails at the first story.
        BossObject* boss = BossObject::FromInterface(this);
        const ClassID cls = boss ? boss->GetClass() : kInvalidClass;
        InterfacePtr<IBoolData> flag(this, PMIID(IID_IBOOLDATA));
        InterfacePtr<IRealNumberData> real(this, PMIID(IID_IREALNUMBERDATA));
        if (fItemList.IsEmpty())
            return Fail();
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<ITextStoryOptions> options(fItemList.GetRef(i), PMIID(IID_ITEXTSTORYOPTIONS));
            if (!options)
                return Fail();
            if (cls == ClassID(kOpticalMarginAlignmentSizeCmdBoss) && real) {
                // A size the story refuses (not finite, or not above 0) fails the command.
                if (!options->SetOpticalMarginSize(real->GetRealNumber()))
                    return Fail();
            } else if (cls == ClassID(kOpticalMarginAlignmentCmdBoss) && flag) {
                options->SetOpticalMarginAlignment(flag->GetBool());
            } else if (cls == ClassID(kSetOwnStoryOptionsCmdBoss) && flag) {
                options->SetUseOwnOptions(flag->GetBool());
            } else {
                return Fail();
            }
        }
    }
    PMString* CreateName() override { return new PMString("Story Option", PMString::kDontTranslateDuringCall); }
};

void AtHostStart()
{
    using namespace HostFactories;
    Register<StyleAttributeList>(kStyleAttributeListImpl);
    RegisterPersistent<TextStoryOptions>(kTextStoryOptionsImpl);
    RegisterPersistent<StoryOptions>(kStoryOptionsImpl);
    Register<StoryOptionsCmdData>(kStoryOptionsCmdDataImpl);
    Register<ApplyStoryOptionsCmd>(kApplyStoryOptionsCmdImpl);
    Register<StoryOptionCmd>(kStoryOptionCmdImpl);

    DefineClass(kApplyStoryOptionsCmdBoss, "kApplyStoryOptionsCmdBoss",
                {{IID_ICOMMAND, kApplyStoryOptionsCmdImpl}, {IID_ISTORYOPTIONSCMDDATA, kStoryOptionsCmdDataImpl}});
    DefineClass(kOpticalMarginAlignmentSizeCmdBoss, "kOpticalMarginAlignmentSizeCmdBoss",
                {{IID_ICOMMAND, kStoryOptionCmdImpl}, {IID_IREALNUMBERDATA, kRealNumberDataImpl}});
    DefineClass(kOpticalMarginAlignmentCmdBoss, "kOpticalMarginAlignmentCmdBoss",
                {{IID_ICOMMAND, kStoryOptionCmdImpl}, {IID_IBOOLDATA, kBoolDataImpl}});
    DefineClass(kSetOwnStoryOptionsCmdBoss, "kSetOwnStoryOptionsCmdBoss",
                {{IID_ICOMMAND, kStoryOptionCmdImpl}, {IID_IBOOLDATA, kBoolDataImpl}});

    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kTextStoryBoss), PMIID(IID_ITEXTSTORYOPTIONS), ImplementationID(kTextStoryOptionsImpl));
    om.AddInterfaceToClass(ClassID(kTextStoryBoss), PMIID(IID_ISTORYOPTIONS), ImplementationID(kStoryOptionsImpl));
    om.AddInterfaceToClass(ClassID(kDocBoss), PMIID(IID_ISTYLEATTRIBUTELIST), ImplementationID(kStyleAttributeListImpl));
}

// Initialising this namespace-scope flag adds AtHostStart to the start hooks during static
// initialisation.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace
