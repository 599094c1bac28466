#include "ChangeRecorder.h"

#include "DataBase.h"

#include <algorithm>

bool ChangeSet::Touches(const DataBase* db) const
{
    return std::any_of(fOrder.begin(), fOrder.end(), [db](const auto& k) { return k.first == db; });
}

void ChangeSet::Add(DataBase* db, UID uid, ObjectState state)
{
    Add(db, uid, std::make_shared<const ObjectState>(std::move(state)));
}

void ChangeSet::Add(DataBase* db, UID uid, const std::shared_ptr<const ObjectState>& state)
{
    auto key = std::make_pair(db, uid.Get());
    if (fBefore.emplace(key, state).second)
        fOrder.push_back(key);
}

bool ChangeSet::LacksImplementation(const DataBase* db, UID uid, ImplementationID impl) const
{
    auto it = fBefore.find({const_cast<DataBase*>(db), uid.Get()});
    return it != fBefore.end() && it->second->alive && !it->second->kept.count(impl) && !it->second->impls.count(impl);
}

void ChangeSet::AddImplementation(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes)
{
    if (!LacksImplementation(db, uid, impl))
        return;
    auto it = fBefore.find({db, uid.Get()});
    // Other sets may share the recorded state: this one gets its own copy.
    auto copy = std::make_shared<ObjectState>(*it->second);
    copy->impls.emplace(impl, bytes);
    it->second = std::move(copy);
}

void ChangeSet::Swap()
{
    // Capture everything first, so that objects restored early do not disturb later captures.
    std::vector<std::shared_ptr<const ObjectState>> now;
    now.reserve(fOrder.size());
    for (const auto& key : fOrder)
        now.push_back(std::make_shared<const ObjectState>(key.first->CaptureState(UID(key.second))));
    for (auto it = fOrder.rbegin(); it != fOrder.rend(); ++it)
        it->first->RestoreState(UID(it->second), *fBefore[*it]);
    for (size_t i = 0; i < fOrder.size(); ++i)
        fBefore[fOrder[i]] = std::move(now[i]);
}

void ChangeSet::Absorb(const ChangeSet& later)
{
    for (const auto& key : later.fOrder)
        if (!fBefore.count(key)) {
            fBefore.emplace(key, later.fBefore.at(key));
            fOrder.push_back(key);
        }
}

void ChangeSet::Forget(const DataBase* db)
{
    for (auto it = fBefore.begin(); it != fBefore.end();)
        it = it->first.first == db ? fBefore.erase(it) : std::next(it);
    fOrder.erase(std::remove_if(fOrder.begin(), fOrder.end(), [db](const auto& k) { return k.first == db; }),
                 fOrder.end());
}

namespace {
std::vector<std::unique_ptr<ChangeSet>>& Frames()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& frames = *new std::vector<std::unique_ptr<ChangeSet>>();
    return frames;
}
} // namespace

namespace ChangeRecorder {

void BeginFrame()
{
    Frames().push_back(std::make_unique<ChangeSet>());
}

std::unique_ptr<ChangeSet> EndFrame(bool rollback)
{
    auto& frames = Frames();
    if (frames.empty())
        return std::make_unique<ChangeSet>();
    std::unique_ptr<ChangeSet> frame = std::move(frames.back());
    frames.pop_back();
    if (rollback)
        frame->Swap(); // the objects go back; the frame now holds the abandoned states
    return frame;
}

int32 Depth()
{
    return static_cast<int32>(Frames().size());
}

void WillChange(DataBase* db, UID uid)
{
    // The frames that lack the object share one captured state.
    std::shared_ptr<const ObjectState> state;
    for (auto& frame : Frames()) {
        if (frame->Has(db, uid))
            continue;
        if (!state)
            state = std::make_shared<const ObjectState>(db->CaptureState(uid));
        frame->Add(db, uid, state);
    }
}

bool WantsImplementation(const DataBase* db, UID uid, ImplementationID impl)
{
    for (const auto& frame : Frames())
        if (frame->LacksImplementation(db, uid, impl))
            return true;
    return false;
}

void ImplementationMade(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes)
{
    for (auto& frame : Frames())
        frame->AddImplementation(db, uid, impl, bytes);
}

void ForgetDataBase(const DataBase* db)
{
    for (auto& frame : Frames())
        frame->Forget(db);
}

} // namespace ChangeRecorder
