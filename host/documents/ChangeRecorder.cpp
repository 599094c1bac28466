#include "ChangeRecorder.h"

#include "DataBase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

size_t HashOf(const DataBase* db, uint32 uid)
{
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(db)) ^ (uint64_t(uid) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}

} // namespace

bool ChangeSet::Touches(const DataBase* db) const
{
    return std::any_of(fRecords.begin(), fRecords.end(), [db](const Record& r) { return r.db == db; });
}

uint32 ChangeSet::Find(const DataBase* db, uint32 uid) const
{
    if (fSlots.empty()) {
        for (size_t i = 0; i < fRecords.size(); ++i)
            if (fRecords[i].uid == uid && fRecords[i].db == db)
                return static_cast<uint32>(i);
        return kNone;
    }
    const size_t mask = fSlots.size() - 1;
    for (size_t slot = HashOf(db, uid) & mask;; slot = (slot + 1) & mask) {
        const uint32 at = fSlots[slot];
        if (at == 0)
            return kNone;
        const Record& r = fRecords[at - 1];
        if (r.uid == uid && r.db == db)
            return at - 1;
    }
}

void ChangeSet::Reindex()
{
    if (fRecords.size() <= kUnindexed) {
        fSlots.clear();
        return;
    }
    size_t slots = 64;
    while (slots < 2 * fRecords.size())
        slots *= 2;
    fSlots.assign(slots, 0);
    const size_t mask = slots - 1;
    for (size_t i = 0; i < fRecords.size(); ++i) {
        size_t slot = HashOf(fRecords[i].db, fRecords[i].uid) & mask;
        while (fSlots[slot] != 0)
            slot = (slot + 1) & mask;
        fSlots[slot] = static_cast<uint32>(i + 1);
    }
}

void ChangeSet::Append(DataBase* db, uint32 uid, const std::shared_ptr<const ObjectState>& state)
{
    fRecords.push_back({db, uid, state});
    if (fRecords.size() <= kUnindexed)
        return;
    if (2 * fRecords.size() > fSlots.size()) {
        Reindex();
        return;
    }
    const size_t mask = fSlots.size() - 1;
    size_t slot = HashOf(db, uid) & mask;
    while (fSlots[slot] != 0)
        slot = (slot + 1) & mask;
    fSlots[slot] = static_cast<uint32>(fRecords.size());
}

void ChangeSet::Add(DataBase* db, UID uid, ObjectState state)
{
    if (!Has(db, uid))
        Append(db, uid.Get(), std::make_shared<const ObjectState>(std::move(state)));
}

void ChangeSet::Add(DataBase* db, UID uid, const std::shared_ptr<const ObjectState>& state)
{
    if (!Has(db, uid))
        Append(db, uid.Get(), state);
}

bool ChangeSet::LacksImplementation(const DataBase* db, UID uid, ImplementationID impl) const
{
    const uint32 at = Find(db, uid.Get());
    if (at == kNone)
        return false;
    const ObjectState& state = *fRecords[at].before;
    return state.alive && !state.kept.count(impl) && !state.impls.count(impl);
}

void ChangeSet::AddImplementation(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes)
{
    if (!LacksImplementation(db, uid, impl))
        return;
    Record& r = fRecords[Find(db, uid.Get())];
    // Other sets may share the recorded state: this one gets its own copy.
    auto copy = std::make_shared<ObjectState>(*r.before);
    copy->impls.emplace(impl, bytes);
    r.before = std::move(copy);
}

void ChangeSet::Swap()
{
    // Capture everything first, so that objects restored early do not disturb later captures.
    std::vector<std::shared_ptr<const ObjectState>> now;
    now.reserve(fRecords.size());
    for (const Record& r : fRecords)
        now.push_back(std::make_shared<const ObjectState>(r.db->CaptureState(UID(r.uid))));
    for (auto it = fRecords.rbegin(); it != fRecords.rend(); ++it)
        it->db->RestoreState(UID(it->uid), *it->before);
    for (size_t i = 0; i < fRecords.size(); ++i)
        fRecords[i].before = std::move(now[i]);
}

void ChangeSet::Absorb(const ChangeSet& later)
{
    for (const Record& r : later.fRecords)
        if (Find(r.db, r.uid) == kNone)
            Append(r.db, r.uid, r.before);
}

void ChangeSet::Forget(const DataBase* db)
{
    const auto end = std::remove_if(fRecords.begin(), fRecords.end(), [db](const Record& r) { return r.db == db; });
    if (end == fRecords.end())
        return;
    fRecords.erase(end, fRecords.end());
    Reindex();
}

void ChangeSet::Clear()
{
    fRecords.clear();
    fSlots.clear();
}

void ChangeSet::Trim()
{
    if (fRecords.capacity() <= 2 * fRecords.size() + kUnindexed)
        return;
    std::vector<Record>(std::make_move_iterator(fRecords.begin()), std::make_move_iterator(fRecords.end()))
        .swap(fRecords);
    std::vector<uint32>().swap(fSlots);
    Reindex();
}

namespace {

std::vector<std::unique_ptr<ChangeSet>>& Frames()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& frames = *new std::vector<std::unique_ptr<ChangeSet>>();
    return frames;
}

/// Emptied sets of dropped frames, whose storage serves the next nested frames: commands inside a sequence
/// begin and end a frame for each target, and would otherwise allocate and free its storage each time.
std::vector<std::unique_ptr<ChangeSet>>& Spares()
{
    // Never destroyed, like the frames.
    static auto& spares = *new std::vector<std::unique_ptr<ChangeSet>>();
    return spares;
}

constexpr size_t kMaxSpares = 16;
/// A dropped set that held more objects than this gives its storage back rather than keep it.
constexpr size_t kMaxSpareCapacity = 4096;

std::unique_ptr<ChangeSet> PopFrame(bool rollback)
{
    auto& frames = Frames();
    std::unique_ptr<ChangeSet> frame = std::move(frames.back());
    frames.pop_back();
    if (rollback)
        frame->Swap(); // the objects go back; the frame now holds the abandoned states
    return frame;
}

} // namespace

namespace ChangeRecorder {

void BeginFrame()
{
    auto& frames = Frames();
    auto& spares = Spares();
    // An outermost frame usually becomes an undo step and lives on: it gets storage of its own size.
    if (frames.empty() || spares.empty()) {
        frames.push_back(std::make_unique<ChangeSet>());
        return;
    }
    frames.push_back(std::move(spares.back()));
    spares.pop_back();
}

std::unique_ptr<ChangeSet> EndFrame(bool rollback)
{
    if (Frames().empty())
        return std::make_unique<ChangeSet>();
    std::unique_ptr<ChangeSet> frame = PopFrame(rollback);
    frame->Trim(); // a reused set may hold far more storage than its objects need
    return frame;
}

void DropFrame(bool rollback)
{
    if (Frames().empty())
        return;
    std::unique_ptr<ChangeSet> frame = PopFrame(rollback);
    frame->Clear();
    auto& spares = Spares();
    if (spares.size() < kMaxSpares && frame->Capacity() <= kMaxSpareCapacity)
        spares.push_back(std::move(frame));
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
