/*
 * Tests the plug-in frame by starting the host, opening the probe module with dlopen and fetching
 * its object through the exported GetPlugIn. Each test gets a fresh host and handle from SetUp;
 * TearDown stops the host and then closes the module. The cases check the module's dynamic symbol
 * table, the fixed answers and the ID round trip, and the resource file path. They also check that
 * registration does nothing without a session or object model, and that implementations are
 * reachable through bosses after the host loads the module.
 */
#include "Host.h"
#include "IObjectModel.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "IProbe.h"

namespace {

const PluginID kProbePlugin(0x7F001);

class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        // RTLD_NOW resolves every symbol at open, so an unresolved one fails here with dlerror's
        // message, and RTLD_LOCAL keeps the probe's symbols private.
        handle = dlopen(FRAMEPROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto get = reinterpret_cast<GetPlugInFunc>(dlsym(handle, "GetPlugIn"));
        ASSERT_NE(get, nullptr);
        plugIn = get();
        ASSERT_NE(plugIn, nullptr);
    }
    void TearDown() override
    {
        Host::Stop();
        // The check matters because a failed ASSERT in SetUp leaves the handle null, while
        // TearDown still runs.
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    IPlugIn* plugIn = nullptr;
};

std::vector<uint32> Ids(const std::vector<ImplementationID>& v)
{
    std::vector<uint32> out;
    for (ImplementationID i : v)
        out.push_back(i.Get());
    return out;
}

TEST_F(FrameTest, ModuleExportsOnlyGetPlugIn)
{
    FILE* nm = popen("nm -D --defined-only " FRAMEPROBE_MODULE, "r");
    ASSERT_NE(nm, nullptr);
    std::vector<std::string> exported;
    char line[512];
    while (fgets(line, sizeof line, nm)) {
        std::string l(line);
        // The symbol name follows the last space and runs up to the trailing newline;
        // "0000000000001130 T GetPlugIn\n" yields "GetPlugIn".
        exported.push_back(l.substr(l.find_last_of(' ') + 1, l.find_last_not_of("\n") - l.find_last_of(' ')));
    }
    pclose(nm);
    EXPECT_EQ(exported, std::vector<std::string>{"GetPlugIn"});
}

TEST_F(FrameTest, FixedAnswersAndPluginId)
{
    EXPECT_TRUE(plugIn->IsCompatible(0));
    // Any host version, negative included, is accepted.
    EXPECT_TRUE(plugIn->IsCompatible(-5));
    EXPECT_TRUE(plugIn->CanLoad());
    EXPECT_FALSE(plugIn->IsLoadOnDemand());
    EXPECT_TRUE(plugIn->CanUnload());
    plugIn->Terminate();

    plugIn->SetPluginID(PluginID(0));
    EXPECT_EQ(plugIn->GetPluginID().Get(), 0u);
    plugIn->SetPluginID(PluginID(0x1234));
    EXPECT_EQ(plugIn->GetPluginID().Get(), 0x1234u);
}

TEST_F(FrameTest, ResourceFileIsTheModuleItself)
{
    char* real = realpath(FRAMEPROBE_MODULE, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(plugIn->GetResourceFile().GetPath(), real);
    free(real);
}

TEST_F(FrameTest, NothingRegisteredWithoutSessionOrObjectModel)
{
    // Without the object-model interface on the session boss, Register returns after its first
    // query.
    Host::SessionBoss()->RemoveInterface(PMIID(IID_IOBJECTMODEL));
    plugIn->Register(static_cast<int32>(kProbePlugin.Get()));
    EXPECT_TRUE(ObjectModel::Instance().RegisteredBy(kProbePlugin).empty());

    // With the host stopped there is no execution-context session, so Register takes its first
    // early return; TearDown stops the host again afterwards.
    Host::Stop();
    ASSERT_EQ(GetExecutionContextSession(), nullptr);
    plugIn->Register(static_cast<int32>(kProbePlugin.Get()));
    EXPECT_TRUE(ObjectModel::Instance().RegisteredBy(kProbePlugin).empty());
}

TEST_F(FrameTest, RegistersRecordsInReverseOrderOfAddition)
{
    plugIn->Register(static_cast<int32>(kProbePlugin.Get()));
    // The expected order is the reverse of the probe's A, B, C definitions.
    EXPECT_EQ(Ids(ObjectModel::Instance().RegisteredBy(kProbePlugin)),
              (std::vector<uint32>{0x7F0C1, 0x7F0B1, 0x7F0A1}));
    FactoryInfo info;
    ASSERT_TRUE(ObjectModel::Instance().FindFactory(ImplementationID(0x7F0A1), info));
    EXPECT_EQ(info.plugin, kProbePlugin);
    // The probe's factories carry no read-write function but do report a nonzero object size.
    EXPECT_EQ(info.readWrite, nullptr);
    ASSERT_NE(info.size, nullptr);
    EXPECT_GT(info.size(), 0);
}

TEST_F(FrameTest, LoadedThroughTheHostItsImplementationsLiveOnBosses)
{
    std::string error;
    ASSERT_TRUE(Host::LoadPlugIn(FRAMEPROBE_MODULE, error)) << error;
    // Loading through the host sets the plug-in ID, which the module's own object then reports.
    EXPECT_EQ(plugIn->GetPluginID(), kProbePlugin);

    // C is reached as a utils interface, and A and B on a boss of class 0x7F002; C is not on that
    // boss, so the last query comes back empty.
    InterfacePtr<IProbe> c(static_cast<IProbe*>(UtilsBoss::QueryUtils(PMIID(0x7F0C0))));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Letter(), 'C');

    InterfacePtr<IProbe> a(static_cast<IProbe*>(CreateObject(ClassID(0x7F002), PMIID(0x7F0A0))));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Letter(), 'A');
    InterfacePtr<IProbe> b(a, PMIID(0x7F0B0));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Letter(), 'B');
    InterfacePtr<IProbe> none(a, PMIID(0x7F0C0));
    EXPECT_FALSE(none);
}

} // namespace
