/*
 * Keeps a table of objects keyed by UID, each entry holding a class, an alive flag, change stamps,
 * stored implementation bytes and, once used, a boss object. A boss is made on first use; as each
 * implementation is made, it reads its stored bytes through ImplementationMade, and the entry's
 * stored copy is then dropped. NewUID, DeleteUID and BossWillChange tell ChangeRecorder first,
 * then raise the global stamp and change counters that the capture and stamp queries compare.
 * Capture and restore turn an entry into an ObjectState and back, either whole or for a list of
 * parts. SaveAs and Open write and read one binary layout built by SavedBytes.
 */
#include "DataBase.h"

#include "AtomicFileWriter.h"
#include "IReferenceMap.h"
#include "InterfacePtr.h"
#include "KeptState.h"
#include "MemoryXferBytes.h"
#include "ObjectModel.h"
#include "PartLayouts.h"
#include "PersistUtils.h"
#include "StreamUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32 kFileMagic = 0x42444D50; // "PMDB"
constexpr int32 kFileVersion = 1;

// One list shared by every DataBase; each destructor calls every listener in it, in the order they
// were added.
std::vector<void (*)(DataBase*)>& CloseListeners()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& listeners = *new std::vector<void (*)(DataBase*)>();
    return listeners;
}

} // namespace

DataBase::DataBase() = default;

// Clears the owner back-link before dropping the table's own reference, then nulls the pointer, so
// a second call does nothing.
void DataBase::ReleaseBoss(Entry& e)
{
    if (!e.boss)
        return;
    e.boss->SetOwner(nullptr, 0);
    e.boss->Release();
    e.boss = nullptr;
}

DataBase::~DataBase()
{
    // Reset first, so every weak pointer handed out by LifeOf has expired before the listeners and
    // the recorder hear of the close.
    fLife.reset();
    for (auto listener : CloseListeners())
        listener(this);
    ChangeRecorder::ForgetDataBase(this);
    // Walks a sorted snapshot of the UIDs rather than the table, so bosses go in ascending UID
    // order, deleted entries included.
    for (uint32 uid : EntryUIDs())
        ReleaseBoss(fEntries[uid]);
}

// Every UID in the table, deleted ones included, sorted ascending; a copy, so callers may change
// the table while walking it.
std::vector<uint32> DataBase::EntryUIDs() const
{
    std::vector<uint32> uids;
    uids.reserve(fEntries.size());
    for (const auto& e : fEntries)
        uids.push_back(e.first);
    std::sort(uids.begin(), uids.end());
    return uids;
}

