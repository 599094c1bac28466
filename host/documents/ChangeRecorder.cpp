#include "ChangeRecorder.h"

#include "DataBase.h"

#include <algorithm>
#include <cstdint>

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
    for (size_t i = 0; i < fCount; ++i)
        if (At(i).db == db)
            return true;
    return false;
}

uint32 ChangeSet::Find(const DataBase* db, uint32 uid) const
{
    if (fSlots.empty()) {
        for (size_t i = 0; i < fCount; ++i)
            if (At(i).uid == uid && At(i).db == db)
                return static_cast<uint32>(i);
        return kNone;
    }
    const size_t mask = fSlots.size() - 1;
    for (size_t slot = HashOf(db, uid) & mask;; slot = (slot + 1) & mask) {
        const uint32 at = fSlots[slot];
        if (at == 0)
            return kNone;
        const Record& r = At(at - 1);
        if (r.uid == uid && r.db == db)
            return at - 1;
    }
}

void ChangeSet::Reindex()
{
    if (fCount <= kUnindexed) {
        fSlots.clear();
        return;
    }
    size_t slots = 64;
    while (slots < 2 * fCount)
        slots *= 2;
    fSlots.assign(slots, 0);
    const size_t mask = slots - 1;
    for (size_t i = 0; i < fCount; ++i) {
        size_t slot = HashOf(At(i).db, At(i).uid) & mask;
        while (fSlots[slot] != 0)
            slot = (slot + 1) & mask;
        fSlots[slot] = static_cast<uint32>(i + 1);
    }
}

template <class Pick>
void ChangeSet::RemoveIf(const Pick& pick)
{
    size_t kept = 0;
    for (size_t i = 0; i < fCount; ++i) {
        if (pick(At(i)))
            continue;
        if (kept != i)
            At(kept) = std::move(At(i));
        ++kept;
    }
    if (kept == fCount)
        return;
    for (size_t i = kept; i < fCount; ++i)
        At(i) = Record();
    fCount = kept;
    if (fFirst.size() > fCount)
        fFirst.resize(fCount);
    Reindex();
}

void ChangeSet::Append(DataBase* db, uint32 uid, const std::shared_ptr<const ObjectState>& state)
{
    if (fCount < kBlock)
        fFirst.emplace_back();
    else if (fCount == (fBlocks.size() + 1) * kBlock)
        fBlocks.emplace_back(new Record[kBlock]);
    Record& r = At(fCount++);
    r.db = db;
    r.uid = uid;
    r.before = state;
    r.sealed = ChangeStamps();
    if (fCount <= kUnindexed)
        return;
    if (2 * fCount > fSlots.size()) {
        Reindex();
        return;
    }
    const size_t mask = fSlots.size() - 1;
    size_t slot = HashOf(db, uid) & mask;
    while (fSlots[slot] != 0)
        slot = (slot + 1) & mask;
    fSlots[slot] = static_cast<uint32>(fCount);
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
    const ObjectState& state = *At(at).before;
    return state.alive && !state.Keeps(impl) && !state.impls.Has(impl);
}

bool ChangeSet::IsPartial(const DataBase* db, UID uid) const
{
    const uint32 at = Find(db, uid.Get());
    return at != kNone && !At(at).before->whole;
}

void ChangeSet::AddParts(DataBase* db, UID uid, const ObjectState& later)
{
    const uint32 at = Find(db, uid.Get());
    if (at == kNone)
        return;
    Record& r = At(at);
    const ObjectState& have = *r.before;
    if (!have.alive || have.whole)
        return;
    const auto lacks = [&have](ImplementationID impl) { return !have.Keeps(impl) && !have.impls.Has(impl); };
    bool adds = later.whole;
    for (const ImplementationBytes::Item& item : later.impls)
        adds = adds || lacks(item.id);
    for (const auto& kept : later.kept)
        adds = adds || lacks(kept.first);
    if (!adds)
        return;
    // Other sets may share the recorded state: this one gets its own copy.
    auto copy = std::make_shared<ObjectState>(have);
    for (const ImplementationBytes::Item& item : later.impls)
        if (lacks(item.id))
            copy->impls.Set(item.id, item.data, item.size);
    for (const auto& kept : later.kept)
        if (lacks(kept.first))
            copy->kept.push_back(kept);
    // The stamps the recorded implementations had stay; those added had not changed since the record began.
    ChangeStamps stamps = later.stamps;
    stamps.life = have.stamps.life;
    for (const ChangeStamps::Part& part : have.stamps.parts)
        stamps.SetPart(part.first, part.second, !later.whole);
    copy->stamps = std::move(stamps);
    copy->whole = later.whole;
    r.before = std::move(copy);
}

void ChangeSet::AddImplementation(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes)
{
    if (!LacksImplementation(db, uid, impl))
        return;
    Record& r = At(Find(db, uid.Get()));
    // Other sets may share the recorded state: this one gets its own copy.
    auto copy = std::make_shared<ObjectState>(*r.before);
    copy->impls.Set(impl, bytes);
    copy->stamps.SetPart(impl.Get(), db->PartStampOf(uid, impl), !copy->whole);
    r.before = std::move(copy);
}

void ChangeSet::Seal()
{
    bool unchanged = false;
    for (size_t i = 0; i < fCount; ++i) {
        At(i).sealed = At(i).db->StampsOf(UID(At(i).uid), *At(i).before);
        unchanged = unchanged || At(i).sealed == At(i).before->stamps;
    }
    if (unchanged)
        RemoveIf([](const Record& r) { return r.sealed == r.before->stamps; });
}

