#include "CmdUtils.h"

#include "CPMUnknown.h"
#include "ChangeRecorder.h"
#include "Command.h"
#include "CommandWatcher.h"
#include "DataBase.h"
#include "ErrorUtils.h"
#include "Host.h"
#include "HostStartHooks.h"
#include "HostFactories.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

#include <algorithm>
#include <exception>
#include <map>
#include <unordered_map>

void RegisterCommandDataImplementations();

namespace {

struct UndoStep
{
    PMString name;
    std::unique_ptr<ChangeSet> changes;
    /// The change mark of each database the step changed when its changes were last put in place (done,
    /// undone or redone): what changed after it was not there for the step.
    std::vector<std::pair<const DataBase*, uint64>> marks;

    void Mark()
    {
        marks.clear();
        for (const DataBase* db : changes->DataBases())
            marks.emplace_back(db, db->ChangeMark());
    }
    uint64 MarkOf(const DataBase* db) const
    {
        for (const auto& m : marks)
            if (m.first == db)
                return m.second;
        return 0;
    }
    /// Whether moving the step would delete an object that something made, changed or put back since it
    /// was last in place refers to (a swatch that fills a frame, a style applied to text or cells).
    bool RemovesWhatIsInUse() const
    {
        std::vector<std::pair<DataBase*, std::vector<UID>>> removed;
        changes->ForEachRecord([&removed](DataBase* db, UID uid, const ObjectState& state) {
            if (state.alive || !db->IsValidUID(uid))
                return;
            auto it = std::find_if(removed.begin(), removed.end(), [db](const auto& r) { return r.first == db; });
            if (it == removed.end()) {
                removed.emplace_back(db, std::vector<UID>());
                it = removed.end() - 1;
            }
            it->second.push_back(uid);
        });
        for (const auto& r : removed) {
            DataBase* db = r.first;
            std::unordered_map<uint32, const ObjectState*> recorded;
            changes->ForEachRecord([&recorded, db](DataBase* in, UID uid, const ObjectState& state) {
                if (in == db)
                    recorded.emplace(uid.Get(), &state);
            });
            const auto kept = [&recorded](UID uid) -> const ObjectState* {
                auto it = recorded.find(uid.Get());
                return it == recorded.end() ? nullptr : it->second;
            };
            if (db->ReferencesSince(MarkOf(db), r.second, kept))
                return true;
        }
        return false;
    }
};

struct History
{
    std::vector<UndoStep> undo;
    std::vector<UndoStep> redo;
};

/// An open command or sequence.
struct OpenLevel
{
    ICommandSequence* sequence = nullptr; // null for a command
    IDataBase* target = nullptr;
    PMString fallbackName;
    bool hasFallbackName = false;
    /// The global error code when the level opened.
    ErrorCode errorAtBegin = kSuccess;
    /// Sequences opened directly inside this level roll back alone when they fail (ContainNestedSequenceFailures).
    bool containsSequenceFailures = false;
};

class CommandSequence : public CPMUnknown<ICommandSequence>
{
public:
    explicit CommandSequence(IPMUnknown* boss) : CPMUnknown<ICommandSequence>(boss) {}
    void SetName(const PMString& name) override
    {
        fName = name;
        fHasName = true;
    }
    PMString GetName() const override { return fName; }
    bool HasName() const { return fHasName; }

private:
    PMString fName;
    bool fHasName = false;
};

std::map<IDataBase*, History>& Histories()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& histories = *new std::map<IDataBase*, History>();
    return histories;
}

std::vector<OpenLevel>& Levels()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& levels = *new std::vector<OpenLevel>();
    return levels;
}

void ForgetDataBase(DataBase* db)
{
    Histories().erase(db);
    for (auto& h : Histories()) {
        for (auto& step : h.second.undo)
            step.changes->Forget(db);
        for (auto& step : h.second.redo)
            step.changes->Forget(db);
    }
    for (auto& level : Levels())
        if (level.target == db)
            level.target = nullptr;
}

void AtHostStart()
{
    RegisterCommandDataImplementations();
    HostFactories::Register<CommandSequence>(kCommandSequenceImpl);
    HostFactories::DefineClass(kCommandSequenceBoss, "kCommandSequenceBoss",
                               {{IID_ICOMMANDSEQUENCE, kCommandSequenceImpl}});
    DataBase::AddCloseListener(&ForgetDataBase);
}

void AtHostStop()
{
    Histories().clear();
}

const bool gHooked = HostStartHooks::Add(&AtHostStart) && Host::AddStopHook(&AtHostStop);

/// Opens a level: at top level the global error code starts clear.
void OpenLevelFor(ICommandSequence* seq)
{
    if (Levels().empty())
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    ChangeRecorder::BeginFrame();
    OpenLevel level;
    level.sequence = seq;
    level.errorAtBegin = ErrorUtils::PMGetGlobalErrorCode();
    Levels().push_back(level);
}

