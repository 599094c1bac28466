// The library's calling rules that the command line never breaks: size queries, handles, contexts, order.
#include "PlugroveCoreLib.h"

#include <Poco/DateTime.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class CoreLibApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "corelib-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setenv("PLATFORM_LOCAL_APPDATA", (root + "/local").c_str(), 1);
        ::setenv("PLATFORM_COMMON_APPDATA", (root + "/common").c_str(), 1);
        fs::create_directories(root + "/common/Korvane/Plugrove Nb");
        std::ofstream(root + "/common/Korvane/Plugrove Nb/Products.json")
            << R"JSON({"products":[{"name":"P1","displayName":"Product (ver 1)","family":"Product"}]})JSON";
        std::memset(context, 0, sizeof context);
    }

    void TearDown() override
    {
        PlugroveTerminate();
        fs::remove_all(root);
    }

    std::string MakePackage(const std::string& name)
    {
        const std::string path = root + "/" + name + ".vxq";
        std::ofstream out(path, std::ios::binary);
        Poco::Zip::Compress compress(out, true);
        std::istringstream manifest("{\"id\":\"com." + name + "\",\"name\":\"" + name +
                                    "\",\"version\":\"1.0\",\"products\":[\"P1\"]}");
        compress.addFile(manifest, Poco::DateTime(), Poco::Path("manifest.json"));
        compress.close();
        return path;
    }

    std::string root;
    unsigned char context[kPlugroveContextSize];
};

TEST_F(CoreLibApiTest, RecordLayoutsAreFixed)
{
    EXPECT_EQ(sizeof(PlugroveExtensionMetadata), 8892u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, name), 4u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, version), 516u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, enabled), 1828u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, id), 8380u);
    EXPECT_EQ(offsetof(PlugroveExtensionMetadata, storeName), 8636u);
    EXPECT_EQ(sizeof(PlugroveUpdateInfo), 6472u);
    EXPECT_EQ(offsetof(PlugroveUpdateInfo, name), 8u);
    EXPECT_EQ(offsetof(PlugroveUpdateInfo, version), 264u);
}

TEST_F(CoreLibApiTest, CallsBeforeInitAndWithForeignContextsAreRefused)
{
    std::uint32_t count = 0;
    EXPECT_EQ(PlugroveGetCountOfProduct(&count), kPlugroveNotInitialized);
    EXPECT_EQ(PlugroveTerminate(), kPlugroveOk);
    ASSERT_EQ(PlugroveInit("en_US", "Nb", "Test", "1.0", context), kPlugroveOk);
    EXPECT_EQ(PlugroveInit("en_US", "Nb", "Test", "1.0", context), kPlugroveAlreadyInitialized);
    std::int32_t handle = -1;
    const std::string path = MakePackage("alpha");
    EXPECT_EQ(PlugroveInstallExtension(path.c_str(), context + kPlugroveEnableContext, &handle),
              kPlugroveInvalidContext);
    ASSERT_EQ(PlugroveInstallExtension(path.c_str(), context + kPlugroveInstallContext, &handle), kPlugroveOk);
    EXPECT_EQ(PlugroveDisableExtension(handle, context + kPlugroveEnableContext), kPlugroveInvalidContext);
    EXPECT_EQ(PlugroveDisableExtension(handle, context + kPlugroveDisableContext), kPlugroveOk);
    EXPECT_EQ(PlugroveGetUpdateInfoByExtId(handle, nullptr), kPlugroveInvalidArgument);
    PlugroveUpdateInfo info;
    EXPECT_EQ(PlugroveGetUpdateInfoByExtId(handle, &info), kPlugroveUpdateCheckNotRun);
    EXPECT_EQ(PlugroveWaitUpdateComplete(), kPlugroveUpdateCheckNotRun);
}

TEST_F(CoreLibApiTest, TextsAreFetchedBySizeQueryThenFill)
{
    ASSERT_EQ(PlugroveInit("", "Nb", "Test", "1.0", context), kPlugroveOk);
    std::int32_t handle = -1;
    ASSERT_EQ(PlugroveInstallExtension(MakePackage("beta").c_str(), context + kPlugroveInstallContext, &handle),
              kPlugroveOk);
    std::uint32_t size = 0;
    ASSERT_EQ(PlugroveGetExtensionName(handle, 0, nullptr, &size), kPlugroveOk);
    EXPECT_EQ(size, 5u);
    char small[4] = {};
    EXPECT_EQ(PlugroveGetExtensionName(handle, sizeof small, small, &size), kPlugroveBufferTooSmall);
    char buffer[5];
    ASSERT_EQ(PlugroveGetExtensionName(handle, sizeof buffer, buffer, &size), kPlugroveOk);
    EXPECT_STREQ(buffer, "beta");
    // Handles are never 0, so a zero-filled handle array entry is no extension.
    EXPECT_EQ(PlugroveGetExtensionName(0, 0, nullptr, &size), kPlugroveInvalidHandle);
    EXPECT_EQ(PlugroveGetExtensionName(handle + 1, 0, nullptr, &size), kPlugroveInvalidHandle);

    // A handle whose extension was removed no longer resolves.
    ASSERT_EQ(PlugroveRemoveExtension(handle, context + kPlugroveRemoveContext), kPlugroveOk);
    EXPECT_EQ(PlugroveGetExtensionName(handle, 0, nullptr, &size), kPlugroveExtensionNotFound);
}

// The registry is kept between calls while the file is unchanged; an edit in place is seen at once.
TEST_F(CoreLibApiTest, RegistryEditedBetweenCallsIsReadAgain)
{
    ASSERT_EQ(PlugroveInit("", "Nb", "Test", "1.0", context), kPlugroveOk);
    std::int32_t handle = -1;
    ASSERT_EQ(PlugroveInstallExtension(MakePackage("alpha").c_str(), context + kPlugroveInstallContext, &handle),
              kPlugroveOk);
    char name[16] = {};
    std::uint32_t size = 0;
    ASSERT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveOk);
    EXPECT_STREQ(name, "alpha");

    const std::string registry = root + "/local/Korvane/Plugrove Nb/Extensions/registry.json";
    std::string text;
    {
        std::ifstream in(registry, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::size_t at = text.find("\"name\": \"alpha\"");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 15, "\"name\": \"omega\""); // same size, same file
    std::ofstream(registry, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveOk);
    EXPECT_STREQ(name, "omega");
    std::int32_t byName = -1;
    EXPECT_EQ(PlugroveGetExtensionHandleByName("omega", &byName), kPlugroveOk);
    EXPECT_EQ(byName, handle);

    std::ofstream(registry, std::ios::binary | std::ios::trunc) << "{\"extensions\":[{\"id\":\"../x\"}]}";
    EXPECT_EQ(PlugroveGetExtensionName(handle, sizeof name, name, &size), kPlugroveRegistryDamaged);
}

TEST_F(CoreLibApiTest, EveryStatusHasAText)
{
    for (std::int32_t status = -40; status <= 2; ++status)
        EXPECT_NE(PlugroveGetMessage(status), nullptr);
    EXPECT_STREQ(PlugroveGetMessage(kPlugroveNotForAllUsers), "The extension cannot be installed for all users");
    EXPECT_STREQ(PlugroveGetMessage(12345), "Unknown status");
}

} // namespace
