/*
 * Times a piece of work from construction and logs it through Report once it has taken at least
 * the given threshold. Constructing a timer raises the session's timer-depth datum by one. Its
 * destructor writes back one less than its own depth, so nested timers see rising depths. Each
 * timer draws a random id after the generator has been seeded once per process.
 */
#include "QvTimer.h"

#include "IIntData.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "LogLine.h"

#include <boost/thread/once.hpp>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

/// Seeds the random generator once per process.
class QvTimerHelper
{
public:
    QvTimerHelper()
    {
        // Mixes the object's address into the time, then folds the high 32 bits into the unsigned
        // seed.
        const uint64_t seed = static_cast<uint64_t>(std::time(nullptr)) ^ reinterpret_cast<uintptr_t>(this);
        std::srand(static_cast<unsigned>(seed ^ (seed >> 32)));
    }
    virtual ~QvTimerHelper() = default;
    QvTimerHelper(const QvTimerHelper&) = delete;
    QvTimerHelper& operator=(const QvTimerHelper&) = delete;
};

boost::once_flag gHelperOnce = BOOST_ONCE_INIT;
QvTimerHelper* gHelper = nullptr;

void MakeHelper()
{
    // A function-local static, built on the first call, so its constructor seeds once and it is
    // never deleted by hand.
    static QvTimerHelper helper; // deleted at process exit
    gHelper = &helper;
}

IIntData* QueryDepthDatum()
{
    ISession* session = GetExecutionContextSession();
    return session ? static_cast<IIntData*>(session->QueryInterface(PMIID(IID_IQVTIMERDEPTH))) : nullptr;
}

} // namespace

QvTimer::QvTimer(const char* name) : fDepth(0), fId(0), fName(name ? name : "")
{
    fStart.CurrentTime();
    InterfacePtr<IIntData> depth(QueryDepthDatum());
    if (depth) {
        // Without a session or datum, the depth stays 0 and nothing is stored.
        fDepth = depth->GetInt() + 1;
        depth->Set(fDepth);
    }
    // call_once seeds exactly once, even with timers built on several threads, and always before
    // the first rand.
    boost::call_once(gHelperOnce, &MakeHelper);
    fId = std::rand();
}

QvTimer::~QvTimer()
{
    InterfacePtr<IIntData> depth(QueryDepthDatum());
    if (depth)
        depth->Set(fDepth - 1);
}

void QvTimer::Restart(const QvTimer* other)
{
    if (other)
        fStart = other->fStart;
    else
        fStart.CurrentTime();
}

uint32 QvTimer::GetElapsedMs() const
{
    IDTime now;
    now.CurrentTime();
    // The tick difference becomes whole milliseconds, truncated and cut to 32 bits.
    return static_cast<uint32>((now - fStart) / kIDTimeTicksPerMs);
}

void QvTimer::Report(const char* message, uint32 thresholdMs) const
{
    IDTime now;
    now.CurrentTime();
    const uint32 elapsed = static_cast<uint32>((now - fStart) / kIDTimeTicksPerMs);
    // The threshold is checked before logging is queried, so a short run costs no logging lookup.
    if (elapsed < thresholdMs)
        return;
    const std::string area = "Profile_" + fName;
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (!logging || !logging->IsEnabled(area.c_str(), kQvLogTimer))
        return;
    // Only the minute and second of the start and of now go into the line.
    int32 startMinute = 0, startSecond = 0, nowMinute = 0, nowSecond = 0;
    fStart.GetTime(nullptr, nullptr, nullptr, nullptr, &startMinute, &startSecond);
    now.GetTime(nullptr, nullptr, nullptr, nullptr, &nowMinute, &nowSecond);
    LogLineUnchecked(logging, area.c_str(), kQvLogTimer,
                     "[##.PROFILE.##] (%d)[%x] : [%u]ms; [%s]; S[%u:%u]; E[%u:%u]", fDepth,
                     static_cast<unsigned>(fId), elapsed, message ? message : "", static_cast<unsigned>(startMinute),
                     static_cast<unsigned>(startSecond), static_cast<unsigned>(nowMinute),
                     static_cast<unsigned>(nowSecond));
}