/// Records a step's changes in a database's history, or joins them to its last step when they start from
/// what that step left.
void FileStep(IDataBase* db, std::unique_ptr<ChangeSet> changes, const PMString& name,
              ICommand::Undoability undoability)
{
    History& h = Histories()[db];
    h.redo.clear();
    if (undoability == ICommand::kAutoUndo && !h.undo.empty() && h.undo.back().changes->Continues(*changes)) {
        h.undo.back().changes->Absorb(*changes);
        h.undo.back().Mark();
        return;
    }
    UndoStep step;
    step.name = name;
    step.changes = std::move(changes);
    step.Mark();
    h.undo.push_back(std::move(step));
}

/// Closes the innermost level: rolls it back on error; at top level records the undo step (or joins it to
/// the last one) and clears the global error code. A rolled-back sequence whose parent contains sequence
/// failures gives back the error code it found when it began. Returns the level's error code.
ErrorCode CloseLevel(bool rollback, const PMString& name, bool hasName, ICommand::Undoability undoability)
{
    const ErrorCode error = ErrorUtils::PMGetGlobalErrorCode();
    rollback = rollback || error != kSuccess;
    OpenLevel level = std::move(Levels().back());
    Levels().pop_back();

    const PMString& stepName = hasName ? name : level.fallbackName;
    const bool stepNamed = hasName || level.hasFallbackName;
    if (!Levels().empty()) {
        // The enclosing level records the same changes.
        ChangeRecorder::DropFrame(rollback);
        OpenLevel& parent = Levels().back();
        if (!parent.target)
            parent.target = level.target;
        if (stepNamed && !parent.hasFallbackName && !rollback) {
            parent.fallbackName = stepName;
            parent.hasFallbackName = true;
        }
        if (rollback && level.sequence && parent.containsSequenceFailures)
            ErrorUtils::PMSetGlobalErrorCode(level.errorAtBegin);
        return error;
    }

    std::unique_ptr<ChangeSet> changes = ChangeRecorder::EndFrame(rollback);
    if (!rollback && undoability != ICommand::kUndoNotRequired)
        changes->Seal(); // what the level left as it found it (its failed parts) is no part of the step
    if (!rollback && !changes->IsEmpty() && undoability != ICommand::kUndoNotRequired) {
        // What the step changed in a database that keeps its steps apart is a step of that database alone
        // (the last database left keeps the rest).
        const std::vector<DataBase*> changed = changes->DataBases();
        size_t left = changed.size();
        for (DataBase* db : changed)
            if (left > 1 && db->KeepsStepsApart()) {
                FileStep(db, changes->TakeOut(db), stepName, undoability);
                --left;
            }
        IDataBase* target = level.target && changes->Touches(static_cast<DataBase*>(level.target))
                                ? level.target
                                : changes->FirstDataBase();
        FileStep(target, std::move(changes), stepName, undoability);
    }
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return error;
}

} // namespace

/// Runs commands for CmdUtils (a friend of Command).
class CommandProcessor
{
public:
    static ErrorCode Process(Command* cmd)
    {
        OpenLevelFor(nullptr);
        cmd->SetUpTarget();
        Levels().back().target = cmd->GetTarget();
        const ErrorCode injected = CommandWatchers::TellWillDo(cmd, CmdUtils::GetNestingLevel());
        if (injected != kSuccess)
            ErrorUtils::PMSetGlobalErrorCode(injected);
        else
            Run(cmd, [cmd] { cmd->Do(); });
        if (injected == kSuccess && ErrorUtils::PMGetGlobalErrorCode() == kSuccess) {
            const ErrorCode late = CommandWatchers::TellDidDo(cmd);
            if (late != kSuccess)
                ErrorUtils::PMSetGlobalErrorCode(late);
        }
        if (ErrorUtils::PMGetGlobalErrorCode() == kSuccess)
            Run(cmd, [cmd] { cmd->DoNotify(); });
        if (!cmd->fHasName) {
            PMString* name = nullptr;
            try {
                name = cmd->CreateName();
            } catch (...) {
            }
            if (name) {
                cmd->fName = std::move(*name);
                cmd->fHasName = true;
                delete name;
            }
        }
        cmd->fState = ErrorUtils::PMGetGlobalErrorCode() == kSuccess ? ICommand::kDone : ICommand::kFailed;
        const ErrorCode result = CloseLevel(false, cmd->fName, cmd->fHasName, cmd->fUndoability);
        CommandWatchers::TellProcessed(cmd, result);
        return result;
    }

private:
    template <class F>
    static void Run(Command*, F step)
    {
        try {
            step();
        } catch (...) {
            // An exception out of a command is a failure of the command.
            if (ErrorUtils::PMGetGlobalErrorCode() == kSuccess)
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
        }
    }
};

