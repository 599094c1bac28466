#include "ChangeRecorder.h"
#include "PartLayouts.h"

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

ChangeSet::Record& ChangeSet::Append(DataBase* db, uint32 uid, const std::shared_ptr<const ObjectState>& state)
{
    if (fCount < kBlock)
        fFirst.emplace_back();
    else if (fCount == (fBlocks.size() + 1) * kBlock)
        fBlocks.emplace_back(new Record[kBlock]);
    Record& r = At(fCount++);
    r.db = db;
    r.uid = uid;
    r.otherSide = state;
    r.stampsInPlace = ChangeStamps();
    r.keptParts.clear();
    if (fCount <= kUnindexed)
        return r;
    if (2 * fCount > fSlots.size()) {
        Reindex();
        return r;
    }
    const size_t mask = fSlots.size() - 1;
    size_t slot = HashOf(db, uid) & mask;
    while (fSlots[slot] != 0)
        slot = (slot + 1) & mask;
    fSlots[slot] = static_cast<uint32>(fCount);
    return r;
}

void ChangeSet::AppendCopy(const Record& r)
{
    Record& copy = Append(r.db, r.uid, r.otherSide);
    copy.stampsInPlace = r.stampsInPlace;
    copy.keptParts = r.keptParts;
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
    const ObjectState& state = *At(at).otherSide;
    return state.alive && !state.Keeps(impl) && !state.impls.Has(impl);
}

bool ChangeSet::IsPartial(const DataBase* db, UID uid) const
{
    const uint32 at = Find(db, uid.Get());
    return at != kNone && !At(at).otherSide->whole;
}

void ChangeSet::AddParts(DataBase* db, UID uid, const ObjectState& later)
{
    const uint32 at = Find(db, uid.Get());
    if (at == kNone)
        return;
    Record& r = At(at);
    const ObjectState& have = *r.otherSide;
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
    r.otherSide = std::move(copy);
}

void ChangeSet::AddImplementation(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes)
{
    if (!LacksImplementation(db, uid, impl))
        return;
    Record& r = At(Find(db, uid.Get()));
    // Other sets may share the recorded state: this one gets its own copy.
    auto copy = std::make_shared<ObjectState>(*r.otherSide);
    copy->impls.Set(impl, bytes);
    copy->stamps.SetPart(impl.Get(), db->PartStampOf(uid, impl), !copy->whole);
    r.otherSide = std::move(copy);
}

void ChangeSet::KeepPart(const DataBase* db, UID uid, ImplementationID impl)
{
    const uint32 at = Find(db, uid.Get());
    if (at != kNone && !At(at).KeepsPart(impl.Get()))
        At(at).keptParts.push_back(impl.Get());
}

void ChangeSet::DropUnchangedParts(Record& r)
{
    const ObjectState& found = *r.otherSide;
    const ChangeStamps now = r.db->StampsOf(UID(r.uid), found);
    if (now.life != found.stamps.life)
        return; // made, deleted or changed as a whole since: every part counts
    // Back at its recorded stamp: changed and taken back, or never changed. Moved but holding what was
    // recorded: marked changed without a change, and its stamp goes back.
    boost::container::small_vector<uint32, 4> unchanged, unmarked;
    for (size_t k = 0; k < found.stamps.parts.size(); ++k) {
        const uint32 impl = found.stamps.parts[k].first;
        if (r.KeepsPart(impl))
            continue;
        if (now.parts[k].second == found.stamps.parts[k].second)
            unchanged.push_back(impl);
        else if (r.db->WritesAsCaptured(UID(r.uid), ImplementationID(impl), found))
            unchanged.push_back(impl), unmarked.push_back(impl);
    }
    const auto isUnchanged = [&unchanged](uint32 impl) {
        return std::find(unchanged.begin(), unchanged.end(), impl) != unchanged.end();
    };
    // A part stays while a part that lays out its data (see PartLayouts) stays: their data moves together.
    const auto laidOutByAChange = [&](uint32 impl) {
        const std::vector<ImplementationID>* bound = PartLayouts::BoundWith(ImplementationID(impl));
        if (!bound)
            return false;
        for (const ChangeStamps::Part& part : found.stamps.parts)
            if (part.first != impl && !isUnchanged(part.first) &&
                std::find(bound->begin(), bound->end(), ImplementationID(part.first)) != bound->end())
                return true;
        return false;
    };
    boost::container::small_vector<uint32, 4> dropped;
    for (const uint32 impl : unchanged)
        if (!laidOutByAChange(impl))
            dropped.push_back(impl);
    for (const uint32 impl : unmarked)
        if (std::find(dropped.begin(), dropped.end(), impl) != dropped.end())
            r.db->PutBackPartStamp(UID(r.uid), ImplementationID(impl), found);
    unchanged = std::move(dropped);
    if (unchanged.empty())
        return;
    // Other sets may share the recorded state: this one gets its own copy without those parts.
    auto copy = std::make_shared<ObjectState>(found);
    for (const uint32 impl : unchanged) {
        copy->stamps.SetPart(impl, 0, false);
        copy->impls.Erase(ImplementationID(impl));
        copy->kept.erase(std::remove_if(copy->kept.begin(), copy->kept.end(),
                                        [impl](const auto& kept) { return kept.first.Get() == impl; }),
                         copy->kept.end());
    }
    r.otherSide = std::move(copy);
}

