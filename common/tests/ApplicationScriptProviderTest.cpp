/*
 * Tests the application script object's LLOG method, which passes an area, a level and a message
 * from a script request to the logging service. The fixture loads a test environment whose logging
 * settings enable level 0 in every area except "quiet", then builds the application object.
 * CallLog packs up to three parameters into a method request, and Lines cuts each written log line
 * down to area, level name and message so the expectations stay short. The cases cover how the
 * level is chosen, wrongly typed parameters, missing required parameters and an unknown method ID.
 */
#include "ISession.h"
#include "ScriptRequestData.h"
#include "Scripting.h"
#include "TessalyFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr ScriptID kLLOG = MakeScriptID("LLOG");

class ApplicationScriptProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        // Level 0 with allareas enables every level in every area, and the ExArea child takes
        // "quiet" out, so the one case logged to "quiet" writes nothing.
        fEnv->WriteLoggingSettings("level=\"0\" allareas=\"1\"", "<ExArea name=\"quiet\"/>");
        // The application object is made only once the logging settings are in place; TearDown
        // releases it before the environment, in the reverse order.
        fApplication.reset(Scripting::CreateScriptObject(kApplicationObjectScriptElement));
    }
    void TearDown() override
    {
        fApplication.reset();
        fEnv.reset();
    }

    /// Calls LLOG with the given values (null: the parameter is left out).
    ErrorCode CallLog(const ScriptData* area, const ScriptData* level, const ScriptData* message)
    {
        // A null argument leaves its parameter out of the request, which
        // MissingParametersAreReported uses to drop one required parameter at a time.
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
        if (area)
            request->SetRequestData(MakeScriptID("Area"), *area);
        if (level)
            request->SetRequestData(MakeScriptID("levl"), *level);
        if (message)
            request->SetRequestData(MakeScriptID("LLMs"), *message);
        return Scripting::CallMethod(fApplication, kLLOG, request);
    }

    /// Each line as "area|level name|message".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const std::string& l : fEnv->ReadLogLines()) {
            // date, time, context, area column, level name (7 characters), tab, message
            const std::string head = l.substr(0, l.find('\t'));
            // The header before the area takes 27 characters: an 8-digit date, a space, a
            // 12-character time, a space, a 4-character context and a space. The last 8 characters
            // are a space and the 7-character level name. For "20240305 14:07:09.123    7 script
            // info   " this leaves "script" plus padding, which the next line trims.
            std::string area = head.substr(27, head.size() - 27 - 8);
            area.erase(area.find_last_not_of(' ') + 1);
            out.push_back(area + "|" + head.substr(head.size() - 7) + "|" + l.substr(l.find('\t') + 1));
        }
        return out;
    }

    std::unique_ptr<TessalyEnvironment> fEnv;
    InterfacePtr<IScript> fApplication;
};

ScriptData Text(const char* s)
{
    ScriptData d;
    d.SetWideString(WideString::FromUTF8(s));
    return d;
}

ScriptData Int(uint32 v)
{
    ScriptData d;
    // Narrowed to int32 because the level is sent as a 32-bit signed integer; four-character IDs
    // are passed by their numeric value.
    d.SetInt32(static_cast<int32>(v));
    return d;
}

TEST_F(ApplicationScriptProviderTest, LogsThroughTheLoggingService)
{
    struct Case
    {
        ScriptData area, level, message;
    };
    ScriptData enumLevel;
    // A level given as an enumeration rather than an integer; the test expects it to be written
    // with the level name "all", like unknown integer levels.
    enumLevel.SetEnumeration(MakeScriptID("LLWa"));
    const Case cases[] = {
        {Text("script"), Int(MakeScriptID("LLEr").Get()), Text("error line")},
        {Text("script"), Int(MakeScriptID("LLIn").Get()), Text("info line")},
        {Text("script"), Int(MakeScriptID("LLWa").Get()), Text("warning line")},
        {Text("script"), Int(MakeScriptID("none").Get()), Text("none line")},
        {Text("script"), Int(12345), Text("any other number")},
        {Text("script"), enumLevel, Text("an enumeration value")},
        {Text("script"), Int(MakeScriptID("LLIn").Get()), Text("100% %s %d %n %ls")},
        {Text(""), Int(MakeScriptID("LLIn").Get()), Text("")},
        {Int(5), Int(MakeScriptID("LLIn").Get()), Int(6)}, // wrong types: empty texts
        {Text("quiet"), Int(MakeScriptID("LLEr").Get()), Text("not enabled")},
        {Text("sn\xE2\x98\x83w"), Int(MakeScriptID("LLIn").Get()), Text("caf\xC3\xA9")},
    };
    // Every call returns kSuccess, even those with wrongly typed parameters and the one to the
    // excluded area.
    for (const Case& c : cases)
        EXPECT_EQ(CallLog(&c.area, &c.level, &c.message), kSuccess);

    // There are ten lines for eleven calls because the "quiet" call writes nothing. Empty texts
    // and non-text values both appear as "<null>", and printf-style directives in a message are
    // written as they stand rather than expanded.
    const std::vector<std::string> expected = {
        "script|ERROR  |error line",
        "script|info   |info line",
        "script|warning|warning line",
        "script|all    |none line",
        "script|all    |any other number",
        "script|all    |an enumeration value",
        "script|info   |100% %s %d %n %ls",
        "<null>|info   |<null>",
        "<null>|info   |<null>",
        "sn\xE2\x98\x83w|info   |caf\xC3\xA9",
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(ApplicationScriptProviderTest, MissingParametersAreReported)
{
    const ScriptData area = Text("script"), level = Int(MakeScriptID("LLIn").Get()), message = Text("m");
    InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
    request->SetRequestData(MakeScriptID("Area"), area);
    request->SetRequestData(MakeScriptID("levl"), level);
    // With "LLMs" absent, the call fails with kMissingRequiredParameterError and the request
    // carries an error string naming that parameter.
    EXPECT_EQ(Scripting::CallMethod(fApplication, kLLOG, request), kMissingRequiredParameterError);
    EXPECT_EQ(request->GetErrorString().GetUTF8String(), "Missing required parameter 'LLMs'.");

    EXPECT_EQ(CallLog(nullptr, &level, &message), kMissingRequiredParameterError);
    EXPECT_EQ(CallLog(&area, nullptr, &message), kMissingRequiredParameterError);
    // None of the three failed calls wrote a line.
    EXPECT_TRUE(fEnv->ReadLogLines().empty());
}

TEST_F(ApplicationScriptProviderTest, OtherMethodsAreNotHandled)
{
    InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
    // An ID that differs from LLOG in one character is refused with kScriptNotHandledError instead
    // of being treated as LLOG.
    EXPECT_EQ(Scripting::CallMethod(fApplication, MakeScriptID("LLOX"), request), kScriptNotHandledError);
}

} // namespace