// The same function added twice is kept once, so it is called once per close.
void DataBase::AddCloseListener(void (*listener)(DataBase*))
{
    std::vector<void (*)(DataBase*)>& listeners = CloseListeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

// Drops every entry marked not alive, with or without a boss; live entries and their stamps are
// untouched.
void DataBase::ReleaseDeleted()
{
    for (uint32 uid : EntryUIDs()) {
        auto it = fEntries.find(uid);
        if (it == fEntries.end() || it->second.alive)
            continue;
        // Out of the table before its boss goes, whatever the boss's implementations do as they go.
        Entry gone = std::move(it->second);
        fEntries.erase(it);
        ReleaseBoss(gone);
    }
}

// The single-UID form: an unknown or live UID is left as it is.
void DataBase::ReleaseAbsent(UID uid)
{
    auto it = fEntries.find(uid.Get());
    if (it == fEntries.end() || it->second.alive)
        return;
    Entry gone = std::move(it->second);
    fEntries.erase(it);
    ReleaseBoss(gone);
}

// UIDs are handed out in increasing order and never reused; the call fails if the counter is zero,
// past kLastUID, or the class is not defined.
UID DataBase::NewUID(ClassID cls)
{
    if (fNextUID == 0 || fNextUID > kLastUID || !ObjectModel::Instance().IsClassDefined(cls))
        return kInvalidUID;
    const UID uid(fNextUID++);
    // The recorder is told before the entry is created or touched.
    ChangeRecorder::WillChange(this, uid);
    Entry& e = fEntries[uid.Get()];
    e.cls = cls;
    e.alive = true;
    // Example: with fStamps at 7 and fChanges at 3, the new entry gets life stamp 8 and change
    // mark 4.
    e.stamps.life = ++fStamps;
    e.changed = ++fChanges;
    fModified = true;
    return uid;
}

// The root cannot be deleted. The entry stays in the table marked dead, with its boss still held
// until ReleaseDeleted or ReleaseAbsent; its part stamps are cleared under a fresh life stamp.
bool16 DataBase::DeleteUID(UID uid)
{
    if (!IsValidUID(uid) || uid == fRoot)
        return kFalse;
    ChangeRecorder::WillChange(this, uid);
    Entry& e = fEntries[uid.Get()];
    e.alive = false;
    e.stamps.life = ++fStamps;
    e.stamps.parts.clear();
    e.changed = ++fChanges;
    fModified = true;
    return kTrue;
}

bool16 DataBase::IsValidUID(UID uid) const
{
    auto it = fEntries.find(uid.Get());
    return it != fEntries.end() && it->second.alive;
}

ClassID DataBase::GetClass(UID uid) const
{
    auto it = fEntries.find(uid.Get());
    return it != fEntries.end() && it->second.alive ? it->second.cls : kInvalidClass;
}

// Makes the boss lazily; the AddRef here is the table's reference, which ReleaseBoss gives back.
// persistentKnown is reset because the new boss has new implementation objects.
BossObject* DataBase::Boss(uint32 uid, Entry& e)
{
    if (!e.boss) {
        e.boss = new BossObject(e.cls);
        e.persistentKnown = false;
        e.boss->AddRef();
        e.boss->SetOwner(this, uid);
        // Every persistent implementation is made now and reads its stored fields (ImplementationMade).
        for (const auto& face : PersistUtils::PersistentInterfacesOf(e.cls)) {
            IPMUnknown* made = e.boss->QueryInterface(face.first);
            if (made)
                made->Release();
        }
    }
    return e.boss;
}

// Unknown or deleted UIDs give nullptr; otherwise the boss is made if needed and the interface
// comes from its QueryInterface.
IPMUnknown* DataBase::Instantiate(UID uid, PMIID iid)
{
    auto it = fEntries.find(uid.Get());
    if (it == fEntries.end() || !it->second.alive)
        return nullptr;
    return Boss(uid.Get(), it->second)->QueryInterface(iid);
}

// Live UIDs only, sorted ascending; SavedBytes writes objects in this order.
std::vector<UID> DataBase::GetUIDs() const
{
    std::vector<UID> out;
    for (const auto& e : fEntries)
        if (e.second.alive)
            out.push_back(UID(e.first));
    std::sort(out.begin(), out.end());
    return out;
}

// Called as each implementation of an owned boss is made. Stored bytes are used at most once: read
// into the object, then erased from the entry.
void DataBase::ImplementationMade(BossObject* boss, ImplementationID impl, IPMUnknown* object)
{
    const uint32 uid = boss->GetOwnerUID();
    auto it = fEntries.find(uid);
    if (it == fEntries.end())
        return;
    ImplementationBytes::Item stored;
    if (it->second.stored.Find(impl, stored)) {
        if (!PersistUtils::ReadImplementation(object, impl, stored.data, stored.size)) {
            // Kept as stored: the object holds what it was made with, and saves write the stored bytes
            // back until the implementation is set anew.
            std::fprintf(stderr, "%s: object %u of class 0x%X: the record of implementation 0x%X cannot be read; "
                                 "it is kept as stored\n",
                         fFile.GetPath().empty() ? "database" : fFile.GetPath().c_str(), uid,
                         it->second.cls.Get(), impl.Get());
            // Keeps the original bytes alongside what the object writes right after the failed
            // read; GetUnreadRecords and KeepUnread compare later writes with this second copy.
            it->second.unread[impl] = {std::vector<uint8>(stored.data, stored.data + stored.size),
                                       PersistUtils::WriteImplementation(object, impl)};
        }
        it->second.stored.Erase(impl);
    }
    // While a change is being recorded, the recorder gets the freshly made state of an
    // implementation it asks for.
    if (ChangeRecorder::Depth() > 0 && ChangeRecorder::WantsImplementation(this, UID(uid), impl))
        ChangeRecorder::ImplementationMade(this, UID(uid), impl, PersistUtils::WriteImplementation(object, impl));
}

// Counts every call and marks the database modified even when the boss's UID is not in the table.
void DataBase::BossWillChange(BossObject* boss, ImplementationID impl)
{
    ++fPreDirtyCount;
    fModified = true;
    const UID uid(boss->GetOwnerUID());
    // What is recorded of a part holds the parts laid out with it (see CapturePart).
    ChangeRecorder::WillChange(this, uid, impl);
    auto it = fEntries.find(uid.Get());
    if (it == fEntries.end())
        return;
    Entry& e = it->second;
    e.changed = ++fChanges;
    // An invalid implementation ID stands for the whole object: a new life stamp, with the part
    // stamps cleared.
    if (!impl.IsValid()) { // any implementation may change
        e.stamps.life = ++fStamps;
        e.stamps.parts.clear();
        return;
    }
    // The parts laid out with it take the same stamp.
    const uint64 stamp = ++fStamps;
    e.stamps.SetPart(impl.Get(), stamp, false);
    if (const std::vector<ImplementationID>* bound = PartLayouts::BoundWith(impl))
        for (ImplementationID part : *bound)
            if (part != impl && HasPersistent(e, part))
                e.stamps.SetPart(part.Get(), stamp, false);
}

// Lists only records whose object still writes exactly what it wrote after its failed read; once
// the implementation is set anew, its output differs and it drops out.
std::vector<UnreadRecord> DataBase::GetUnreadRecords() const
{
    std::vector<UnreadRecord> out;
    for (uint32 uid : EntryUIDs()) {
        const Entry& e = fEntries.at(uid);
        if (!e.alive || !e.boss)
            continue;
        for (const auto& made : e.boss->MadeImplementations()) {
            auto unread = e.unread.find(made.first);
            if (unread != e.unread.end() &&
                PersistUtils::WriteImplementation(made.second, made.first) == unread->second.second)
                out.push_back({UID(uid), e.cls, made.first});
        }
    }
    return out;
}

// Swaps freshly written bytes back to the original stored ones when the object still writes what
// it wrote after the failed read; the empty check avoids memcmp on a null pointer.
void DataBase::KeepUnread(const Entry& e, ImplementationID impl, ImplementationBytes& written)
{
    auto unread = e.unread.find(impl);
    ImplementationBytes::Item item;
    if (unread == e.unread.end() || !written.Find(impl, item))
        return;
    const std::vector<uint8>& wrote = unread->second.second;
    if (item.size == wrote.size() && (wrote.empty() || std::memcmp(item.data, wrote.data(), wrote.size()) == 0))
        written.Set(impl, unread->second.first);
}

// The weak pointer expires when the destructor resets fLife; anything that is not a DataBase gets
// an empty weak pointer, which is already expired.
std::weak_ptr<const void> DataBase::LifeOf(const IDataBase* db)
{
    const DataBase* own = dynamic_cast<const DataBase*>(db);
    return own ? std::weak_ptr<const void>(own->fLife) : std::weak_ptr<const void>();
}

IKeptState::~IKeptState() = default;

namespace {

/// What capturing an object needs to know of one of its implementations.
struct ImplementationKind
{
    bool persistent = false;
    /// Its objects keep their state (IKeptState) rather than write it.
    bool keeps = false;
};

/// The kind of an implementation, learnt from the first of its objects seen: an implementation ID makes
/// objects of one class until the factories change, so the casts and factory lookups run once.
ImplementationKind KindOf(ImplementationID impl, IPMUnknown* object)
{
    // Per-thread cache, cleared whenever the object model's interface generation moves on.
    thread_local std::unordered_map<uint32, ImplementationKind> known;
    thread_local uint64 generation = 0;
    const uint64 now = ObjectModel::InterfaceGeneration();
    if (now != generation) {
        known.clear();
        generation = now;
    }
    auto it = known.find(impl.Get());
    if (it != known.end())
        return it->second;
    ImplementationKind kind;
    // A kept-state implementation counts as persistent even without a read/write factory.
    kind.keeps = dynamic_cast<IKeptState*>(object) != nullptr;
    FactoryInfo factory;
    kind.persistent = kind.keeps || (ObjectModel::Instance().FindFactory(impl, factory) && factory.readWrite);
    known.emplace(impl.Get(), kind);
    return kind;
}

} // namespace

// Builds two parallel vectors: persistent[i] is an implementation and keeping[i] is its
// IKeptState, or null. They are cached until persistentKnown is reset by Boss or by a class change
// in RestoreState.
void DataBase::KnowPersistent(Entry& e)
{
    if (e.persistentKnown)
        return;
    // Boss() made every persistent implementation of the class when the boss was made, so the list holds
    // for the boss's life.
    const auto made = e.boss->MadeImplementations();
    e.persistent.clear();
    e.keeping.clear();
    e.persistent.reserve(made.size());
    e.keeping.reserve(made.size());
    for (const auto& impl : made) {
        const ImplementationKind kind = KindOf(impl.first, impl.second);
        if (kind.persistent) {
            e.persistent.push_back(impl);
            e.keeping.push_back(kind.keeps ? dynamic_cast<IKeptState*>(impl.second) : nullptr);
        }
    }
    e.persistentKnown = true;
}

// Without a boss the answer is false; no boss is made to find out.
bool DataBase::HasPersistent(Entry& e, ImplementationID impl)
{
    if (!e.boss)
        return false;
    KnowPersistent(e);
    for (const auto& p : e.persistent)
        if (p.first == impl)
            return true;
    return false;
}

// Kept-state implementations go into state.kept; an implementation whose write fails is recorded
// with an empty record, so the capture still lists it.
void DataBase::CapturePersistent(const Entry& e, size_t i, ObjectState& state,
                                 PersistUtils::ImplementationWriter& writer)
{
    const ImplementationID impl = e.persistent[i].first;
    if (IKeptState* keeping = e.keeping[i])
        state.kept.emplace_back(impl, keeping->KeepState());
    else if (!writer.Write(e.persistent[i].second, impl))
        writer.Bytes().Set(impl, nullptr, 0);
}

// A partial capture (whole false): every listed ID gets its current part stamp, but only
// persistent implementations get bytes or kept state. A missing, dead or boss-less object falls
// back to CaptureState.
ObjectState DataBase::CaptureListed(UID uid, const ChangeStamps::Part* parts, size_t count)
{
    auto it = fEntries.find(uid.Get());
    if (it == fEntries.end() || !it->second.alive || !it->second.boss)
        return CaptureState(uid);
    Entry& e = it->second;
    ObjectState state;
    state.alive = true;
    state.cls = e.cls;
    state.whole = false;
    state.stamps.life = e.stamps.life;
    KnowPersistent(e);
    PersistUtils::ImplementationWriter writer;
    for (size_t k = 0; k < count; ++k) {
        const uint32 impl = parts[k].first;
        state.stamps.parts.emplace_back(impl, e.stamps.PartOf(impl));
        for (size_t i = 0; i < e.persistent.size(); ++i)
            if (e.persistent[i].first.Get() == impl) {
                CapturePersistent(e, i, state, writer);
                break;
            }
    }
    state.impls = writer.Bytes();
    return state;
}

// Without a layout binding, or for an unknown UID, only impl itself is captured. Example: A bound
// with {C, A, B} where only B is persistent gives parts A and B, sorted.
ObjectState DataBase::CapturePart(UID uid, ImplementationID impl)
{
    const std::vector<ImplementationID>* bound = PartLayouts::BoundWith(impl);
    auto it = bound ? fEntries.find(uid.Get()) : fEntries.end();
    if (it == fEntries.end()) {
        const ChangeStamps::Part part(impl.Get(), 0);
        return CaptureListed(uid, &part, 1);
    }
    // The parts laid out with it, in ascending order as stamps list them.
    boost::container::small_vector<ChangeStamps::Part, 4> parts;
    for (ImplementationID part : *bound)
        if (part == impl || HasPersistent(it->second, part))
            parts.emplace_back(part.Get(), 0);
    std::sort(parts.begin(), parts.end());
    return CaptureListed(uid, parts.data(), parts.size());
}

// Captures the same shape as an earlier capture: whole again, or the same listed parts.
ObjectState DataBase::CaptureParts(UID uid, const ObjectState& like)
{
    return like.whole ? CaptureState(uid) : CaptureListed(uid, like.stamps.parts.data(), like.stamps.parts.size());
}

namespace {
// Default stamps, used for UIDs not in the table.
const ChangeStamps kNoStamps;
}

ChangeStamps DataBase::StampsOf(UID uid) const
{
    auto it = fEntries.find(uid.Get());
    return it == fEntries.end() ? kNoStamps : it->second.stamps;
}

// For a partial shape, reports the life stamp and only the parts that like lists, with their
// current values.
ChangeStamps DataBase::StampsOf(UID uid, const ObjectState& like) const
{
    auto it = fEntries.find(uid.Get());
    const ChangeStamps& now = it == fEntries.end() ? kNoStamps : it->second.stamps;
    if (like.whole)
        return now;
    ChangeStamps out;
    out.life = now.life;
    for (const ChangeStamps::Part& part : like.stamps.parts)
        out.parts.emplace_back(part.first, now.PartOf(part.first));
    return out;
}

// A whole shape compares all stamps; otherwise the life stamp must match, as must each part listed
// in noted.
bool DataBase::HasStamps(UID uid, const ObjectState& like, const ChangeStamps& noted) const
{
    auto it = fEntries.find(uid.Get());
    const ChangeStamps& now = it == fEntries.end() ? kNoStamps : it->second.stamps;
    if (like.whole)
        return now == noted;
    if (now.life != noted.life)
        return false;
    for (const ChangeStamps::Part& part : noted.parts)
        if (now.PartOf(part.first) != part.second)
            return false;
    return true;
}

// 0 for a UID not in the table.
uint64 DataBase::PartStampOf(UID uid, ImplementationID impl) const
{
    auto it = fEntries.find(uid.Get());
    return it == fEntries.end() ? 0 : it->second.stamps.PartOf(impl.Get());
}

// True only if a written (non-kept) persistent implementation writes exactly the captured bytes. A
// failed write counts as empty, as CapturePersistent records it; kept-state implementations,
// uncaptured IDs and dead objects give false.
bool DataBase::WritesAsCaptured(UID uid, ImplementationID impl, const ObjectState& captured)
{
    auto it = fEntries.find(uid.Get());
    ImplementationBytes::Item was;
    if (it == fEntries.end() || !it->second.alive || !it->second.boss || !captured.impls.Find(impl, was))
        return false;
    Entry& e = it->second;
    KnowPersistent(e);
    for (size_t i = 0; i < e.persistent.size(); ++i) {
        if (e.persistent[i].first != impl || e.keeping[i])
            continue;
        // Written as a capture writes it (none for an implementation without a read/write function).
        PersistUtils::ImplementationWriter writer;
        ImplementationBytes::Item now;
        if (!writer.Write(e.persistent[i].second, impl) || !writer.Bytes().Find(impl, now))
            now = ImplementationBytes::Item();
        return now.size == was.size && (was.size == 0 || std::memcmp(now.data, was.data, was.size) == 0);
    }
    return false;
}

// Only the one part stamp comes back from the capture; the life stamp and other parts stay.
void DataBase::PutBackPartStamp(UID uid, ImplementationID impl, const ObjectState& captured)
{
    auto it = fEntries.find(uid.Get());
    if (it != fEntries.end())
        it->second.stamps.SetPart(impl.Get(), captured.stamps.PartOf(impl.Get()), false);
}

// absent marks a UID never in the table, as against a deleted one; stamps are copied for both, but
// dead objects carry no bytes.
ObjectState DataBase::CaptureState(UID uid, Capture form)
{
    ObjectState state;
    auto it = fEntries.find(uid.Get());
    state.absent = it == fEntries.end();
    if (!state.absent)
        state.stamps = it->second.stamps;
    if (it == fEntries.end() || !it->second.alive)
        return state;
    state.alive = true;
    state.cls = it->second.cls;
    Entry& e = it->second;
    // Written out, an object that was never used is made first, so that it is written as one that was.
    BossObject* boss = form == Capture::kAllWritten ? Boss(uid.Get(), e) : e.boss;
    // With no boss and no full write, the stored bytes are the state as they are, and no object is
    // made.
    if (!boss) {
        state.impls = e.stored;
        return state;
    }
    // Every implementation is written into the writer's block, which is then copied once.
    PersistUtils::ImplementationWriter writer;
    ImplementationBytes& written = writer.Bytes();
    // Writing out makes all persistent implementations and writes every made one, restoring
    // original bytes for records that were never read.
    if (form == Capture::kAllWritten) {
        PersistUtils::MakePersistentImplementations(boss);
        for (const auto& made : boss->MadeImplementations())
            if (writer.Write(made.second, made.first))
                KeepUnread(e, made.first, written);
    } else {
        KnowPersistent(e);
        // Room for one kept state per non-null keeping slot.
        state.kept.reserve(e.keeping.size() -
                           static_cast<size_t>(std::count(e.keeping.begin(), e.keeping.end(), nullptr)));
        for (size_t i = 0; i < e.persistent.size(); ++i)
            CapturePersistent(e, i, state, writer);
    }
    // Stored bytes of implementations the object has not made (a plug-in that is not loaded) stay.
    for (const ImplementationBytes::Item& stored : e.stored)
        if (!written.Has(stored.id) && !state.Keeps(stored.id))
            written.Set(stored.id, stored.data, stored.size);
    state.impls = written;
    return state;
}

// Brings an entry back to a captured state; ObjectState bytes and kept states go into the live
// boss, or into stored bytes when there is none.
void DataBase::RestoreState(UID uid, const ObjectState& state)
{
    if (!state.alive) {
        // The object stays as a deleted one, with its UID: a UID is handed out once, so a redo finds it free.
        auto it = fEntries.find(uid.Get());
        if (it != fEntries.end()) {
            it->second.alive = false;
            it->second.stamps = state.stamps;
            it->second.changed = ++fChanges;
        }
        fModified = true;
        return;
    }
    Entry& e = fEntries[uid.Get()];
    // A class change drops the old boss and its unread records, since the new class has other
    // implementations.
    if (e.boss && e.cls != state.cls) {
        ReleaseBoss(e);
        e.unread.clear();
        e.persistentKnown = false;
    }
    e.cls = state.cls;
    e.alive = true;
    e.changed = ++fChanges;
    // With a live boss the bytes go straight into its implementations; otherwise they wait in
    // stored until a boss is made.
    if (e.boss) {
        PersistUtils::RestoreImplementations(e.boss, state.impls);
    } else {
        if (state.whole)
            e.stored = state.impls;
        else // only some implementations: the others keep their stored bytes
            for (const ImplementationBytes::Item& item : state.impls)
                e.stored.Set(item.id, item.data, item.size);
        // Kept states can only be put into objects, so a boss is made for them.
        if (!state.kept.empty())
            Boss(uid.Get(), e);
    }
    if (e.boss && !state.kept.empty()) {
        KnowPersistent(e);
        for (const auto& kept : state.kept)
            for (size_t i = 0; i < e.persistent.size(); ++i)
                if (e.persistent[i].first == kept.first && e.keeping[i])
                    e.keeping[i]->PutState(kept.second);
    }
    // The stamps of what the state holds come back with it; the other implementations keep theirs.
    if (state.whole) {
        e.stamps = state.stamps;
    } else {
        e.stamps.life = state.stamps.life;
        for (const ChangeStamps::Part& part : state.stamps.parts)
            e.stamps.SetPart(part.first, part.second, false);
    }
    // Keeps restored UIDs from being handed out again; e.g. restoring 41 with the next UID at 40
    // makes it 42.
    if (uid.Get() >= fNextUID)
        fNextUID = uid.Get() + 1;
    fModified = true;
}

namespace {

/// Notes whether anything written refers to one of some objects.
class ReferenceFinder : public IReferenceMap
{
public:
    explicit ReferenceFinder(const std::vector<UID>& targets) : fTargets(targets) {}
    // Returns the UID unchanged, so writing through the finder produces normal output and only
    // notes a hit.
    uint32 MapReference(uint32 uid, bool16) override
    {
        fFound = fFound || std::find(fTargets.begin(), fTargets.end(), UID(uid)) != fTargets.end();
        return uid;
    }
    bool Found() const { return fFound; }

private:
    const std::vector<UID>& fTargets;
    bool fFound = false;
};

} // namespace

// Asks whether any live object changed after mark, other than the targets themselves, now refers
// to a target. Implementations covered by the kept() state are skipped, and an object with a whole
// kept state is skipped entirely.
bool DataBase::ReferencesSince(uint64 mark, const std::vector<UID>& targets,
                               const std::function<const ObjectState*(UID)>& kept)
{
    // mark at or past fChanges means nothing has changed since.
    if (targets.empty() || mark >= fChanges)
        return false;
    std::vector<uint32> since;
    for (const auto& e : fEntries)
        if (e.second.changed > mark && e.second.alive &&
            std::find(targets.begin(), targets.end(), UID(e.first)) == targets.end())
            since.push_back(e.first);
    std::sort(since.begin(), since.end());
    ReferenceFinder finder(targets);
    for (uint32 uid : since) {
        const ObjectState* state = kept(UID(uid));
        if (state && state->whole)
            continue;
        Entry& e = fEntries[uid];
        // Makes the boss if needed, so objects never used are instantiated to be searched.
        Boss(uid, e);
        KnowPersistent(e);
        for (const auto& impl : e.persistent) {
            if (state && (state->impls.Has(impl.first) || state->Keeps(impl.first)))
                continue;
            PersistUtils::WriteImplementation(impl.second, impl.first, &finder);
            if (finder.Found())
                return true;
        }
    }
    return false;
}

// Layout: magic, version, root, next UID, object count; then per object its UID, class and
// implementation count; then per implementation its ID, length and bytes.
std::vector<uint8> DataBase::SavedBytes()
{
    MemoryXferBytes xfer;
    {
        InterfacePtr<IPMStream> s(StreamUtil::CreateMemoryStreamWrite(&xfer));
        uint32 magic = kFileMagic, root = fRoot.Get(), next = fNextUID;
        int32 version = kFileVersion;
        std::vector<UID> uids = GetUIDs();
        int32 count = static_cast<int32>(uids.size());
        s->XferID(magic);
        s->XferInt32(version);
        s->XferID(root);
        s->XferID(next);
        s->XferInt32(count);
        std::vector<ImplementationBytes::Item> items;
        for (UID uid : uids) {
            // Full writes make the bosses of objects never used, so they are written as used ones.
            ObjectState state = CaptureState(uid, Capture::kAllWritten);
            uint32 u = uid.Get(), cls = state.cls.Get();
            // Each object's implementations go out in ascending ID order.
            items.assign(state.impls.begin(), state.impls.end());
            std::sort(items.begin(), items.end(), [](const ImplementationBytes::Item& a,
                                                     const ImplementationBytes::Item& b) { return a.id < b.id; });
            int32 n = static_cast<int32>(items.size());
            s->XferID(u);
            s->XferID(cls);
            s->XferInt32(n);
            for (const ImplementationBytes::Item& impl : items) {
                uint32 id = impl.id.Get();
                int32 len = static_cast<int32>(impl.size);
                s->XferID(id);
                s->XferInt32(len);
                if (len)
                    s->XferByte(const_cast<uint8*>(impl.data), static_cast<uint32>(len));
            }
        }
        s->Flush();
    }
    return std::move(xfer.Bytes());
}

// On failure the old file name and modified flag stay, and fLastSaveError holds the reason; an
// empty file gets a reason of its own.
ErrorCode DataBase::SaveAs(const IDFile& file)
{
    // The file is replaced in one step: a save that fails leaves the previous file as it was.
    const std::vector<uint8> bytes = SavedBytes();
    std::string why;
    if (file.IsEmpty() || AtomicFileWriter::Replace(file.GetPath(), bytes.data(), bytes.size(), &why) != 0) {
        fLastSaveError = why.empty() ? "no file to save to" : why;
        return kFailure;
    }
    fLastSaveError.clear();
    fFile = file;
    fModified = false;
    return kSuccess;
}

// Reads the whole file in 4096-byte chunks, stopping at the first short read, then parses it with
// the bytes overload.
std::unique_ptr<DataBase> DataBase::Open(const IDFile& file, ErrorCode* error)
{
    auto fail = [error]() -> std::unique_ptr<DataBase> {
        if (error)
            *error = kFailure;
        return nullptr;
    };
    InterfacePtr<IPMStream> in(StreamUtil::CreateFileStreamRead(file));
    if (!in || in->GetStreamState() != IPMStream::kGood)
        return fail();
    std::vector<uint8> bytes;
    uint8 chunk[4096];
    for (;;) {
        const uint32 n = in->XferByte(chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk)
            break;
    }
    return Open(file, std::move(bytes), error);
}

// Any bad header, record or stream state gives nullptr and kFailure, with nothing opened.
std::unique_ptr<DataBase> DataBase::Open(const IDFile& file, std::vector<uint8> bytes, ErrorCode* error)
{
    auto fail = [error]() -> std::unique_ptr<DataBase> {
        if (error)
            *error = kFailure;
        return nullptr;
    };
    const size_t total = bytes.size();
    MemoryXferBytes xfer(std::move(bytes));
    InterfacePtr<IPMStream> s(StreamUtil::CreateMemoryStreamRead(&xfer));
    uint32 magic = 0, root = 0, next = 0;
    int32 version = 0, count = 0;
    s->XferID(magic);
    s->XferInt32(version);
    s->XferID(root);
    s->XferID(next);
    s->XferInt32(count);
    // Checks the header before any entry is made; a negative count is refused.
    if (s->GetStreamState() != IPMStream::kGood || magic != kFileMagic || version != kFileVersion || count < 0)
        return fail();
    std::unique_ptr<DataBase> db(new DataBase);
    std::vector<uint8> data;
    for (int32 i = 0; i < count; ++i) {
        uint32 uid = 0, cls = 0;
        int32 n = 0;
        s->XferID(uid);
        s->XferID(cls);
        s->XferInt32(n);
        // A UID out of range, given twice, or not below the next UID: the file cannot be trusted.
        if (s->GetStreamState() != IPMStream::kGood || uid == 0 || uid > kLastUID || uid >= next || n < 0 ||
            db->fEntries.count(uid))
            return fail();
        Entry& e = db->fEntries[uid];
        e.cls = ClassID(cls);
        e.alive = true;
        for (int32 k = 0; k < n; ++k) {
            uint32 id = 0;
            int32 len = 0;
            s->XferID(id);
            s->XferInt32(len);
            // A length beyond the whole input cannot be real, so it is refused before the buffer
            // is resized.
            if (s->GetStreamState() != IPMStream::kGood || len < 0 || static_cast<size_t>(len) > total)
                return fail();
            data.resize(static_cast<size_t>(len));
            if (len && s->XferByte(data.data(), static_cast<uint32>(len)) != static_cast<uint32>(len))
                return fail();
            e.stored.Set(ImplementationID(id), data);
        }
    }
    // The root must be one of the objects just read.
    if (!db->IsValidUID(UID(root)))
        return fail();
    db->fRoot = UID(root);
    // Every UID read is below this, so NewUID cannot hand out one already in the table.
    db->fNextUID = next;
    db->fFile = file;
    // Every object is read now, so that the open reports each record it cannot read.
    for (uint32 uid : db->EntryUIDs())
        db->Boss(uid, db->fEntries[uid]);
    // Cleared only after every boss is made, so an opened database starts unmodified.
    db->fModified = false;
    if (error)
        *error = kSuccess;
    return db;
}
