/*
 * Checks the host's time, threading, command-line, locale and int-data services against fixed
 * inputs. The UTCZone fixture pins TZ to UTC and calls tzset, so local-time splits give the same
 * hours on any machine. Its TearDown releases any fixed HostClock and drops the TZ override, so
 * clock and zone changes stay inside the test that made them. Tests outside the fixture put back
 * the shared state they change before they return.
 */
#include "CommandLineArgs.h"
#include "GlobalTime.h"
#include "MemoryXferBytes.h"
#include "StreamUtil.h"
#include "Host.h"
#include "IDThreading.h"
#include "IDTime.h"
#include "IIntData.h"
#include "InterfacePtr.h"
#include "LocaleSetting.h"
#include "ObjectModel.h"
#include "ScopedEnv.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>

namespace {

class UTCZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The override is held in an optional so TearDown can destroy it before calling tzset
        // again. tzset has to follow every TZ change, or the C library keeps using the old zone.
        fTimeZone.emplace("TZ", "UTC");
        tzset();
    }
    void TearDown() override
    {
        // Releasing here returns CurrentTime to the real clock even when a test fails between its
        // Fix and its own Release.
        HostClock::Release();
        fTimeZone.reset();
        tzset();
    }
    std::optional<testkit::ScopedEnv> fTimeZone;
};

