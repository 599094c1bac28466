// Applying a package by script ("Qeas") to a text frame whose package tag carries an item name of 1 MiB
// characters (set through the page item's "Qlin" property), beside the same call on a frame whose name is
// short. Prints the cost of one call of each and their ratio (goal: the long name's call costs at most a few
// milliseconds).
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "GildensID.h"
#include "Host.h"
#include "IGildenPersistInfo.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "ScriptRequestData.h"
#include "Scripting.h"

#include "TempFolder.h"

#include "DisplayReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Item-name lengths in characters: 8, and 1 << 20 = 1,048,576.
constexpr int64_t kShortName = 8;
constexpr int64_t kLongName = int64_t(1) << 20;

// Holds the host, the three loaded modules, a document, a library with one item named "Card" and
// the target text frame for the whole run. Any failed setup step throws std::runtime_error, and
// nothing here catches it.
class Session
{
public:
    Session()
    {
        Host::Start();
        std::string error;
        // Loads the modules in order and stops at the first failure, throwing with the host's
        // message.
        for (const char* module : {QVSTYLING_MODULE, GILDENS_MODULE, GILDENSUI_MODULE})
            if (!Host::LoadPlugIn(module, error))
                throw std::runtime_error(error);
        fDoc.reset(DocumentUtils::NewDocument(PMString("Layout")));
        fDb = ::GetDataBase(fDoc);
        const UIDRef root = PageItemUtils::GetDocumentRoot(fDb);
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        ILibrary* made = nullptr;
        if (manager->CreateLibrary(IDFile(fFolder.File("Kit.pglb")), &made) != kSuccess)
            throw std::runtime_error("no library");
        fLibrary.reset(made);
        // This frame only seeds the library item: once AddPageItems has added it to the library,
        // it is deleted.
        const UIDRef source = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 40), WideString("Title"));
        InterfacePtr<ILibraryCmdUtils> cmds(LibraryUtils::QueryLibraryCmdUtils());
        LibraryAssetID card = kInvalidLibraryAssetID;
        if (cmds->AddPageItems(UIDList(source), fLibrary, PMString("Card"), &card) != kSuccess)
            throw std::runtime_error("no library item");
        PageItemUtils::DeleteItems(UIDList(source));
        InterfacePtr<ILibraryItems> items(fLibrary.get(), PMIID(IID_ILIBRARYITEMS));
        // fItem is the library item's script object, and Apply calls the package method on it.
        fItem.reset(static_cast<IScript*>(UIDRef(::GetDataBase(fLibrary), items->GetItemUID(card)).Instantiate(PMIID(IID_ISCRIPT))));
        // After a successful apply the target's tag holds a 4-character item name, the length of
        // "Card", which BM_ApplyByScript checks.
        fTarget = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 60, 100, 100), WideString("one\rtwo"));
        // One call first, so that neither size pays for what the first call sets up.
        SetLongTag(kShortName);
        Apply();
        // Clearing the undo history keeps setup commands out of the state that the timed calls
        // start from.
        CmdUtils::ClearHistory(fDb);
    }
    ~Session()
    {
        // Releases in dependency order: the item's script object, then the library, then the
        // document, and the host last.
        fItem.reset();
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        manager->CloseLibrary(fLibrary);
        fLibrary.reset();
        DocumentUtils::CloseDocument(fDoc);
        fDoc.reset();
        Host::Stop();
    }

    /// Tags the target with an item name of that many characters, through the page item's script property.
    void SetLongTag(int64_t length)
    {
        ScriptData value;
        // Builds length copies of 'n'; at kLongName that is 1,048,576 UTF-16 units.
        value.SetWideString(WideString(std::u16string(static_cast<size_t>(length), u'n')));
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kPropertyPut));
        request->SetRequestData(MakeScriptID("Qlin"), value);
        InterfacePtr<IScript> target(static_cast<IScript*>(fTarget.Instantiate(PMIID(IID_ISCRIPT))));
        // Throws when the property call fails or the read-back length differs, so each timed call
        // starts from a tag of exactly the requested size.
        if (Scripting::AccessProperty(target, MakeScriptID("Qlin"), request.get()) != kSuccess || TagLength() != length)
            throw std::runtime_error("the tag was not set");
        CmdUtils::ClearHistory(fDb);
    }
    /// "Qeas" on the target.
    ErrorCode Apply()
    {
        // The targets parameter is a one-element list holding the target's script object.
        ScriptListData list(1);
        InterfacePtr<IScript> target(static_cast<IScript*>(fTarget.Instantiate(PMIID(IID_ISCRIPT))));
        list[0].SetObject(target);
        ScriptData targets;
        targets.SetList(list);
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kMethod));
        request->SetRequestData(ScriptID(kApplyPackageTargetsParamScriptID), targets);
        return Scripting::CallMethod(fItem, ScriptID(kApplyPackageMethodScriptID), request.get());
    }
    int64_t TagLength() const
    {
        InterfacePtr<IGildenPersistInfo> tag(fTarget, PMIID(IID_IGILDENPERSISTINFO));
        // Returns -1 when the target has no tag interface, so it never matches a real length.
        return tag ? tag->GetItemName().UTF16().size() : -1;
    }

