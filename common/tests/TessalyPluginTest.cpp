/*
 * Starts a fresh host and loads the plug-in before each test, then stops the host afterwards. The
 * tests check the plug-in's entry and two of its registered implementations, the wide string list
 * data object, and the error strings the plug-in supplies.
 */
#include "ErrorUtils.h"
#include "Host.h"
#include "IQvWideStringListData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "StringUtils.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

class TessalyPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(TESSALY_MODULE, error)) << error;
    }
    void TearDown() override { Host::Stop(); }
};

TEST_F(TessalyPlugin, LoadsAndRegistersItsImplementations)
{
    ASSERT_EQ(Host::LoadedPlugIns().size(), 1u);
    EXPECT_EQ(Host::LoadedPlugIns()[0].name, "Tessaly");
    EXPECT_EQ(Host::LoadedPlugIns()[0].id, PluginID(kTessalyPluginID));
    const auto impls = ObjectModel::Instance().RegisteredBy(PluginID(kTessalyPluginID));
    for (uint32 id : {kWideStringListDataImpl, kErrorStringServiceImpl})
        EXPECT_NE(std::find(impls.begin(), impls.end(), ImplementationID(id)), impls.end()) << std::hex << id;
}

TEST_F(TessalyPlugin, WideStringListData)
{
    InterfacePtr<IQvWideStringListData> data(
        CreateObject2<IQvWideStringListData>(ClassID(kQvWideStringListDataBoss)));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->GetStringList().empty());

    K2Vector<WideString> three{WideString("a"), WideString("b"), WideString("c")};
    data->SetStringList(three);
    // Clearing the source after setting shows that the object holds its own copy.
    three.clear();
    ASSERT_EQ(data->GetStringList().size(), 3u);
    EXPECT_EQ(data->GetStringList()[2], WideString("c"));

    // Setting the list to itself must keep all three entries.
    data->SetStringList(data->GetStringList()); // itself: unchanged
    EXPECT_EQ(data->GetStringList().size(), 3u);

    data->SetStringList(K2Vector<WideString>());
    EXPECT_TRUE(data->GetStringList().empty());
}

TEST_F(TessalyPlugin, ErrorStringsComeFromItsTable)
{
    PMString text = ErrorUtils::PMGetErrorString(kQvSettingsLoadError);
    text.Translate();
    // Fills the parameter into the translated template; kDontTranslateDuringCall keeps the
    // parameter text exactly as given.
    StringUtils::ReplaceStringParameters(&text, PMString("bad token at 3", PMString::kDontTranslateDuringCall));
    EXPECT_EQ(text.GetUTF8String(), "The settings file could not be loaded: bad token at 3");

    // The text expected for this code is just its number in hex.
    EXPECT_EQ(ErrorUtils::PMGetErrorString(0x58A99).GetUTF8String(), "Error 0x58A99");
}

} // namespace
