#pragma once
#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PageItemIDs.h"
#include "UIDRef.h"

#include <initializer_list>

/// Stand-ins, for tests only, of interfaces that another plug-in (outside the system) offers and that the
/// system's plug-ins only read: the text type of page items and the session interface of that plug-in.
namespace testkit {

enum : uint32 {
    /// The other plug-in's text type of page items and their elements.
    kForeignTextTypeIID = 0x49509,
    /// The other plug-in's interface on the session (only its presence counts).
    kForeignSessionIID = 0x49331,
    /// Implementation IDs of the stand-ins (the testkit's range 0x7EF00-0x7EFFF).
    kTextTypeStandInImpl = 0x7EF00,
    kSessionStandInImpl = 0x7EF01,
};

/// The plug-in ID under which the testkit registers its stand-ins.
constexpr PluginID kTestkitPluginID(0x7EF00);

/// The text type of one page item, kept with the item (persistent, so that it is saved, copied and undone
/// with it). Interface is the reader's declaration of the other plug-in's interface: after the three
/// IPMUnknown operations, SetTextType (const Value&) and GetTextType () -> Value. Value is the reader's
/// text-type value: default-constructed it is the undefined type, and it has ReadWrite (IPMStream*).
template <class Interface, class Value>
class TextTypeStandIn : public CPMUnknown<Interface>
{
public:
    explicit TextTypeStandIn(IPMUnknown* boss) : CPMUnknown<Interface>(boss) {}

    void SetTextType(const Value& type) override
    {
        this->PreDirty();
        fType = type;
    }
    Value GetTextType() const override { return fType; }
    void ReadWrite(IPMStream* s, ImplementationID) { fType.ReadWrite(s); }

    static void ReadWriteStandIn(IPMUnknown* impl, IPMStream* s, ImplementationID prop)
    {
        static_cast<TextTypeStandIn*>(impl)->ReadWrite(s, prop);
    }

private:
    Value fType;
};

/// Registers the text-type stand-in and binds it under kForeignTextTypeIID on the given classes (by default
/// every page-item class: frames, groups, multi-column items and image items). Call it after the host
/// started (and after the plug-ins under test were loaded); Host::Stop forgets it.
template <class Interface, class Value>
void DefineTextTypeStandIn(std::initializer_list<uint32> classes = {kSplineItemBoss, kGroupItemBoss,
                                                                    kMultiColumnItemBoss, kImageItemBoss})
{
    typedef TextTypeStandIn<Interface, Value> StandIn;
    FactoryInfo info;
    info.plugin = kTestkitPluginID;
    info.impl = ImplementationID(kTextTypeStandInImpl);
    info.create = &CreateImplementation<StandIn>;
    info.destroy = &DestroyImplementation<StandIn>;
    info.size = &SizeOfImplementation<StandIn>;
    info.readWrite = &StandIn::ReadWriteStandIn;
    ObjectModel::Instance().RegisterFactory(info);
    for (uint32 cls : classes)
        ObjectModel::Instance().AddInterfaceToClass(ClassID(cls), PMIID(kForeignTextTypeIID),
                                                    ImplementationID(kTextTypeStandInImpl));
}

/// Gives a page item a text type (directly: inside a command the change is recorded for undo). False when
/// the item does not carry the stand-in.
template <class Interface, class Value>
bool SetTextType(const UIDRef& item, const Value& type)
{
    InterfacePtr<Interface> face(item, PMIID(kForeignTextTypeIID));
    if (!face)
        return false;
    face->SetTextType(type);
    return true;
}

/// The other plug-in's interface on the live session for the lifetime of the object.
class ScopedSessionInterface
{
public:
    explicit ScopedSessionInterface(PMIID iid = PMIID(kForeignSessionIID));
    ~ScopedSessionInterface();
    ScopedSessionInterface(const ScopedSessionInterface&) = delete;
    ScopedSessionInterface& operator=(const ScopedSessionInterface&) = delete;

private:
    PMIID fIID;
};

} // namespace testkit
