#pragma once
#include "UID.h"
#include "IDs.h"
#include "ImplementationBytes.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class DataBase;

/// The change stamps of an object, or of some of its implementations. Each change sets a stamp anew, never
/// to a number it had before, and putting back a captured state puts back the stamps captured with it: a
/// part whose stamp is as noted is as it was then.
struct ChangeStamps
{
    using Part = std::pair<uint32, uint64>;
    /// Set anew when the object is made or deleted, and when it changes without saying which implementation
    /// does (all of it may change).
    uint64 life = 0;
    /// (implementation, stamp), ascending by implementation. Of a whole object: the implementations changed
    /// alone since life was set, the others having none. Of some implementations: each of them, 0 for one not
    /// changed alone since life was set.
    boost::container::small_vector<Part, 1> parts;

    /// The stamp listed for an implementation, 0 when none is.
    uint64 PartOf(uint32 impl) const
    {
        for (const Part& p : parts)
            if (p.first == impl)
                return p.second;
        return 0;
    }
    /// Lists an implementation's stamp (keeps the order); a stamp of 0 is left out when zeros are.
    void SetPart(uint32 impl, uint64 stamp, bool keepZero)
    {
        auto it = parts.begin();
        while (it != parts.end() && it->first < impl)
            ++it;
        if (it != parts.end() && it->first == impl) {
            if (stamp == 0 && !keepZero)
                parts.erase(it);
            else
                it->second = stamp;
        } else if (stamp != 0 || keepZero) {
            parts.insert(it, Part(impl, stamp));
        }
    }
    bool operator==(const ChangeStamps& o) const { return life == o.life && parts == o.parts; }
    bool operator!=(const ChangeStamps& o) const { return !(*this == o); }
};

/// The stored state of one persistent object: whether it lives, its class and the bytes of each of its
/// persistent implementations, or for implementations that can keep their state (IKeptState), that state.
struct ObjectState
{
    bool alive = false;
    /// No object had the UID: it was not handed out yet (or its object was let go for good).
    bool absent = false;
    ClassID cls;
    /// False when the state holds only some of the object's implementations: those about to change. The
    /// others did not change since, so restoring the state leaves them as they are.
    bool whole = true;
    /// The change stamps of what the state holds when it was captured: of the whole object, or of the
    /// implementations it holds (see DataBase::StampsOf).
    ChangeStamps stamps;
    ImplementationBytes impls;
    std::vector<std::pair<ImplementationID, std::shared_ptr<const void>>> kept;

    /// Whether an implementation's state is kept rather than written.
    bool Keeps(ImplementationID impl) const
    {
        for (const auto& k : kept)
            if (k.first == impl)
                return true;
        return false;
    }
};

/// The changes of one step: for each object the step changed, the state of what it changed on the side that
/// is not in place (before the step while its changes stand, after it once undone) and the change stamps that
/// what it recorded has while its side stands. The records sit in the order of the objects' first changes,
/// past the first few in blocks of a fixed size; sets of more than a few objects find them through an
/// open-addressing index. Adding an object makes no heap node of its own, and a growing set never moves its
/// records.
///
/// How stamps decide whether a step may be undone or redone. Each change of an implementation (a part) gives
/// it a new stamp from the database's counter; making, deleting or changing a whole object gives its life
/// stamp anew and clears its part stamps. A step records each part it changes as it found it, with its stamp
/// then, and as it ends (Seal) notes the stamps those parts have then: the stamps in place. Undo and redo run
/// only while every recorded part still has its stamp in place, and swap the two sides. An object (life 1)
/// with a value part V last set at stamp 3 and a label part L at stamp 4:
///
///     what happens               stamps now        step S holds          S in place   undo or redo of S
///     S sets V                   V@7 L@4           V as found, @3        V@7          may run
///     L is set without a step    V@7 L@8           V as found, @3        V@7          may run (L is not S's)
///     S is undone                V@3 L@8           V as S left it, @7    V@3          redo may run
///     V is set without a step    V@9 L@8           V as S left it, @7    V@3          refused: V is @9
///
/// A step that made, deleted or changed a whole object holds the whole object and its life stamp, and is
/// refused once any part of it changed. A part the step changed and took back (a failed nested sequence) has
/// its stamp back as the step ends, and a part the step marked changed but left holding the same bytes gets
/// its stamp back then: either is left out of the step, so a later change of it refuses nothing. A part
/// bound by PartLayouts to a part the step keeps stays recorded although its content is as found, and so does
/// one named by ChangeRecorder::WillRead: the step is refused once either changed.
class PUBLIC_DECL ChangeSet
{
public:
    ChangeSet() = default;
    ChangeSet(const ChangeSet&) = delete;
    ChangeSet& operator=(const ChangeSet&) = delete;

