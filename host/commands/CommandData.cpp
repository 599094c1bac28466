/*
 * Simple value holders that command bosses carry as their data: a database object reference, a
 * boolean, a real number and a start-and-count range, each kept exactly as set.
 * RegisterCommandDataImplementations binds each class to its implementation ID in the host
 * factories, and the command processor calls it when the host starts.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "IBoolData.h"
#include "IDataBase.h"
#include "IRangeData.h"
#include "IRealNumberData.h"
#include "IUIDData.h"

namespace {

class UIDData : public CPMUnknown<IUIDData>
{
public:
    explicit UIDData(IPMUnknown* boss) : CPMUnknown<IUIDData>(boss) {}
    void Set(const UIDRef& ref) override { fRef = ref; }
    void Set(IDataBase* db, UID uid) override { fRef = UIDRef(db, uid); }
    UIDRef GetRef() const override { return fRef; }
    IDataBase* GetItemDataBase() const override { return fRef.GetDataBase(); }
    UID GetItem() const override { return fRef.GetUID(); }
    // Delegates to the stored UIDRef, so the interface comes from the referenced object, not from
    // this boss.
    IPMUnknown* Instantiate(PMIID iid) const override { return fRef.Instantiate(iid); }

private:
    UIDRef fRef;
};

// kInitial is what GetBool reads before any Set: kFalse under kBoolDataImpl, kTrue under
// kTrueBoolDataImpl.
template <bool16 kInitial>
class BoolData : public CPMUnknown<IBoolData>
{
public:
    explicit BoolData(IPMUnknown* boss) : CPMUnknown<IBoolData>(boss) {}
    void Set(bool16 value) override { fValue = value; }
    bool16 GetBool() const override { return fValue; }

private:
    bool16 fValue = kInitial;
};

class RealNumberData : public CPMUnknown<IRealNumberData>
{
public:
    explicit RealNumberData(IPMUnknown* boss) : CPMUnknown<IRealNumberData>(boss) {}
    void Set(PMReal value) override { fValue = value; }
    PMReal GetRealNumber() const override { return fValue; }

private:
    PMReal fValue = 0.0;
};

class RangeData : public CPMUnknown<IRangeData>
{
public:
    explicit RangeData(IPMUnknown* boss) : CPMUnknown<IRangeData>(boss) {}
    void Set(int32 start, int32 count) override
    {
        fStart = start;
        fCount = count;
    }
    int32 GetStart() const override { return fStart; }
    int32 GetCount() const override { return fCount; }

private:
    // A range never set reads as empty at 0.
    int32 fStart = 0;
    int32 fCount = 0;
};

} // namespace

void RegisterCommandDataImplementations()
{
    HostFactories::Register<UIDData>(kUIDDataImpl);
    HostFactories::Register<BoolData<kFalse>>(kBoolDataImpl);
    HostFactories::Register<BoolData<kTrue>>(kTrueBoolDataImpl);
    HostFactories::Register<RealNumberData>(kRealNumberDataImpl);
    HostFactories::Register<RangeData>(kRangeDataImpl);
}
