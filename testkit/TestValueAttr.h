#pragma once
#include "IPMUnknown.h"

#include <initializer_list>
#include <utility>

/// An attribute of the tests: one persistent number.
class ITestValueAttr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E341);
    virtual void Set(int32 v) = 0;
    virtual int32 Get() const = 0;
};

namespace testkit {

/// The implementation of ITestValueAttr.
constexpr uint32 kTestValueAttrImpl = 0x7E341;

/// Registers the implementation of ITestValueAttr (after Host::Start).
void RegisterTestValueAttr();
/// Registers the implementation and defines each class, by ID and name, with ITestValueAttr alone.
void DefineTestValueAttrs(std::initializer_list<std::pair<ClassID, const char*>> classes);

} // namespace testkit
