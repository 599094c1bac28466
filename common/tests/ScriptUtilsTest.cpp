/*
 * Tests the script parameter readers of IQvScriptUtils against one request built per case. Each
 * entry in the reader table wraps one getter, seeds its out value with a sentinel and renders the
 * result as text, so a case can tell a value that was written from one the getter left as the
 * caller had it. Before each test the fixture loads the plug-in in a temporary environment and
 * queries the utilities. Run then builds a fresh method request, stores the value under the single
 * parameter id, calls the named reader and returns its error code, with the request's error string
 * when asked. The tests check which data types each reader accepts, how missing and required
 * parameters fail, and what the trace log records.
 */
#include "IQvScriptUtils.h"
#include "ISession.h"
#include "QvStringUtils.h"
#include "ScriptRequestData.h"
#include "Scripting.h"
#include "TessalyFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The single parameter id that every request in these tests carries and every reader asks for; its
// text appears in the expected error messages and trace lines.
constexpr ScriptID kParam = MakeScriptID("prm1");

// The helpers from here down each wrap one C++ value in a fresh ScriptData of the matching type,
// so the case tables can build their inputs inline.
ScriptData Str(const char* s)
{
    ScriptData d;
    d.SetWideString(WideString(s));
    return d;
}
ScriptData I32(int32 v)
{
    ScriptData d;
    d.SetInt32(v);
    return d;
}
ScriptData I16(int16 v)
{
    ScriptData d;
    d.SetInt16(v);
    return d;
}
ScriptData Real(PMReal v)
{
    ScriptData d;
    d.SetPMReal(v);
    return d;
}
ScriptData Bool(bool16 v)
{
    ScriptData d;
    d.SetBoolean(v);
    return d;
}
ScriptData Enum(ScriptID v)
{
    ScriptData d;
    d.SetEnumeration(v);
    return d;
}
ScriptData Unit(PMReal points)
{
    ScriptData d;
    d.SetUnit(points);
    return d;
}
ScriptData File(const std::string& path)
{
    ScriptData d;
    d.SetFile(IDFile(path));
    return d;
}
// An empty initializer list gives an empty list value, which is how the cases ask for a list with
// nothing in it.
ScriptData List(std::initializer_list<ScriptData> items)
{
    ScriptData d;
    d.SetList(ScriptListData(items));
    return d;
}
// The GetObject cases tell objects apart only by the type passed here, e.g. "obj1" against
// "other".
ScriptData Object(ScriptID type)
{
    InterfacePtr<IScript> o(Scripting::CreateScriptObject(type));
    ScriptData d;
    d.SetObject(o);
    return d;
}

