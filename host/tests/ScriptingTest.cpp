#include "CScriptProvider.h"
#include "FactoryTemplates.h"
#include "Host.h"
#include "IScriptErrorUtils.h"
#include "IScriptUtils.h"
#include "ISession.h"
#include "IUnitOfMeasure.h"
#include "ObjectModel.h"
#include "ScriptRequestData.h"
#include "Scripting.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(ScriptData, AccessorsAnswerOnlyForTheirType)
{
    ScriptData d;
    EXPECT_EQ(d.GetType(), ScriptData::kNothing);
    d.SetInt16(-5);
    int16 i16 = 0;
    int32 i32 = 9;
    EXPECT_EQ(d.GetInt16(i16), kSuccess);
    EXPECT_EQ(i16, -5);
    EXPECT_EQ(d.GetInt32(i32), kScriptDataTypeMismatchError);
    EXPECT_EQ(i32, 9);
    EXPECT_EQ(d.GetTypeAsString(RequestContext()).GetUTF8String(), "short integer");

    d.SetEnumeration(MakeScriptID("LLWa"));
    ScriptID e;
    EXPECT_EQ(d.GetEnumeration(e), kSuccess);
    EXPECT_EQ(e.Get(), 0x4C4C5761u);
    WideString s;
    EXPECT_EQ(d.GetWideString(s), kScriptDataTypeMismatchError);

    ScriptData text;
    text.SetWideString(WideString("abc"));
    ScriptData list;
    list.SetList(ScriptListData{text, d});
    ScriptListData back;
    ASSERT_EQ(list.GetList(back), kSuccess);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].GetWideString(s), kSuccess);
    EXPECT_EQ(s.GetUTF8String(), "abc");
    ScriptList objects;
    EXPECT_EQ(list.GetObjectList(objects), kScriptDataTypeMismatchError); // not all objects

    list.SetList(back); // a list may be set from its own elements
    EXPECT_EQ(list.GetList(back), kSuccess);
    EXPECT_EQ(back.size(), 2u);
}

TEST(ScriptData, ObjectsAndFiles)
{
    InterfacePtr<IScript> a(Scripting::CreateScriptObject(MakeScriptID("objA")));
    InterfacePtr<IScript> b(Scripting::CreateScriptObject(MakeScriptID("objB")));
    ScriptData one, two;
    one.SetObject(a);
    two.SetObject(b);
    ScriptData list;
    list.SetList(ScriptListData{one, two});
    ScriptList objects;
    ASSERT_EQ(list.GetObjectList(objects), kSuccess);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->GetObjectType(), MakeScriptID("objB"));

    ScriptData file;
    file.SetFile(IDFile("/no/such/file"));
    IDFile f;
    EXPECT_EQ(file.GetFile(f, RequestContext(), 0), kScriptFileNotFoundError);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(file.GetFile(f, RequestContext(), 1), kSuccess);
    EXPECT_EQ(f.GetPath(), "/no/such/file");
}

TEST(ScriptRequestData, ValuesKindAndReply)
{
    InterfacePtr<ScriptRequestData> get(ScriptRequestData::Create(ScriptRequestData::kPropertyGet));
    EXPECT_TRUE(get->IsPropertyGet());
    EXPECT_FALSE(get->IsPropertyPut());
    ScriptData v;
    v.SetInt32(4);
    get->SetRequestData(MakeScriptID("abcd"), v);
    EXPECT_TRUE(get->IsParameterPresent(MakeScriptID("abcd")));
    EXPECT_FALSE(get->IsParameterPresent(MakeScriptID("abce")));
    ScriptData out;
    EXPECT_EQ(get->ExtractRequestData(MakeScriptID("abce"), out), kReqParamMissingErr);
    ASSERT_EQ(get->ExtractRequestData(MakeScriptID("abcd"), out), kSuccess);
    int32 n = 0;
    EXPECT_EQ(out.GetInt32(n), kSuccess);
    EXPECT_EQ(n, 4);

    get->AppendReturnData(nullptr, MakeScriptID("prop"), v);
    ASSERT_EQ(get->CountReturnData(), 1);
    ScriptID id;
    EXPECT_TRUE(get->GetReturnData(0, id, out));
    EXPECT_EQ(id, MakeScriptID("prop"));
    EXPECT_FALSE(get->GetReturnData(1, id, out));
}

/// Providers that handle one method each and count the calls they get.
template <uint32 Method, ErrorCode Result>
class CountingProvider : public CScriptProvider
{
public:
    explicit CountingProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    ErrorCode HandleMethod(ScriptID method, IScriptRequestData* data, IScript* object) override
    {
        ++Calls();
        if (method != ScriptID(Method))
            return CScriptProvider::HandleMethod(method, data, object);
        return Result;
    }
    static int& Calls()
    {
        static int calls = 0;
        return calls;
    }
};

