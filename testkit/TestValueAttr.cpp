/*
 * Implements a persistent single-int32 attribute, registered under kTestValueAttrImpl and attached
 * to test classes as their only interface.
 */
#include "TestValueAttr.h"

#include "CPMUnknown.h"
#include "HostFactories.h"
#include "IPMStream.h"

namespace {

class TestValueAttr : public CPMUnknown<ITestValueAttr>
{
public:
    explicit TestValueAttr(IPMUnknown* boss) : CPMUnknown<ITestValueAttr>(boss) {}
    void Set(int32 v) override { fValue = v; }
    int32 Get() const override { return fValue; }
    // This single field is the whole persistent state.
    void ReadWrite(IPMStream* s, ImplementationID) { s->XferInt32(fValue); }

private:
    int32 fValue = 0;
};

} // namespace

namespace testkit {

void RegisterTestValueAttr()
{
    HostFactories::RegisterPersistent<TestValueAttr>(kTestValueAttrImpl);
}

void DefineTestValueAttrs(std::initializer_list<std::pair<ClassID, const char*>> classes)
{
    RegisterTestValueAttr();
    // Registration runs first, because every class defined here refers to that implementation.
    for (const auto& [cls, name] : classes)
        HostFactories::DefineClass(cls.Get(), name, {{ITestValueAttr::kDefaultIID, kTestValueAttrImpl}});
}

} // namespace testkit