void ChangeSet::Seal()
{
    bool leftAsFound = false;
    for (size_t i = 0; i < fCount; ++i) {
        Record& r = At(i);
        if (!r.otherSide->whole)
            DropUnchangedParts(r);
        r.stampsInPlace = r.db->StampsOf(UID(r.uid), *r.otherSide);
        leftAsFound = leftAsFound || r.LeftAsFound();
    }
    if (leftAsFound)
        RemoveIf([](const Record& r) { return r.LeftAsFound(); });
}

bool ChangeSet::IsCurrent() const
{
    for (size_t i = 0; i < fCount; ++i)
        if (!At(i).db->HasStamps(UID(At(i).uid), *At(i).otherSide, At(i).stampsInPlace))
            return false;
    return true;
}

bool ChangeSet::Continues(const ChangeSet& later) const
{
    for (size_t i = 0; i < later.fCount; ++i) {
        const Record& next = later.At(i);
        const uint32 at = Find(next.db, next.uid);
        if (at == kNone)
            continue;
        const Record& own = At(at);
        // The stamps the later set recorded as it found them; when it recorded some parts only, the object's
        // other parts are as they are now (the later set did not change them).
        const ChangeStamps& nextFound = next.otherSide->stamps;
        if (nextFound.life != own.stampsInPlace.life)
            return false;
        ChangeStamps objectFound = next.otherSide->whole ? nextFound : next.db->StampsOf(UID(next.uid));
        if (!next.otherSide->whole)
            for (const ChangeStamps::Part& part : nextFound.parts)
                objectFound.SetPart(part.first, part.second, false);
        // What this set left in place is what the later set found.
        if (own.otherSide->whole && objectFound.parts != own.stampsInPlace.parts)
            return false;
        for (const ChangeStamps::Part& part : own.stampsInPlace.parts)
            if (objectFound.PartOf(part.first) != part.second)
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
        now.push_back(std::make_shared<const ObjectState>(At(i).db->CaptureParts(UID(At(i).uid), *At(i).otherSide)));
    for (size_t i = fCount; i-- > 0;)
        At(i).db->RestoreState(UID(At(i).uid), *At(i).otherSide);
    // What each record put back has its recorded stamps back: the swapped set is in place while they keep
    // them.
    for (size_t i = 0; i < fCount; ++i) {
        At(i).stampsInPlace = At(i).db->StampsOf(UID(At(i).uid), *now[i]);
        At(i).otherSide = std::move(now[i]);
    }
}

void ChangeSet::RollBack()
{
    std::vector<std::pair<DataBase*, uint32>> made;
    for (size_t i = 0; i < fCount; ++i)
        if (At(i).otherSide->absent)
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
            AppendCopy(r);
        } else {
            AddParts(r.db, UID(r.uid), *r.otherSide);
            Record& own = At(at);
            for (const uint32 impl : r.keptParts)
                if (!own.KeepsPart(impl))
                    own.keptParts.push_back(impl);
            // The later set was sealed as it ended, which is now.
            own.stampsInPlace = r.db->StampsOf(UID(r.uid), *own.otherSide);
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
        if (At(i).db == db)
            taken->AppendCopy(At(i));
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

void WillRead(DataBase* db, UID uid, ImplementationID impl)
{
    WillChange(db, uid, impl);
    for (auto& frame : Frames())
        frame->KeepPart(db, uid, impl);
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
