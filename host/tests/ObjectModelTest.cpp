/*
 * Tests the host's object model: factories registered by implementation ID, class definitions that
 * map interface IDs to implementations, and boss objects whose implementations are built on first
 * query and destroyed with the boss. The fixture starts the host, zeroes two file-level records,
 * registers three test factories and defines kCounterBoss before each test, then stops the host
 * afterwards. The constructors and destructors of the test implementations write gLiving and
 * gDestroyed, so tests can see when implementations are made and the order in which they die.
 * Further tests cover the service registry, class inheritance, interfaces added to the session and
 * utilities bosses, and plug-in loading errors.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "Host.h"
#include "IObjectModel.h"
#include "ISession.h"
#include "IServiceRegistry.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

#include <gtest/gtest.h>

// Interfaces stay outside the unnamed namespace (a caller's view of the hierarchy must not look complete).
enum : uint32 { IID_ICOUNTER = 0x7E010, IID_INAME = 0x7E011 };

// Test interface under IID_ICOUNTER; Counter implements it by returning 1, 2, 3 and so on from
// successive calls on one object.
class IObjectModelTestCounter : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICOUNTER);
    virtual int Next() = 0;
};

// Test interface under IID_INAME; NameImpl returns a fixed string that shows which implementation
// ID answered.
class IObjectModelTestName : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_INAME);
    virtual std::string GetName() const = 0;
};

namespace {

const PluginID kTestPlugin(0x7E001);
const ClassID kCounterBoss(0x7E002);
enum : uint32 { kCounterImpl = 0x7E020, kNameImpl = 0x7E021, kOtherNameImpl = 0x7E022 };

// Number of test implementations alive now. Each constructor adds one, each destructor takes one
// away, and SetUp resets it to zero.
int gLiving = 0;
// Implementation IDs in the order their objects were destroyed, so a test can check teardown
// order.
std::vector<uint32> gDestroyed;

// Each instance keeps its own count, so two queries that return the same object continue one
// sequence rather than restarting it.
class Counter : public CPMUnknown<IObjectModelTestCounter>
{
public:
    explicit Counter(IPMUnknown* boss) : CPMUnknown<IObjectModelTestCounter>(boss) { ++gLiving; }
    ~Counter() override
    {
        --gLiving;
        gDestroyed.push_back(kCounterImpl);
    }
    int Next() override { return ++fValue; }

private:
    int fValue = 0;
};

// One template serves two implementation IDs. Impl picks the string GetName returns ("first" for
// kNameImpl, "second" otherwise) and the ID recorded on destruction.
template <uint32 Impl>
class NameImpl : public CPMUnknown<IObjectModelTestName>
{
public:
    explicit NameImpl(IPMUnknown* boss) : CPMUnknown<IObjectModelTestName>(boss) { ++gLiving; }
    ~NameImpl() override
    {
        --gLiving;
        gDestroyed.push_back(Impl);
    }
    std::string GetName() const override { return Impl == kNameImpl ? "first" : "second"; }
};

// Registers T's create, destroy and size functions under impl for kTestPlugin; the remaining
// arguments are passed as nullptr and zeros.
template <class T>
void Register(uint32 impl)
{
    GetObjectModelInstance()->RegisterFactory(kTestPlugin, ImplementationID(impl), &CreateImplementation<T>,
                                              &DestroyImplementation<T>, &SizeOfImplementation<T>, nullptr, 0, 0);
}

class ObjectModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        gLiving = 0;
        gDestroyed.clear();
        Register<Counter>(kCounterImpl);
        Register<NameImpl<kNameImpl>>(kNameImpl);
        Register<NameImpl<kOtherNameImpl>>(kOtherNameImpl);
        // kCounterBoss maps the counter interface to Counter and the name interface to the "first"
        // implementation; later tests define further classes beside it or derived from it.
        ClassDefinition def;
        def.id = kCounterBoss;
        def.plugin = kTestPlugin;
        def.interfaces[PMIID(IID_ICOUNTER)] = ImplementationID(kCounterImpl);
        def.interfaces[PMIID(IID_INAME)] = ImplementationID(kNameImpl);
        ObjectModel::Instance().DefineClass(def);
    }
    void TearDown() override { Host::Stop(); }
};

TEST_F(ObjectModelTest, AnImplementationIDTakenTwiceIsReported)
{
    // The host's own implementations and the fixture's each have an ID of their own.
    EXPECT_TRUE(ObjectModel::Instance().DuplicateRegistrations().empty());
    Register<Counter>(kCounterImpl); // the same factory again is no clash
    EXPECT_TRUE(ObjectModel::Instance().DuplicateRegistrations().empty());
    // A different factory (the second name) under kNameImpl's ID is a clash, reported once under
    // that ID.
    Register<NameImpl<kOtherNameImpl>>(kNameImpl);
    ASSERT_EQ(ObjectModel::Instance().DuplicateRegistrations().size(), 1u);
    EXPECT_EQ(ObjectModel::Instance().DuplicateRegistrations()[0], ImplementationID(kNameImpl));
}

TEST_F(ObjectModelTest, ImplementationsShareTheBossAndDieWithIt)
{
    {
        InterfacePtr<IObjectModelTestCounter> counter(CreateObject2<IObjectModelTestCounter>(kCounterBoss));
        ASSERT_TRUE(counter);
        EXPECT_EQ(gLiving, 1); // made on first request
        EXPECT_EQ(counter->Next(), 1);
        // Querying another interface through an existing pointer reaches the same boss and builds
        // the name implementation on demand, which brings gLiving to 2.
        InterfacePtr<IObjectModelTestName> name(counter, PMIID(IID_INAME));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetName(), "first");
        InterfacePtr<IObjectModelTestCounter> again(name, PMIID(IID_ICOUNTER));
        // Querying back returns the same Counter object, as the equal pointers and Next continuing
        // from 1 to 2 both show.
        EXPECT_EQ(again.get(), counter.get());
        EXPECT_EQ(again->Next(), 2);
        EXPECT_EQ(gLiving, 2);
        // An interface ID the class does not list gives a null pointer.
        InterfacePtr<IObjectModelTestName> missing(counter, PMIID(0x7E0FF));
        EXPECT_FALSE(missing);
    }
    EXPECT_EQ(gLiving, 0);
    EXPECT_EQ(gDestroyed, (std::vector<uint32>{kNameImpl, kCounterImpl})); // reverse order of creation
}

TEST_F(ObjectModelTest, UnknownClassesAndInterfacesGiveNull)
{
    EXPECT_EQ(CreateObject(ClassID(0x7E0FF), PMIID(IID_ICOUNTER)), nullptr);
    EXPECT_EQ(CreateObject(kCounterBoss, PMIID(0x7E0FF)), nullptr);
    EXPECT_EQ(gLiving, 0);
}

TEST_F(ObjectModelTest, AnyClassCanBeMadeThroughTheUnknownInterface)
{
    EXPECT_EQ(CreateObject(ClassID(0x7E0FF), PMIID(IID_IPMUNKNOWN)), nullptr);
    {
        InterfacePtr<IPMUnknown> object(CreateObject(kCounterBoss, PMIID(IID_IPMUNKNOWN)));
        ASSERT_TRUE(object);
        EXPECT_EQ(gLiving, 0) << "no implementation is made for it";
        InterfacePtr<IObjectModelTestCounter> counter(object, PMIID(IID_ICOUNTER));
        ASSERT_TRUE(counter);
        InterfacePtr<IPMUnknown> same(counter, PMIID(IID_IPMUNKNOWN));
        EXPECT_EQ(same.get(), object.get());
        // BossObject::FromInterface recovers the boss behind an interface pointer, and the boss
        // reports the class it was created as.
        EXPECT_EQ(BossObject::FromInterface(object)->GetClass(), kCounterBoss);
    }
    EXPECT_EQ(gLiving, 0);
}

TEST_F(ObjectModelTest, TheServiceRegistryGivesOneObjectOfTheDefaultProvider)
{
    const ServiceID service(0x7E0F0);
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), PMIID(IID_ISERVICEREGISTRY));
    ASSERT_TRUE(registry);
    // Before any provider is added, the service has none: the default is null and the count is
    // zero.
    EXPECT_EQ(registry->QueryDefaultServiceProvider(service), nullptr);
    EXPECT_EQ(registry->GetServiceProviderCount(service), 0);

    ClassDefinition other;
    other.id = ClassID(0x7E004);
    other.interfaces[PMIID(IID_INAME)] = ImplementationID(kOtherNameImpl);
    ObjectModel::Instance().DefineClass(other);
    // kCounterBoss is added first, so it becomes the default. The second class lists only the name
    // interface, so the counter query below shows which class was chosen.
    ObjectModel::Instance().AddServiceProvider(service, kCounterBoss);
    ObjectModel::Instance().AddServiceProvider(service, other.id);
    EXPECT_EQ(registry->GetServiceProviderCount(service), 2);

    InterfacePtr<IPMUnknown> provider(registry->QueryDefaultServiceProvider(service));
    ASSERT_TRUE(provider);
    InterfacePtr<IObjectModelTestCounter> counter(provider, PMIID(IID_ICOUNTER));
    ASSERT_TRUE(counter) << "the first provider class is the default";
    EXPECT_EQ(counter->Next(), 1);
    // A second query must return the same provider object: its counter goes on from 1 to 2 instead
    // of starting over.
    InterfacePtr<IObjectModelTestCounter> again(
        InterfacePtr<IPMUnknown>(registry->QueryDefaultServiceProvider(service)), PMIID(IID_ICOUNTER));
    EXPECT_EQ(again->Next(), 2) << "the same object for every caller";
}

TEST_F(ObjectModelTest, ClassesInheritTheirParentsInterfaces)
{
    ClassDefinition child;
    child.id = ClassID(0x7E003);
    // The child lists only the name interface, mapped to the second implementation, and gets the
    // counter from kCounterBoss. Getting "second" shows that the child's own entry wins over the
    // parent's kNameImpl.
    child.parent = kCounterBoss;
    child.interfaces[PMIID(IID_INAME)] = ImplementationID(kOtherNameImpl);
    ObjectModel::Instance().DefineClass(child);
    InterfacePtr<IObjectModelTestName> name(CreateObject2<IObjectModelTestName>(ClassID(0x7E003)));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->GetName(), "second");
    InterfacePtr<IObjectModelTestCounter> counter(name, PMIID(IID_ICOUNTER));
    EXPECT_TRUE(counter);
}

TEST_F(ObjectModelTest, TestsStandInForOtherPlugInsOnSessionAndUtils)
{
    EXPECT_EQ(UtilsBoss::QueryUtils(PMIID(IID_INAME)), nullptr);
    // Adds the name interface to the live utilities boss object only; removing it below makes
    // QueryUtils return null again.
    Host::UtilsBossObject()->AddInterface(PMIID(IID_INAME), ImplementationID(kOtherNameImpl));
    {
        InterfacePtr<IObjectModelTestName> name(UtilsBoss::QueryUtils<IObjectModelTestName>());
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetName(), "second");
    }
    Host::UtilsBossObject()->RemoveInterface(PMIID(IID_INAME));
    EXPECT_EQ(UtilsBoss::QueryUtils(PMIID(IID_INAME)), nullptr);

    ISession* session = GetExecutionContextSession();
    ASSERT_NE(session, nullptr);
    // The session boss gets the counter the same way, and the session pointer itself is the
    // starting interface for the query.
    Host::SessionBoss()->AddInterface(PMIID(IID_ICOUNTER), ImplementationID(kCounterImpl));
    InterfacePtr<IObjectModelTestCounter> counter(session, PMIID(IID_ICOUNTER));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Next(), 1);
    EXPECT_EQ(gLiving, 2); // the removed utilities object lives until its boss dies
}

TEST_F(ObjectModelTest, AddInsReachLiveObjectsOfTheClass)
{
    EXPECT_EQ(UtilsBoss::QueryUtils(PMIID(IID_ICOUNTER)), nullptr);
    // Adding to the class rather than to one object also reaches the utilities boss that already
    // exists.
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ICOUNTER), ImplementationID(kCounterImpl));
    InterfacePtr<IObjectModelTestCounter> counter(UtilsBoss::QueryUtils<IObjectModelTestCounter>());
    EXPECT_TRUE(counter);
}

TEST_F(ObjectModelTest, StopDestroysSessionObjects)
{
    Host::SessionBoss()->AddInterface(PMIID(IID_ICOUNTER), ImplementationID(kCounterImpl));
    InterfacePtr<IObjectModelTestCounter> counter(GetExecutionContextSession(), PMIID(IID_ICOUNTER));
    // Releasing the pointer does not free the implementation: it lives as long as the session
    // boss, as gLiving still being 1 shows.
    counter.reset();
    EXPECT_EQ(gLiving, 1);
    // Stopping the host inside the test destroys the session boss and its implementations, and
    // TearDown then calls Stop a second time.
    Host::Stop();
    EXPECT_EQ(gLiving, 0);
    EXPECT_EQ(GetExecutionContextSession(), nullptr);
    EXPECT_EQ(UtilsBoss::QueryUtils(PMIID(IID_ICOUNTER)), nullptr);
}

// Runs without the fixture, so it starts and stops the host itself. A missing file fails with a
// message, and a missing folder gives exactly one error entry.
TEST(HostLoader, ReportsBadModules)
{
    Host::Start();
    std::string error;
    EXPECT_FALSE(Host::LoadPlugIn("/nonexistent/Nothing.so", error));
    EXPECT_FALSE(error.empty());
    const auto errors = Host::LoadPlugInsIn("/nonexistent-folder");
    EXPECT_EQ(errors.size(), 1u);
    Host::Stop();
}

} // namespace