// The expected texts in the tables use this form: 36 prints as "36" and 1.5 as "1.5", with no
// trailing zeros.
std::string RealText(const PMReal& v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

/// Runs one reader on a request; the out value as text ("untouched" while the caller's value is left).
typedef std::function<ErrorCode(IQvScriptUtils*, IScriptRequestData*, bool16, std::string&)> Reader;

// Built once on first use and shared by every test. MissingAndRequired walks the whole map, so a
// reader added here is also checked for the missing, required and no-request cases.
const std::map<std::string, Reader>& Readers()
{
    static const std::map<std::string, Reader> readers = {
        {"GetString", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             // The text "untouched" in a case means the getter never overwrote this sentinel.
             WideString v("untouched");
             const ErrorCode e = u->GetString(v, kParam, r, req);
             out = v.GetUTF8String();
             return e;
         }},
        {"GetStrings", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             // The vector starts with one sentinel entry. "untouched;" in a case shows the vector
             // was left as the caller had it, while a successful read replaces the contents, so an
             // empty list gives "".
             K2Vector<WideString> v{WideString("untouched")};
             const ErrorCode e = u->GetStrings(v, kParam, r, req);
             out.clear();
             for (const WideString& s : v)
                 out += s.GetUTF8String() + ";";
             return e;
         }},
        {"GetBool", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             // 7 is neither kTrue nor kFalse, so it marks a bool the getter never wrote.
             bool16 v = 7;
             const ErrorCode e = u->GetBool(v, kParam, r, req);
             out = v == 7 ? "untouched" : v ? "true" : "false";
             return e;
         }},
        {"GetInt", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             int32 v = -999;
             const ErrorCode e = u->GetInt(v, kParam, r, req);
             out = v == -999 ? "untouched" : std::to_string(v);
             return e;
         }},
        {"GetPMReal", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             PMReal v = -999;
             const ErrorCode e = u->GetPMReal(v, kParam, r, req);
             out = v == -999 ? "untouched" : RealText(v);
             return e;
         }},
        {"GetEnum", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             ScriptID v(0xDEAD);
             const ErrorCode e = u->GetEnum(v, kParam, r, req);
             out = v == ScriptID(0xDEAD) ? "untouched" : std::to_string(static_cast<int32>(v.Get()));
             return e;
         }},
        {"GetObject", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             InterfacePtr<IScript> v;
             // This overload of GetObjects takes a single pointer; the three-object case expecting
             // "obj1" shows it keeps the first object of a list.
             const ErrorCode e = u->GetObjects(v, kParam, r, req);
             out = !v ? "untouched" : v->GetObjectType() == MakeScriptID("obj1") ? "obj1" : "other";
             return e;
         }},
        {"GetObjects", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             ScriptList v;
             const ErrorCode e = u->GetObjects(v, kParam, r, req);
             // There is no sentinel here, only the count, so the failing empty-list case expects
             // "0".
             out = std::to_string(v.size());
             return e;
         }},
        {"GetUnit", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             PMReal v = -999;
             const ErrorCode e = u->GetUnit(v, kParam, r, req);
             out = v == -999 ? "untouched" : RealText(v);
             return e;
         }},
        {"GetUnits", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             // Seeded with -999. Failing cases expect "-999;" even when an element before the bad
             // one was read, e.g. I32(1) ahead of a Bool, so the vector changes only on success.
             K2Vector<PMReal> v{-999};
             const ErrorCode e = u->GetUnits(v, kParam, r, req);
             out.clear();
             for (PMReal x : v)
                 out += RealText(x) + ";";
             return e;
         }},
        {"GetFile", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             IDFile v("untouched");
             const ErrorCode e = u->GetFile(v, kParam, r, req);
             out = v.GetPath();
             return e;
         }},
        {"GetFiles", [](IQvScriptUtils* u, IScriptRequestData* r, bool16 req, std::string& out) {
             K2Vector<IDFile> v{IDFile("untouched")};
             const ErrorCode e = u->GetFiles(v, kParam, r, req);
             out.clear();
             for (const IDFile& f : v)
                 out += f.GetPath() + ";";
             return e;
         }},
    };
    return readers;
}

// Each test gets its own environment, so settings and logs written by one test do not reach the
// next. SetUp ends the test early if the plug-in fails to load or the utilities cannot be queried.
class ScriptUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        fUtils.reset(UtilsBoss::QueryUtils<IQvScriptUtils>());
        ASSERT_TRUE(fUtils);
    }
    void TearDown() override
    {
        // The utilities are released before the environment, whose destructor stops the host.
        fUtils.reset();
        fEnv.reset();
    }

    ErrorCode Run(const std::string& reader, const ScriptData* value, bool16 required, std::string& out,
                  std::string* error = nullptr)
    {
        // A fresh request for every call, so no parameter or error string carries over between
        // cases.
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
        // A null value leaves the parameter out of the request, which is how the missing-parameter
        // cases are built.
        if (value)
            request->SetRequestData(kParam, *value);
        const ErrorCode e = Readers().at(reader)(fUtils, request, required, out);
        // Read after the reader ran, because required-parameter and invalid-value failures are
        // reported through the request's error string.
        if (error)
            *error = request->GetErrorString().GetUTF8String();
        return e;
    }

    std::unique_ptr<TessalyEnvironment> fEnv;
    InterfacePtr<IQvScriptUtils> fUtils;
};