class ScriptingHost : public ::testing::Test
{
protected:
    void SetUp() override { Host::Start(); }
    void TearDown() override { Host::Stop(); }

    template <class T>
    static void AddProvider(uint32 cls, uint32 impl)
    {
        FactoryInfo info;
        info.plugin = PluginID(0x7E000);
        info.impl = ImplementationID(impl);
        info.create = &CreateImplementation<T>;
        info.destroy = &DestroyImplementation<T>;
        info.size = &SizeOfImplementation<T>;
        ObjectModel::Instance().RegisterFactory(info);
        ClassDefinition def;
        def.id = ClassID(cls);
        def.interfaces[PMIID(IID_ISCRIPTPROVIDER)] = ImplementationID(impl);
        ObjectModel::Instance().DefineClass(def);
        ObjectModel::Instance().AddServiceProvider(ServiceID(kScriptProviderService), ClassID(cls));
    }
};

TEST_F(ScriptingHost, MethodsGoToTheFirstProviderThatHandlesThem)
{
    typedef CountingProvider<0x41414141, 0> First;  // "AAAA"
    typedef CountingProvider<0x42424242, 5> Second; // "BBBB"
    AddProvider<First>(0x7E001, 0x7E001);
    AddProvider<Second>(0x7E002, 0x7E002);
    First::Calls() = Second::Calls() = 0;
    InterfacePtr<IScript> app(Scripting::CreateScriptObject(kApplicationObjectScriptElement));
    InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));

    EXPECT_EQ(Scripting::CallMethod(app, MakeScriptID("AAAA"), request), kSuccess);
    EXPECT_EQ(First::Calls(), 1);
    EXPECT_EQ(Second::Calls(), 0);
    EXPECT_EQ(Scripting::CallMethod(app, MakeScriptID("BBBB"), request), 5);
    EXPECT_EQ(Scripting::CallMethod(app, MakeScriptID("CCCC"), request), kScriptNotHandledError);
    EXPECT_EQ(Scripting::AccessProperty(app, MakeScriptID("AAAA"), request), kScriptNotHandledError);
    EXPECT_EQ(First::Calls(), 3);
    EXPECT_EQ(Second::Calls(), 2);
}

TEST_F(ScriptingHost, ErrorReportsAndScriptIDText)
{
    InterfacePtr<IScriptErrorUtils> errors(UtilsBoss::QueryUtils<IScriptErrorUtils>());
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    ASSERT_TRUE(errors);
    ASSERT_TRUE(utils);
    InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
    EXPECT_EQ(errors->SetMissingRequiredParameterErrorData(request, MakeScriptID("LLMs")),
              kMissingRequiredParameterError);
    EXPECT_EQ(request->GetErrorString().GetUTF8String(), "Missing required parameter 'LLMs'.");
    EXPECT_EQ(errors->SetInvalidParameterErrorData(request, MakeScriptID("levl"), kInvalidParameterTypeErr),
              kInvalidParameterError);
    EXPECT_EQ(request->GetErrorString().GetUTF8String(), "Invalid value for parameter 'levl' (error 0x7710).");
    EXPECT_EQ(errors->SetMissingRequiredParameterErrorData(nullptr, MakeScriptID("LLMs")),
              kMissingRequiredParameterError);

    EXPECT_EQ(utils->ScriptIDToString(MakeScriptID("LLOG")).GetUTF8String(), "LLOG");
    EXPECT_EQ(utils->ScriptIDToString(ScriptID(0x01020304)).GetUTF8String(), "0x01020304");
}

TEST_F(ScriptingHost, UnitsOfMeasureReadMeasurementTexts)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IUnitOfMeasureList> units(
        static_cast<IUnitOfMeasureList*>(session->QueryInterface(PMIID(IID_IUNITOFMEASURELIST))));
    ASSERT_TRUE(units);
    struct Case
    {
        const char* text;
        bool read;
        double points;
    };
    const Case cases[] = {
        {"12", true, 12},      {"12pt", true, 12},   {" 1.5 in ", true, 108}, {"2p", true, 24},
        {"3p6", true, 42},     {"25.4mm", true, 72}, {"2.54 cm", true, 72},   {"-1in", true, -72},
        {"abc", false, 0},     {"12 furlongs", false, 0}, {"", false, 0},      {"1e3", false, 0},
    };
    for (const Case& c : cases) {
        bool read = false;
        double points = 0;
        for (int32 i = 0; i < units->CountUnits() && !read; ++i) {
            PMReal v = 0;
            if (units->GetUnit(i)->StringToUnits(PMString(c.text, PMString::kDontTranslateDuringCall), v, 0)) {
                read = true;
                points = v;
            }
        }
        EXPECT_EQ(read, c.read) << c.text;
        EXPECT_NEAR(points, c.points, 1e-9) << c.text;
    }
    EXPECT_EQ(units->GetUnit(units->CountUnits()), nullptr);
}

} // namespace