    bool IsEmpty() const { return fCount == 0; }
    bool Touches(const DataBase* db) const;
    /// The first database changed (null when none).
    DataBase* FirstDataBase() const { return fCount == 0 ? nullptr : At(0).db; }
    bool Has(DataBase* db, UID uid) const { return Find(db, uid.Get()) != kNone; }
    void Add(DataBase* db, UID uid, ObjectState state);
    /// Adds a recorded state that other sets may share.
    void Add(DataBase* db, UID uid, const std::shared_ptr<const ObjectState>& state);
    /// Adds an implementation's bytes to a recorded object that lacks them.
    void AddImplementation(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes);
    /// Whether AddImplementation would take an implementation's bytes.
    bool LacksImplementation(const DataBase* db, UID uid, ImplementationID impl) const;
    /// Whether a recorded object's state holds only some of its implementations.
    bool IsPartial(const DataBase* db, UID uid) const;
    /// Adds to a recorded object the implementations of a state captured later that its record lacks (they
    /// have not changed since); a whole state makes the record whole.
    void AddParts(DataBase* db, UID uid, const ObjectState& later);
    /// Keeps a recorded implementation in the step although the step may leave it unchanged (another
    /// recorded implementation lays out its content).
    void KeepPart(const DataBase* db, UID uid, ImplementationID impl);
    /// Ends the step: leaves out each recorded implementation whose stamp is back to the one recorded (the
    /// step changed it and took the change back) or whose content is as recorded (the step marked it
    /// changed without changing it; its stamp goes back too), then each object with nothing left, and notes
    /// the stamps of what is left: the step's changes are in place while they keep them. Parts kept by
    /// KeepPart stay, and so does a part bound (PartLayouts) to a part that stays.
    void Seal();
    /// Whether nothing the set recorded was changed since the set was sealed or swapped: Swap would
    /// overwrite no later change. Implementations of an object that the set did not record may have changed.
    bool IsCurrent() const;
    /// Whether a later set, recorded right after this one, starts from the states this one left: nothing
    /// this set recorded of an object that both change had changed in between.
    bool Continues(const ChangeSet& later) const;
    /// Puts every changed object back into its recorded state (the implementations recorded, or the whole
    /// object) and records the state they had instead, so that a second call does the step again (undo, then
    /// redo).
    void Swap();
    /// Puts every changed object back into its recorded state for good: the objects made meanwhile are let
    /// go, as nothing can bring them back. The set then holds the abandoned states.
    void RollBack();
    /// Adds what a later set, recorded right after this one, records and this one does not yet (objects, and
    /// implementations of objects both record); the set is then sealed as the later one ends.
    void Absorb(const ChangeSet& later);
    /// Forgets the objects of a database.
    void Forget(const DataBase* db);
    /// Moves the objects of a database into a set of their own, in their order.
    std::unique_ptr<ChangeSet> TakeOut(DataBase* db);
    /// The databases changed, in the order of their first changes.
    std::vector<DataBase*> DataBases() const;
    /// Calls a function with each recorded object and the state that Swap would put back, in order.
    template <class Visit>
    void ForEachRecord(const Visit& visit) const
    {
        for (size_t i = 0; i < fCount; ++i)
            visit(At(i).db, UID(At(i).uid), *At(i).otherSide);
    }
    /// Forgets every object; the storage stays for the next use.
    void Clear();
    /// How many objects the storage holds without growing.
    size_t Capacity() const { return fFirst.capacity() + fBlocks.size() * kBlock; }
    /// Gives back storage beyond what the recorded objects need.
    void Trim();

private:
    struct Record
    {
        DataBase* db = nullptr;
        uint32 uid = 0;
        /// The recorded state that is not in place, which Swap puts in place: the state before the step while
        /// its changes stand, the state after it once it is undone. Its stamps are those it had then.
        std::shared_ptr<const ObjectState> otherSide;
        /// The stamps of what the record holds while the set's side is in place: the set may swap while the
        /// database still shows them.
        ChangeStamps stampsInPlace;
        /// Implementations kept although unchanged (KeepPart); all of them when the state is whole.
        boost::container::small_vector<uint32, 0> keptParts;