private:
    testkit::TempFolder fFolder{"applybench"};
    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    InterfacePtr<ILibrary> fLibrary;
    InterfacePtr<IScript> fItem;
    UIDRef fTarget;
};

/// Made on first use and ended by main, before the host's own statics go.
std::unique_ptr<Session>& SessionHolder()
{
    // Built lazily on the first benchmark call, so main can reset it explicitly before static
    // destruction.
    static std::unique_ptr<Session> session;
    return session;
}

Session& TheSession()
{
    if (!SessionHolder())
        SessionHolder().reset(new Session);
    return *SessionHolder();
}

void BM_ApplyByScript(benchmark::State& state)
{
    Session& session = TheSession();
    for (auto _ : state) {
        // The tag is set again before each iteration because the apply replaces it; only Apply
        // lies inside the manually timed span.
        session.SetLongTag(state.range(0));
        const auto begin = std::chrono::steady_clock::now();
        const ErrorCode result = session.Apply();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        // Success also requires the tag to have shrunk to the 4-character item name.
        if (result != kSuccess || session.TagLength() != 4)
            state.SkipWithError("the package was not applied");
    }
    // Records the name length so the reporter can match each run to its size.
    state.counters["name"] = static_cast<double>(state.range(0));
}

// Runs two sizes, 8 and 1,048,576, with ten iterations each, manual timing and millisecond units.
BENCHMARK(BM_ApplyByScript)->Name("Qeas")->Arg(kShortName)->Arg(kLongName)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

/// Keeps the seconds per call of each name length for the ratio.
class RatioReporter : public benchkit::DisplayReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        DisplayReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("name");
            // With manual time, real_accumulated_time sums the SetIterationTime values, so
            // dividing by iterations gives seconds per call.
            if (it != run.counters.end() && run.iterations > 0)
                fSeconds[static_cast<int64_t>(it->second.value)] = run.real_accumulated_time / double(run.iterations);
        }
    }
    void PrintSummary() const
    {
        const auto shortRun = fSeconds.find(kShortName), longRun = fSeconds.find(kLongName);
        // Prints nothing unless both sizes ran and the short time is positive, which keeps the
        // ratio's division defined.
        if (shortRun == fSeconds.end() || longRun == fSeconds.end() || shortRun->second <= 0)
            return;
        // For example, 2 ms for the long name and 0.5 ms for the short one prints a ratio of
        // 4.00x.
        std::fprintf(Summary(), "\n\"Qeas\" on a frame tagged with a name of %lld characters: %.3f ms; of %lld: %.3f ms; "
                             "ratio %.2fx (goal: a few ms)\n",
                     static_cast<long long>(kLongName), longRun->second * 1e3, static_cast<long long>(kShortName),
                     shortRun->second * 1e3, longRun->second / shortRun->second);
    }

private:
    std::map<int64_t, double> fSeconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    // Ends the session before benchmark::Shutdown and before the host's own statics are destroyed.
    SessionHolder().reset();
    benchmark::Shutdown();
    return 0;
}
