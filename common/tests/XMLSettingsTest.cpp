#include "IQvXMLSettings.h"
#include "ISession.h"
#include "TessalyFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

class XMLSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        fSettings.reset(UtilsBoss::QueryUtils<IQvXMLSettings>());
        ASSERT_TRUE(fSettings);
    }
    void TearDown() override
    {
        fSettings.reset();
        fEnv.reset();
    }

    std::string SectionValue(const char* section, const char* attribute)
    {
        InterfacePtr<IQvXMLElement> e(fSettings->GetElement(WideString(section)));
        WideString v;
        if (!e || !e->GetAttribute(WideString(attribute), v))
            return "<none>";
        return v.GetUTF8String();
    }

    std::unique_ptr<TessalyEnvironment> fEnv;
    InterfacePtr<IQvXMLSettings> fSettings;
};

std::string Settings(const char* where)
{
    return std::string("<QvSettings><Found where=\"") + where + "\"/></QvSettings>";
}

TEST_F(XMLSettingsTest, FoundInLocalThenRoamingThenCommon)
{
    struct Case
    {
        bool local, roaming, common;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, true, "local"},
        {false, true, true, "roaming"},
        {false, false, true, "common"},
        {true, false, true, "local"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kLocal) + "/Tessaly");
        std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kRoaming) + "/Tessaly");
        std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kCommon) + "/Tessaly");
        if (c.local)
            fEnv->WriteSettings(TessalyEnvironment::kLocal, Settings("local"));
        if (c.roaming)
            fEnv->WriteSettings(TessalyEnvironment::kRoaming, Settings("roaming"));
        if (c.common)
            fEnv->WriteSettings(TessalyEnvironment::kCommon, Settings("common"));
        fSettings->Refresh();
        PMString message;
        EXPECT_EQ(fSettings->GetError(message), 0);
        EXPECT_EQ(SectionValue("Found", "where"), c.expected);
    }
}

TEST_F(XMLSettingsTest, LoadErrors)
{
    PMString message("stale", PMString::kDontTranslateDuringCall);
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>"); // loads: no file anywhere
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsFileError);
    EXPECT_TRUE(message.IsEmpty());

    fEnv->WriteSettings(TessalyEnvironment::kRoaming, "<QvSettings><Logging level=\"2\"></QvSettings>");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsLoadError);
    EXPECT_EQ(message.GetUTF8String(), "Start-end tags mismatch");
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>");

    // A failed load is not retried until Refresh.
    fEnv->WriteSettings(TessalyEnvironment::kRoaming, "<QvSettings><Logging level=\"2\"/></QvSettings>");
    EXPECT_EQ(SectionValue("Logging", "level"), "<none>");
    fSettings->Refresh();
    EXPECT_EQ(SectionValue("Logging", "level"), "2");

    // The file goes away: the code says so and the document stays as it was.
    std::filesystem::remove_all(fEnv->FolderPath(TessalyEnvironment::kRoaming) + "/Tessaly");
    fSettings->Refresh();
    EXPECT_EQ(fSettings->GetError(message), kQvSettingsFileError);
    EXPECT_EQ(SectionValue("Logging", "level"), "2");
}

TEST_F(XMLSettingsTest, SectionsAreFoundExactlyAndFirstOfTheirName)
{
    fEnv->WriteSettings(TessalyEnvironment::kLocal,
                        "<QvSettings><?Logging pi?><Logging n=\"1\"/><Logging n=\"2\"/></QvSettings>");
    EXPECT_EQ(SectionValue("Logging", "n"), "1");
    EXPECT_EQ(SectionValue("logging", "n"), "<none>");
}

TEST_F(XMLSettingsTest, DumpWritesConfigurableSections)
{
    fEnv->WriteSettings(TessalyEnvironment::kLocal,
                        "<QvSettings>"
                        "<Logging allareas=\"1\" level=\"0\"><Area name=\"x\"/></Logging>"
                        "<Texty>abc</Texty>"
                        "<Both a=\"1\">text</Both>"
                        "<Orvel:Servers secret=\"1\"/><Orvel:ScriptingEvents/><Orvel:Palimor/><Orvel:Quillet/>"
                        "<!-- a comment --><Empty/>"
                        "</QvSettings>");
    fSettings->LogQvSettings();
    std::vector<std::string> lines = fEnv->ReadLogLines();
    std::vector<std::string> messages;
    for (const std::string& l : lines)
        messages.push_back(l.substr(l.find('\t') + 1));
    const std::vector<std::string> expected = {
        "<XMLSettings::LogQvSettings>",
        "  ===== Log all enabled configurable QvSettings =====",
        "  Logging allareas=[1] level=[0]",
        "  Texty abc",
        "  Both a=[1]",
        "  Empty",
        "  ====================================================",
        "</XMLSettings::LogQvSettings>",
    };
    EXPECT_EQ(messages, expected);
    InterfacePtr<IQvLogging> logging(TessalyEnvironment::QueryLogging());
    EXPECT_EQ(logging->GetIndent(), 0);
}

} // namespace