        /// Whether the step left the object as it found it, and nothing of it is kept: no part of the step.
        bool LeftAsFound() const { return stampsInPlace == otherSide->stamps && keptParts.empty(); }
        bool KeepsPart(uint32 impl) const
        {
            return std::find(keptParts.begin(), keptParts.end(), impl) != keptParts.end();
        }
    };
    static constexpr uint32 kNone = 0xFFFFFFFF;
    /// Records per block: a block stays below the sizes the allocator serves from its sorted bins.
    static constexpr size_t kBlock = 16;
    /// Up to this many records are searched in turn, without an index.
    static constexpr size_t kUnindexed = 16;

    Record& At(size_t i) { return i < kBlock ? fFirst[i] : fBlocks[i / kBlock - 1][i % kBlock]; }
    const Record& At(size_t i) const { return i < kBlock ? fFirst[i] : fBlocks[i / kBlock - 1][i % kBlock]; }
    /// The index of an object's record, or kNone.
    uint32 Find(const DataBase* db, uint32 uid) const;
    Record& Append(DataBase* db, uint32 uid, const std::shared_ptr<const ObjectState>& state);
    /// Appends a copy of another set's record.
    void AppendCopy(const Record& r);
    /// Leaves out of a partial record the implementations the step did not change in the end (see Seal).
    static void DropUnchangedParts(Record& r);
    /// Rebuilds the index for the records there are (none for a few).
    void Reindex();
    /// Forgets the records a predicate picks; the others keep their order.
    template <class Pick>
    void RemoveIf(const Pick& pick);

    /// The first records, in storage that grows with them: most sets record a few objects.
    std::vector<Record> fFirst;
    /// The records after the first kBlock.
    std::vector<std::unique_ptr<Record[]>> fBlocks;
    size_t fCount = 0;
    /// Record index + 1 of each slot, 0 when the slot is free; a power of two, at most half full.
    std::vector<uint32> fSlots;
};

/// Records, for the open frames (commands and sequences being processed, innermost last), the state of
/// every persistent object before its first change in each frame.
namespace ChangeRecorder {

PUBLIC_DECL void BeginFrame();
/// Ends the innermost frame; with rollback its objects are put back as they were when it began. Returns
/// the frame's changes.
PUBLIC_DECL std::unique_ptr<ChangeSet> EndFrame(bool rollback);
/// Ends the innermost frame like EndFrame when its changes are not wanted (an enclosing frame records them
/// too): its storage serves a later frame.
PUBLIC_DECL void DropFrame(bool rollback);
PUBLIC_DECL int32 Depth();
/// Called by a database before an object is made, changed or deleted; impl names the only implementation
/// about to change, when one alone is.
PUBLIC_DECL void WillChange(DataBase* db, UID uid, ImplementationID impl = ImplementationID());
/// For an implementation whose content a step depends on without changing it, where no PartLayouts binding
/// says so: open frames record it as WillChange does and keep it in their steps even when it does not change,
/// so that an undo or redo is refused once it changed. (Bound parts need no call: a database records them
/// together, and Seal keeps one while a part bound to it stays.)
PUBLIC_DECL void WillRead(DataBase* db, UID uid, ImplementationID impl);
/// Whether an open frame records an object that lacks an implementation's state, so that the database
/// writes the implementation out for ImplementationMade only then.
PUBLIC_DECL bool WantsImplementation(const DataBase* db, UID uid, ImplementationID impl);
/// Called by a database when an object makes a persistent implementation.
PUBLIC_DECL void ImplementationMade(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes);
/// Forgets a database that closes.
PUBLIC_DECL void ForgetDataBase(const DataBase* db);

} // namespace ChangeRecorder
