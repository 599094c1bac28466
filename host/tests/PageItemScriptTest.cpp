/*
 * Checks that a scripting provider from another plug-in can read and write a persistent tag on
 * page items by reaching the item through the script object that stands for it. The test registers
 * a tag implementation with a read/write function so it can persist, and a provider class. It adds
 * the tag interface to the spline item class and registers the provider as a script provider
 * service. It then builds a document with a text frame, an image frame and a group of both, and
 * sends put and get requests through Scripting::AccessProperty.
 */
#include "CPMUnknown.h"
#include "CScriptProvider.h"
#include "DocumentUtils.h"
#include "FactoryTemplates.h"
#include "IPMStream.h"
#include "IScriptRequestData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PageItemIDs.h"
#include "PageItemScript.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "ScriptRequestData.h"
#include "Scripting.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

/// A tag that another plug-in keeps on page items (persistent): one string.
class ITestItemTag : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E501);
    virtual PMString Get() const = 0;
    virtual void Set(const PMString& tag) = 0;
};

namespace {

// Script ID of the tag property; the provider answers only this ID and passes any other to the
// base class.
constexpr ScriptID kTagProperty = MakeScriptID("tTag");

// Holds one tag string. Set calls PreDirty before changing the value, and ReadWrite streams that
// single string.
class TestItemTag : public CPMUnknown<ITestItemTag>
{
public:
    explicit TestItemTag(IPMUnknown* boss) : CPMUnknown<ITestItemTag>(boss) {}
    PMString Get() const override { return fTag; }
    void Set(const PMString& tag) override
    {
        PreDirty();
        fTag = tag;
    }
    void ReadWrite(IPMStream* s, ImplementationID) { fTag.ReadWrite(s); }

private:
    PMString fTag;
};

/// Reads and writes the tag of the page item it is handed, through the item's own interface.
class TagProvider : public CScriptProvider
{
public:
    explicit TagProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    // For the tag property, this looks for the tag interface on the script object itself and
    // returns 1 when there is none. On a get it appends the current tag as return data. On a put
    // it extracts the request value as a string and stores it.
    ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) override
    {
        if (property != kTagProperty)
            return CScriptProvider::AccessProperty(property, data, object);
        InterfacePtr<ITestItemTag> tag(object, PMIID(ITestItemTag::kDefaultIID));
        if (!tag)
            return 1;
        ScriptData value;
        if (data->IsPropertyGet()) {
            value.SetPMString(tag->Get());
            data->AppendReturnData(object, property, value);
            return kSuccess;
        }
        PMString text;
        data->ExtractRequestData(property, value);
        value.GetPMString(text);
        tag->Set(text);
        return kSuccess;
    }
};

// Fills a FactoryInfo under plug-in 0x7E500. readWrite stays null unless the implementation
// persists, as the tag does.
template <class T>
void Register(uint32 impl, ImplementationReadWriteFunc readWrite = nullptr)
{
    FactoryInfo info;
    info.plugin = PluginID(0x7E500);
    info.impl = ImplementationID(impl);
    info.create = &CreateImplementation<T>;
    info.destroy = &DestroyImplementation<T>;
    info.size = &SizeOfImplementation<T>;
    info.readWrite = readWrite;
    ObjectModel::Instance().RegisterFactory(info);
}

// Read/write adapter for the tag; it casts the implementation pointer to TestItemTag, so it may
// only be registered for that implementation.
void ReadWriteTag(IPMUnknown* impl, IPMStream* s, ImplementationID prop)
{
    static_cast<TestItemTag*>(impl)->ReadWrite(s, prop);
}

TEST(PageItemScript, ProvidersReachThePageItemThroughItsScriptObject)
{
    testkit::ScopedHost host;
    Register<TestItemTag>(0x7E501, &ReadWriteTag);
    Register<TagProvider>(0x7E502);
    ObjectModel& om = ObjectModel::Instance();
    // Adding the tag to the spline item class gives it to the text frame made below, whose script
    // object type is the spline element.
    om.AddInterfaceToClass(ClassID(kSplineItemBoss), PMIID(ITestItemTag::kDefaultIID), ImplementationID(0x7E501));
    ClassDefinition def;
    def.id = ClassID(0x7E502);
    def.interfaces[PMIID(IID_ISCRIPTPROVIDER)] = ImplementationID(0x7E502);
    om.DefineClass(def);
    // Registering the class as a script provider service lets Scripting::AccessProperty route the
    // tag property to TagProvider.
    om.AddServiceProvider(ServiceID(kScriptProviderService), ClassID(0x7E502));

    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Script")));
    const UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));
    const UIDRef a = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 10, 10), WideString("a"));
    const UIDRef b = PageItemUtils::CreateImageFrame(root, PMRectUtils::Make(20, 0, 30, 10), PMString("i.png"), 1, 1);
    UIDList both(a);
    both.Append(b);
    const UIDRef group = PageItemUtils::GroupItems(both);

    InterfacePtr<IScript> frame(a, PMIID(IID_ISCRIPT));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetObjectType(), kSplineObjectScriptElement);
    EXPECT_EQ(::GetUIDRef(frame), a) << "the script object is the page item";
    EXPECT_EQ(InterfacePtr<IScript>(group, PMIID(IID_ISCRIPT))->GetObjectType(), kGroupObjectScriptElement);

    // Write, then read, the tag of the page item through the script manager.
    InterfacePtr<ScriptRequestData> put(ScriptRequestData::Create(ScriptRequestData::kPropertyPut));
    ScriptData value;
    value.SetPMString(PMString("Lib/Item"));
    put->SetRequestData(kTagProperty, value);
    ASSERT_EQ(Scripting::AccessProperty(frame, kTagProperty, put), kSuccess);
    EXPECT_EQ(InterfacePtr<ITestItemTag>(a, PMIID(ITestItemTag::kDefaultIID))->Get(), PMString("Lib/Item"));

    InterfacePtr<ScriptRequestData> get(ScriptRequestData::Create(ScriptRequestData::kPropertyGet));
    ASSERT_EQ(Scripting::AccessProperty(frame, kTagProperty, get), kSuccess);
    ScriptID id;
    ScriptData reply;
    // Index 0 is the single reply the get appended. It holds a string, so reading it as an int32
    // fails with a type mismatch.
    ASSERT_TRUE(get->GetReturnData(0, id, reply));
    PMString text;
    ASSERT_EQ(reply.GetPMString(text), kSuccess);
    EXPECT_EQ(text, PMString("Lib/Item"));
    int32 number = 0;
    EXPECT_EQ(reply.GetInt32(number), kScriptDataTypeMismatchError);

    // A group carries no tag here: the provider answers 1.
    InterfacePtr<IScript> groupObject(group, PMIID(IID_ISCRIPT));
    // The same get request is reused. The group has no tag interface, so the provider's 1 comes
    // back as the result.
    EXPECT_EQ(Scripting::AccessProperty(groupObject, kTagProperty, get), 1);
    DocumentUtils::CloseDocument(doc);
}

} // namespace