// Every case runs with required set to kFalse, so each failure here comes from the value's type or
// from an empty list, never from the required check.
TEST_F(ScriptUtilsTest, AcceptAndRejectMatrix)
{
    const ScriptData a = Str("abc");
    struct Case
    {
        const char* reader;
        ScriptData value;
        ErrorCode result;
        std::string out;
    };
    // Numeric readers widen differently: GetPMReal, GetEnum and GetUnit take Int16 and Int32, but
    // GetInt takes only Int32. GetUnit parses strings with units, e.g. "1in" as 72 points and
    // "3p6" as 3 picas of 12 points plus 6, giving 42. An empty list fails with
    // kReqParamMissingErr for every reader except GetStrings, which succeeds with no strings.
    const Case cases[] = {
        {"GetString", a, kSuccess, "abc"},
        {"GetString", List({a, I32(5)}), kSuccess, "abc"},
        {"GetString", List({}), kReqParamMissingErr, "untouched"},
        {"GetString", List({I32(5), a}), kInvalidParameterTypeErr, "untouched"},
        {"GetString", I32(5), kInvalidParameterTypeErr, "untouched"},
        {"GetStrings", a, kSuccess, "abc;"},
        {"GetStrings", List({a, Str("d")}), kSuccess, "abc;d;"},
        {"GetStrings", List({}), kSuccess, ""},
        {"GetStrings", List({a, I32(1), a}), kInvalidParameterTypeErr, "untouched;"},
        {"GetBool", Bool(kTrue), kSuccess, "true"},
        {"GetBool", I32(1), kInvalidParameterTypeErr, "untouched"},
        {"GetInt", I32(-42), kSuccess, "-42"},
        {"GetInt", I16(4), kInvalidParameterTypeErr, "untouched"},
        {"GetInt", Real(1.0), kInvalidParameterTypeErr, "untouched"},
        {"GetPMReal", Real(2.5), kSuccess, "2.5"},
        {"GetPMReal", I32(3), kSuccess, "3"},
        {"GetPMReal", I16(-5), kSuccess, "-5"},
        {"GetPMReal", a, kInvalidParameterTypeErr, "untouched"},
        {"GetEnum", Enum(MakeScriptID("LLWa")), kSuccess, std::to_string(int32(MakeScriptID("LLWa").Get()))},
        {"GetEnum", I32(7), kSuccess, "7"},
        {"GetEnum", I16(-2), kSuccess, "-2"},
        {"GetEnum", Real(7), kInvalidParameterTypeErr, "untouched"},
        {"GetObject", List({Object(MakeScriptID("obj1")), Object(MakeScriptID("obj2")), Object(MakeScriptID("obj3"))}),
         kSuccess, "obj1"},
        {"GetObject", Object(MakeScriptID("obj1")), kSuccess, "obj1"},
        {"GetObject", List({}), kReqParamMissingErr, "untouched"},
        {"GetObject", a, kInvalidParameterTypeErr, "untouched"},
        {"GetObjects", List({Object(MakeScriptID("obj1")), Object(MakeScriptID("obj2"))}), kSuccess, "2"},
        {"GetObjects", List({}), kReqParamMissingErr, "0"},
        {"GetUnit", Unit(36), kSuccess, "36"},
        {"GetUnit", Real(1.5), kSuccess, "1.5"},
        {"GetUnit", I16(-3), kSuccess, "-3"},
        {"GetUnit", Str("1in"), kSuccess, "72"},
        {"GetUnit", Str("3p6"), kSuccess, "42"},
        {"GetUnit", Str("abc"), kSuccess, "0"}, // no unit reads it: 0 and success
        {"GetUnit", Bool(kTrue), kInvalidParameterTypeErr, "untouched"},
        {"GetUnits", List({I32(1), Str("abc"), Real(2.5)}), kSuccess, "1;0;2.5;"},
        {"GetUnits", List({I32(1), Bool(kFalse)}), kInvalidParameterTypeErr, "-999;"},
        {"GetUnits", List({}), kReqParamMissingErr, "-999;"},
        {"GetUnits", Real(2), kInvalidParameterTypeErr, "-999;"},
        {"GetFile", File("/no/such/file"), kSuccess, "/no/such/file"},
        {"GetFile", a, kInvalidParameterTypeErr, "untouched"},
        {"GetFiles", List({File("/a"), File("/b")}), kSuccess, "/a;/b;"},
        {"GetFiles", List({File("/a"), a}), kInvalidParameterTypeErr, "untouched;"},
        {"GetFiles", List({}), kReqParamMissingErr, "untouched;"}, // also when not required
    };
    // The failure messages carry the reader name and the expected text, so a failing row can be
    // found in the table.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Run(c.reader, &c.value, kFalse, out), c.result) << c.reader << " " << c.out;
        EXPECT_EQ(out, c.out) << c.reader;
    }
}

