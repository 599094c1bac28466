#pragma once
// The harness of the frame pass benchmarks: a session made on first use, "Pass" and "Baseline" over 100 and
// 1000 fresh frames each, and a report of the cost per frame. A Session (a PassDocument) offers
// MakeTargets(count), Pass(targets), Baseline(targets), Check(targets) and Forget(targets).
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IBoolData.h"
#include "IQvStylingIntDataList.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PerItemReporter.h"
#include "PersistUtils.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace FramePassBench {

/// The document of a session: the host started with the styling engine and Gildens, a new document and its
/// root; at the end the document is closed and the host stopped.
class PassDocument
{
protected:
    PassDocument()
    {
        Host::Start();
        std::string error;
        if (!Host::LoadPlugIn(QVSTYLING_MODULE, error) || !Host::LoadPlugIn(GILDENS_MODULE, error))
            throw std::runtime_error(error);
        fDoc.reset(DocumentUtils::NewDocument());
        fDb = ::GetDataBase(fDoc);
        fRoot = PageItemUtils::GetDocumentRoot(fDb);
    }
    ~PassDocument()
    {
        DocumentUtils::CloseDocument(fDoc);
        fDoc.reset();
        Host::Stop();
    }
    PassDocument(const PassDocument&) = delete;
    PassDocument& operator=(const PassDocument&) = delete;

    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    UIDRef fRoot;
};

/// One pass command of the boss per target, in one sequence, as the engine issues them: the codes, the
/// source, and the whole-item flag off where the boss carries one.
inline void PassEach(uint32 boss, const K2Vector<int32>& codes, const UIDRef& source, const UIDList& targets)
{
    CmdUtils::SequenceContext seq;
    for (int32 i = 0; i < targets.Length(); ++i) {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(boss)));
        InterfacePtr<IQvStylingIntDataList>(cmd, PMIID(IID_IQVSTYLINGINTDATALIST))->SetCodes(codes);
        InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->Set(source);
        if (InterfacePtr<IBoolData> whole{cmd, PMIID(IID_IBOOLDATA)})
            whole->Set(kFalse);
        cmd->SetItemList(UIDList(targets.GetRef(i)));
        CmdUtils::ProcessCommand(cmd);
    }
}

/// Made on first use and ended by RunPassBenchmarks, before the host's own statics go.
template <class Session>
std::unique_ptr<Session>& SessionHolder()
{
    static std::unique_ptr<Session> session;
    return session;
}

template <class Session>
Session& TheSession()
{
    if (!SessionHolder<Session>())
        SessionHolder<Session>().reset(new Session);
    return *SessionHolder<Session>();
}

/// Times the pass (or the baseline) alone on fresh targets, checks them and forgets them.
template <class Session, bool kPass>
void StyleFrames(benchmark::State& state)
{
    Session& session = TheSession<Session>();
    const int32 frames = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        const UIDList targets = session.MakeTargets(frames);
        const auto begin = std::chrono::steady_clock::now();
        if (kPass)
            session.Pass(targets);
        else
            session.Baseline(targets);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (!session.Check(targets))
            state.SkipWithError("the frames did not get the package");
        session.Forget(targets);
    }
    state.counters["frames"] = frames;
}

/// Runs "Pass" and "Baseline" at 100 and 1000 frames with Google Benchmark's flags, prints the per-frame
/// summary, then afterSummary(reporter), and ends the session.
template <class Session, class AfterSummary>
int RunPassBenchmarks(int argc, char** argv, AfterSummary afterSummary)
{
    for (const auto& run : {std::make_pair("Pass", &StyleFrames<Session, true>),
                            std::make_pair("Baseline", &StyleFrames<Session, false>)})
        benchmark::RegisterBenchmark(run.first, run.second)
            ->Arg(100)
            ->Arg(1000)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    testkit::PerItemReporter reporter("frames", "frame", "Pass", "Baseline");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    afterSummary(reporter);
    SessionHolder<Session>().reset();
    benchmark::Shutdown();
    return 0;
}

} // namespace FramePassBench