TEST_F(UTCZone, IDTimeSplitsAndRebuildsLocalTime)
{
    // 123456700 ns is 1234567 ticks of 100 ns past the whole second.
    const IDTime t = IDTime::FromUnixSeconds(1709647629, 123456700); // 2024-03-05 14:07:09.1234567
    int32 y, mo, d, h, mi, s;
    t.GetTime(&y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ((std::vector<int32>{y, mo, d, h, mi, s}), (std::vector<int32>{2024, 3, 5, 14, 7, 9}));
    IDTime rebuilt;
    ASSERT_TRUE(rebuilt.SetTime(y, mo, d, h, mi, s));
    // SetTime takes whole seconds, so rebuilt lacks the fraction. The 1234567 leftover ticks
    // divided by 10000 ticks per ms give 123 in integer division.
    EXPECT_EQ((t - rebuilt) / kIDTimeTicksPerMs, 123u);
    EXPECT_EQ(rebuilt.ToUnixSeconds(), 1709647629);
    EXPECT_EQ(IDTime::FromUnixSeconds(0).GetTicks(), 116444736000000000ULL); // 1970 counted from 1601

    // Under POSIX rules "CET-1" is one hour east of UTC, so the same instant reads 15 h instead of
    // 14. The null pointers show that GetTime fills only the fields asked for.
    const testkit::ScopedEnv central("TZ", "CET-1");
    tzset();
    t.GetTime(nullptr, nullptr, nullptr, &h, nullptr, nullptr);
    EXPECT_EQ(h, 15);
}

TEST_F(UTCZone, HostClockCanBeFixedAndMoved)
{
    IDTime now;
    now.CurrentTime();
    // Any real clock reading is past 1700000000 seconds, which tells real time apart from the
    // fixed value below.
    EXPECT_GT(now.ToUnixSeconds(), 1700000000);
    HostClock::Fix(IDTime::FromUnixSeconds(1000));
    // 25 ms at 10000 ticks per ms moves the fixed clock by 250000 ticks, the amount checked next.
    HostClock::Advance(25 * kIDTimeTicksPerMs);
    now.CurrentTime();
    EXPECT_EQ(now.GetTicks(), IDTime::FromUnixSeconds(1000).GetTicks() + 250000);
    HostClock::Release();
    now.CurrentTime();
    EXPECT_GT(now.ToUnixSeconds(), 1700000000);
}

TEST_F(UTCZone, GlobalTimeReadsTheHostClockAndStreamsAsSixtyFourBits)
{
    GlobalTime none;
    EXPECT_FALSE(none.IsValid());

    HostClock::Fix(IDTime::FromUnixSeconds(1709647629));
    GlobalTime stamp;
    stamp.CurrentTime();
    EXPECT_TRUE(stamp.IsValid());
    EXPECT_EQ(stamp.ToIDTime().ToUnixSeconds(), 1709647629);
    // One tick is the smallest step. GetTime reports in the same unit, so the difference is 1.
    HostClock::Advance(1);
    GlobalTime later;
    later.CurrentTime();
    EXPECT_LT(stamp, later);
    EXPECT_EQ(later.GetTime() - stamp.GetTime(), 1u);

    // The writing stream lives in its own scope so that it is released before the bytes are read.
    MemoryXferBytes bytes;
    {
        InterfacePtr<IPMStream> out(StreamUtil::CreateMemoryStreamWrite(&bytes));
        later.ReadWrite(out);
        none.ReadWrite(out);
    }
    // Each value takes 8 bytes, the invalid one included.
    ASSERT_EQ(bytes.Bytes().size(), 16u);
    // The non-default starting values show that ReadWrite overwrites them, even with the invalid
    // state.
    GlobalTime back(7), empty(9);
    {
        MemoryXferBytes in(bytes.Bytes());
        InterfacePtr<IPMStream> s(StreamUtil::CreateMemoryStreamRead(&in));
        back.ReadWrite(s);
        empty.ReadWrite(s);
    }
    EXPECT_EQ(back, later);
    EXPECT_EQ(empty, none);
}

TEST(IDThreading, ContextsAreNumberedPerThreadAndSettable)
{
    const uint32 mine = IDThreading::CurrentExecutionContextId();
    EXPECT_EQ(IDThreading::CurrentExecutionContextId(), mine);
    EXPECT_TRUE(IDThreading::IsMainThreadDomain());

    std::set<uint32> others;
    bool otherIsMain = true;
    // Each thread is joined before the next one starts, so the shared set and flag are never
    // touched by two threads at once.
    for (int i = 0; i < 3; ++i)
        std::thread([&] {
            others.insert(IDThreading::CurrentExecutionContextId());
            otherIsMain = otherIsMain && IDThreading::IsMainThreadDomain();
            IDThreading::SetMainThreadDomain(kTrue);
            EXPECT_TRUE(IDThreading::IsMainThreadDomain());
        }).join();
    // Three distinct IDs, none equal to the main thread's, so each thread gets its own number.
    EXPECT_EQ(others.size(), 3u);
    EXPECT_EQ(others.count(mine), 0u);
    EXPECT_FALSE(otherIsMain);

    IDThreading::SetCurrentExecutionContextId(77);
    IDThreading::SetMainThreadDomain(kFalse);
    EXPECT_EQ(IDThreading::CurrentExecutionContextId(), 77u);
    EXPECT_FALSE(IDThreading::IsMainThreadDomain());
    // Setting 0 drops the override, so the thread reads its own number again. Clearing the domain
    // likewise brings back the main-thread answer.
    IDThreading::SetCurrentExecutionContextId(0);
    IDThreading::ClearMainThreadDomain();
    EXPECT_EQ(IDThreading::CurrentExecutionContextId(), mine);
    EXPECT_TRUE(IDThreading::IsMainThreadDomain());
}

TEST(CommandLineArgs, InstanceNumber)
{
    struct Case
    {
        std::vector<std::string> args;
        int32 instance;
    };
    // The accepted forms are "-instance N", "--instance=N" and "--instance N", negatives included.
    // A missing value, trailing characters or a number beyond int32 all give 0.
    const Case cases[] = {
        {{"pagemont", "-instance", "3"}, 3},
        {{"pagemont", "--instance=12"}, 12},
        {{"pagemont", "--instance", "-4"}, -4},
        {{"pagemont"}, 0},
        {{"pagemont", "-instance"}, 0},
        {{"pagemont", "-instance", "3x"}, 0},
        {{"pagemont", "-instance", "99999999999"}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineArgs(c.args).GetInstanceNumber(), c.instance) << c.args.size();
}

TEST(LocaleSetting, ProductIsSettable)
{
    // Only the high byte of the product code is compared, since the low byte carries a variant
    // such as the 0x12 set below.
    EXPECT_EQ(WLocaleSetting::GetLocale().GetProductFS() & 0xFF00, kPagemontProductFS);
    WLocaleSetting::SetLocale(PMLocaleId(kScrivantProductFS | 0x12, 0x0407));
    EXPECT_EQ(WLocaleSetting::GetLocale().GetProductFS(), kScrivantProductFS | 0x12);
    EXPECT_EQ(WLocaleSetting::GetLocale().GetUserInterfaceId(), 0x0407);
    // Puts back a default locale so that later tests do not see the changed product.
    WLocaleSetting::SetLocale(PMLocaleId());
}

TEST(IntData, HostImplementationBindsToABoss)
{
    Host::Start();
    const PMIID datum(0x7E001);
    Host::SessionBoss()->AddInterface(datum, ImplementationID(kIntDataImpl));
    {
        InterfacePtr<IIntData> a(static_cast<IIntData*>(Host::SessionBoss()->QueryInterface(datum)));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetInt(), 0);
        a->Set(5);
        InterfacePtr<IIntData> b(static_cast<IIntData*>(Host::SessionBoss()->QueryInterface(datum)));
        // b sees the 5 written through a, so both queries share one value.
        EXPECT_EQ(b->GetInt(), 5);
    }
    Host::Stop();
}

} // namespace