// For every reader: a missing optional parameter gives kReqParamMissingErr and no error text, a
// missing required one gives kMissingRequiredParameterError with a message naming the id, and no
// request at all gives kFailure.
TEST_F(ScriptUtilsTest, MissingAndRequired)
{
    for (const auto& r : Readers()) {
        std::string out, error;
        EXPECT_EQ(Run(r.first, nullptr, kFalse, out, &error), kReqParamMissingErr) << r.first;
        EXPECT_TRUE(error.empty()) << r.first;
        EXPECT_EQ(Run(r.first, nullptr, kTrue, out, &error), kMissingRequiredParameterError) << r.first;
        EXPECT_EQ(error, "Missing required parameter 'prm1'.") << r.first;
        // Without request data: 1, and nothing to report on.
        EXPECT_EQ(Readers().at(r.first)(fUtils, nullptr, kTrue, out), kFailure) << r.first;
    }
    const ScriptData text = Str("abc");
    std::string out, error;
    // A value of the wrong type for a required parameter becomes kInvalidParameterError with a
    // message, where the matrix shows kInvalidParameterTypeErr when the parameter is not required.
    EXPECT_EQ(Run("GetBool", &text, kTrue, out, &error), kInvalidParameterError);
    EXPECT_EQ(error, "Invalid value for parameter 'prm1' (error 0x7710).");
    EXPECT_EQ(out, "untouched");
}

// Level 2 logging for the ScriptUtils area makes the reader trace each step into the log file,
// which the test reads back after the call.
TEST_F(ScriptUtilsTest, TracesEachStep)
{
    fEnv->WriteLoggingSettings("level=\"2\"", "<Area name=\"ScriptUtils\"/>");
    // Two strings, one of them empty, so the trace has one type line and one read line per
    // element.
    const ScriptData value = List({Str("x"), Str("")});
    std::string out;
    EXPECT_EQ(Run("GetStrings", &value, kFalse, out), kSuccess);
    std::vector<std::string> messages;
    for (const std::string& l : fEnv->ReadLogLines())
        messages.push_back(l.substr(l.find('\t') + 1));
    const std::vector<std::string> expected = {
        "<ScriptUtils::GetStrings scriptID: [prm1], isRequired: [false]>",
        "  GetParam: event data located",
        "  GetParam: event data extracted",
        "  GetParam: event data type = [list]",
        "  GetParam: GetList, size: 2",
        "  GetParam: event data [0] type = [string]",
        "  GetParam: GetPMString: 0x0",
        "  GetParam: event data [1] type = [string]",
        "  GetParam: GetPMString: 0x0",
        "</ScriptUtils::GetStrings result: [0x0] values: [x, , ]>",
    };
    EXPECT_EQ(messages, expected);
}

} // namespace