namespace CmdUtils {

ICommand* CreateCommand(ClassID cls)
{
    return static_cast<ICommand*>(CreateObject(cls, PMIID(IID_ICOMMAND)));
}

ErrorCode ProcessCommand(ICommand* cmd)
{
    Command* command = dynamic_cast<Command*>(cmd);
    if (!command)
        return kFailure;
    InterfacePtr<ICommand> keep(cmd, PMIID(IID_ICOMMAND)); // alive while it runs
    return CommandProcessor::Process(command);
}

ICommandSequence* BeginCommandSequence()
{
    ICommandSequence* seq =
        static_cast<ICommandSequence*>(CreateObject(ClassID(kCommandSequenceBoss), PMIID(IID_ICOMMANDSEQUENCE)));
    if (!seq)
        return nullptr;
    OpenLevelFor(seq);
    return seq;
}

namespace {
ErrorCode EndSequence(ICommandSequence* seq, bool abort)
{
    if (!seq)
        return kFailure;
    auto& levels = Levels();
    auto it = std::find_if(levels.begin(), levels.end(), [seq](const OpenLevel& l) { return l.sequence == seq; });
    if (it == levels.end()) {
        seq->Release();
        return kFailure;
    }
    // Sequences opened inside it and never ended end with it.
    while (Levels().back().sequence != seq) {
        ICommandSequence* inner = Levels().back().sequence;
        auto* s = static_cast<CommandSequence*>(inner);
        CloseLevel(abort, s ? s->GetName() : PMString(), s && s->HasName(), ICommand::kRegularUndo);
        if (inner)
            inner->Release();
    }
    auto* s = static_cast<CommandSequence*>(seq);
    const ErrorCode error = CloseLevel(abort, s->GetName(), s->HasName(), ICommand::kRegularUndo);
    seq->Release();
    return error;
}
} // namespace

ErrorCode EndCommandSequence(ICommandSequence* seq)
{
    return EndSequence(seq, false);
}

void AbortCommandSequence(ICommandSequence* seq)
{
    EndSequence(seq, true);
}

int32 GetNestingLevel()
{
    return static_cast<int32>(Levels().size());
}

ErrorCode ContainNestedSequenceFailures()
{
    if (Levels().empty())
        return kFailure;
    Levels().back().containsSequenceFailures = true;
    return kSuccess;
}

SequenceContext::SequenceContext(const PMString* name) : fSequence(BeginCommandSequence())
{
    if (fSequence && name)
        fSequence->SetName(*name);
}

SequenceContext::~SequenceContext()
{
    if (fSequence)
        EndCommandSequence(fSequence);
}

ErrorCode SequenceContext::GetState() const
{
    return ErrorUtils::PMGetGlobalErrorCode();
}

namespace {
/// The next step to undo or redo; null when there is none, and while commands run (their changes would
/// be recorded with the step's).
UndoStep* NextStep(IDataBase* db, bool undo)
{
    if (!Levels().empty())
        return nullptr;
    auto it = Histories().find(db);
    if (it == Histories().end())
        return nullptr;
    auto& steps = undo ? it->second.undo : it->second.redo;
    return steps.empty() ? nullptr : &steps.back();
}

/// Whether a step can move: nothing it recorded changed since, and it deletes nothing in use.
bool CanMove(const UndoStep* step)
{
    return step && step->changes->IsCurrent() && !step->RemovesWhatIsInUse();
}
} // namespace

bool16 CanUndo(IDataBase* db)
{
    return CanMove(NextStep(db, true));
}

bool16 CanRedo(IDataBase* db)
{
    return CanMove(NextStep(db, false));
}

namespace {
ErrorCode Move(IDataBase* db, bool undo)
{
    UndoStep* next = NextStep(db, undo);
    if (!next)
        return kFailure;
    // A step whose objects changed since it was done or undone would overwrite that change, and one that
    // deletes what was made to refer to its objects since would leave that pointing at nothing: the history
    // ends there, until those objects are as the step left them again.
    if (!CanMove(next))
        return kHistoryChangedError;
    auto it = Histories().find(db);
    auto& from = undo ? it->second.undo : it->second.redo;
    auto& to = undo ? it->second.redo : it->second.undo;
    UndoStep step = std::move(from.back());
    from.pop_back();
    step.changes->Swap();
    step.Mark();
    to.push_back(std::move(step));
    return kSuccess;
}
} // namespace

ErrorCode Undo(IDataBase* db)
{
    return Move(db, true);
}

ErrorCode Redo(IDataBase* db)
{
    return Move(db, false);
}

PMString GetUndoName(IDataBase* db)
{
    return CanUndo(db) ? NextStep(db, true)->name : PMString();
}

PMString GetRedoName(IDataBase* db)
{
    return CanRedo(db) ? NextStep(db, false)->name : PMString();
}

int32 CountUndoSteps(IDataBase* db)
{
    auto it = Histories().find(db);
    return it == Histories().end() ? 0 : static_cast<int32>(it->second.undo.size());
}

void ClearHistory(IDataBase* db)
{
    Histories().erase(db);
    // The database's deleted objects go too when no other step and no open level can bring them back.
    auto* own = dynamic_cast<DataBase*>(db);
    if (!own || !Levels().empty() || ChangeRecorder::Depth() > 0)
        return;
    for (const auto& h : Histories())
        for (const std::vector<UndoStep>* steps : {&h.second.undo, &h.second.redo})
            for (const UndoStep& step : *steps)
                if (step.changes->Touches(own))
                    return;
    own->ReleaseDeleted();
}

} // namespace CmdUtils
