/*
 * Checks the profiling timer's log lines and its nesting depth, which is kept in an integer datum
 * on the session. The fixture scopes UTC and fixes the host clock before loading the environment,
 * then turns on logging for the Profile_outer and Profile_inner areas. TearDown undoes these in
 * reverse order. The clock moves only when a test advances it, so elapsed times are exact.
 * Messages returns each logged line without its tab-separated prefix, and the tests match those
 * lines against the profile format.
 */
#include "Host.h"
#include "IDTime.h"
#include "IIntData.h"
#include "ISession.h"
#include "QvTimer.h"
#include "TessalyFixture.h"

#include <gtest/gtest.h>

namespace {

class QvTimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fUTC.reset(new ScopedUTC);
        HostClock::Fix(IDTime::FromUnixSeconds(1709647629));
        fEnv.reset(new TessalyEnvironment);
        ASSERT_TRUE(fEnv->Loaded()) << fEnv->LoadError();
        fEnv->WriteLoggingSettings("level=\"7\"", "<Area name=\"Profile_outer\"/><Area name=\"Profile_inner\"/>");
    }
    void TearDown() override
    {
        fEnv.reset();
        HostClock::Release();
        fUTC.reset();
    }

    // Returns -1 when the session has no depth datum, which keeps that case apart from a depth of
    // 0.
    static int32 SessionDepth()
    {
        InterfacePtr<IIntData> depth(static_cast<IIntData*>(
            GetExecutionContextSession()->QueryInterface(PMIID(IID_IQVTIMERDEPTH))));
        return depth ? depth->GetInt() : -1;
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const std::string& l : fEnv->ReadLogLines())
            out.push_back(l.substr(l.find('\t') + 1));
        return out;
    }

    std::unique_ptr<ScopedUTC> fUTC;
    std::unique_ptr<TessalyEnvironment> fEnv;
};

TEST_F(QvTimerTest, NestedTimersReportTheirDepthAndThreshold)
{
    {
        QvTimer outer("outer");
        HostClock::Advance(25 * kIDTimeTicksPerMs);
        {
            QvTimer inner("inner");
            EXPECT_EQ(SessionDepth(), 2);
            HostClock::Advance(5 * kIDTimeTicksPerMs);
            // inner has run 5 ms. Threshold 0 logs it, while threshold 6 is above 5 and logs
            // nothing, so only two lines appear in all.
            inner.Report("inner work", 0);
            inner.Report("below the threshold", 6);
        }
        // outer has run 25 + 5 = 30 ms, which reaches the threshold of 20.
        outer.Report("outer work", 20);
        EXPECT_EQ(outer.GetElapsedMs(), 30u);
        outer.Restart();
        // The clock does not move after Restart, so the elapsed time is exactly 0.
        EXPECT_EQ(outer.GetElapsedMs(), 0u);
    }
    // Both timers are destroyed, so the depth is back to 0.
    EXPECT_EQ(SessionDepth(), 0);

    const std::vector<std::string> messages = Messages();
    // inner reported first, so its line comes first.
    ASSERT_EQ(messages.size(), 2u);
    // "[##.PROFILE.##] (depth)[id] : [ms]ms; [message]; S[m:s]; E[m:s]"
    struct Expected
    {
        const char* depth;
        const char* rest;
    };
    const Expected expected[] = {{"(2)[", "] : [5]ms; [inner work]; S[7:9]; E[7:9]"},
                                 {"(1)[", "] : [30]ms; [outer work]; S[7:9]; E[7:9]"}};
    for (size_t i = 0; i < 2; ++i) {
        const std::string& m = messages[i];
        const std::string head = std::string("[##.PROFILE.##] ") + expected[i].depth;
        // rfind at position 0 tests that the line starts with head.
        ASSERT_EQ(m.rfind(head, 0), 0u) << m;
        const size_t close = m.find(']', head.size());
        ASSERT_NE(close, std::string::npos) << m;
        // The id between the brackets must be lowercase hex digits only.
        EXPECT_EQ(m.substr(head.size(), close - head.size()).find_first_not_of("0123456789abcdef"), std::string::npos) << m;
        EXPECT_EQ(m.substr(close), expected[i].rest) << m;
    }
}

TEST_F(QvTimerTest, IdIsHexWithoutLeadingZeros)
{
    QvTimer t("outer");
    t.Report("x", 0);
    char hex[16];
    // %x prints lowercase hex without leading zeros, the form the log must contain after "(1)".
    std::snprintf(hex, sizeof hex, "[%x]", static_cast<unsigned>(t.GetId()));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(std::string("(1)") + hex), std::string::npos);
}

TEST_F(QvTimerTest, WithoutTheSessionDatumDepthIsZero)
{
    // Without the session datum no depth is tracked, so even the nested timer logs depth 0.
    Host::SessionBoss()->RemoveInterface(PMIID(IID_IQVTIMERDEPTH));
    QvTimer outer("outer");
    QvTimer inner("inner");
    inner.Report("x", 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("[##.PROFILE.##] (0)[", 0), 0u);
}

} // namespace