bool ChangeSet::IsCurrent() const
{
    for (size_t i = 0; i < fCount; ++i)
        if (!At(i).db->HasStamps(UID(At(i).uid), *At(i).before, At(i).sealed))
            return false;
    return true;
}

bool ChangeSet::Continues(const ChangeSet& later) const
{
    for (size_t i = 0; i < later.fCount; ++i) {
        const Record& r = later.At(i);
        const uint32 at = Find(r.db, r.uid);
        if (at == kNone)
            continue;
        // The stamps the object had when the later set began: those it recorded, the rest as they are now
        // (the later set did not change them).
        const ChangeStamps& start = r.before->stamps;
        const Record& mine = At(at);
        if (start.life != mine.sealed.life)
            return false;
        ChangeStamps began = r.before->whole ? start : r.db->StampsOf(UID(r.uid));
        if (!r.before->whole)
            for (const ChangeStamps::Part& part : start.parts)
                began.SetPart(part.first, part.second, false);
        if (mine.before->whole && began.parts != mine.sealed.parts)
            return false;
        for (const ChangeStamps::Part& part : mine.sealed.parts)
            if (began.PartOf(part.first) != part.second)
                return false;
    }
    return true;
}

void ChangeSet::Swap()
{
    // Capture everything first, so that objects restored early do not disturb later captures: what each
    // record holds (the implementations it recorded, or the whole object), so that the set keeps its shape.
    std::vector<std::shared_ptr<const ObjectState>> now;
    now.reserve(fCount);
    for (size_t i = 0; i < fCount; ++i)
        now.push_back(std::make_shared<const ObjectState>(At(i).db->CaptureParts(UID(At(i).uid), *At(i).before)));
    for (size_t i = fCount; i-- > 0;)
        At(i).db->RestoreState(UID(At(i).uid), *At(i).before);
    // What each record put back has its recorded stamps back: the swapped set is in place while they keep
    // them.
    for (size_t i = 0; i < fCount; ++i) {
        At(i).sealed = At(i).db->StampsOf(UID(At(i).uid), *now[i]);
        At(i).before = std::move(now[i]);
    }
}

void ChangeSet::RollBack()
{
    std::vector<std::pair<DataBase*, uint32>> made;
    for (size_t i = 0; i < fCount; ++i)
        if (At(i).before->absent)
            made.emplace_back(At(i).db, At(i).uid);
    Swap();
    for (const auto& m : made)
        m.first->ReleaseAbsent(UID(m.second));
}

void ChangeSet::Absorb(const ChangeSet& later)
{
    for (size_t i = 0; i < later.fCount; ++i) {
        const Record& r = later.At(i);
        const uint32 at = Find(r.db, r.uid);
        if (at == kNone) {
            Append(r.db, r.uid, r.before);
            At(fCount - 1).sealed = r.sealed;
        } else {
            AddParts(r.db, UID(r.uid), *r.before);
            // The later set was sealed as it ended, which is now.
            At(at).sealed = r.db->StampsOf(UID(r.uid), *At(at).before);
        }
    }
}

void ChangeSet::Forget(const DataBase* db)
{
    RemoveIf([db](const Record& r) { return r.db == db; });
}

std::unique_ptr<ChangeSet> ChangeSet::TakeOut(DataBase* db)
{
    auto taken = std::make_unique<ChangeSet>();
    for (size_t i = 0; i < fCount; ++i)
        if (At(i).db == db) {
            taken->Append(db, At(i).uid, At(i).before);
            taken->At(taken->fCount - 1).sealed = At(i).sealed;
        }
    Forget(db);
    return taken;
}

std::vector<DataBase*> ChangeSet::DataBases() const
{
    std::vector<DataBase*> dbs;
    for (size_t i = 0; i < fCount; ++i)
        if (std::find(dbs.begin(), dbs.end(), At(i).db) == dbs.end())
            dbs.push_back(At(i).db);
    return dbs;
}

void ChangeSet::Clear()
{
    for (size_t i = kBlock; i < fCount; ++i)
        At(i) = Record();
    fFirst.clear();
    fCount = 0;
    fSlots.clear();
}

void ChangeSet::Trim()
{
    if (fFirst.capacity() > fFirst.size() + fFirst.size() / 2 + 2)
        fFirst.shrink_to_fit();
    fBlocks.resize(fCount > kBlock ? (fCount - 1) / kBlock : 0);
    if (fBlocks.capacity() > 2 * fBlocks.size() + 4)
        fBlocks.shrink_to_fit();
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
constexpr size_t kMaxSpareCapacity = 1024;

std::unique_ptr<ChangeSet> PopFrame(bool rollback)
{
    auto& frames = Frames();
    std::unique_ptr<ChangeSet> frame = std::move(frames.back());
    frames.pop_back();
    if (rollback)
        frame->RollBack(); // the objects go back; the frame now holds the abandoned states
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

void WillChange(DataBase* db, UID uid, ImplementationID impl)
{
    // One capture serves every frame: the whole object, or only the implementation that changes. Frames
    // that lack the object take it; frames whose record lacks what changes add it.
    std::shared_ptr<const ObjectState> state;
    const auto capture = [&] {
        if (!state)
            state = std::make_shared<const ObjectState>(impl.IsValid() ? db->CapturePart(uid, impl)
                                                                       : db->CaptureState(uid));
        return state;
    };
    for (auto& frame : Frames()) {
        if (!frame->Has(db, uid))
            frame->Add(db, uid, capture());
        else if (impl.IsValid() ? frame->LacksImplementation(db, uid, impl) : frame->IsPartial(db, uid))
            frame->AddParts(db, uid, *capture());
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
