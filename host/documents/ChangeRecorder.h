#pragma once
#include "UID.h"
#include "IDs.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class DataBase;

/// The stored state of one persistent object: whether it lives, its class and the bytes of each of its
/// persistent implementations, or for implementations that can keep their state (IKeptState), that state.
struct ObjectState
{
    bool alive = false;
    ClassID cls;
    std::map<ImplementationID, std::vector<uint8>> impls;
    std::map<ImplementationID, std::shared_ptr<const void>> kept;
};

/// The changes of one step: the state each changed object had before the step.
class PUBLIC_DECL ChangeSet
{
public:
    bool IsEmpty() const { return fOrder.empty(); }
    bool Touches(const DataBase* db) const;
    /// The first database changed (null when none).
    DataBase* FirstDataBase() const { return fOrder.empty() ? nullptr : fOrder.front().first; }
    bool Has(DataBase* db, UID uid) const { return fBefore.count({db, uid.Get()}) != 0; }
    void Add(DataBase* db, UID uid, ObjectState state);
    /// Adds a recorded state that other sets may share.
    void Add(DataBase* db, UID uid, const std::shared_ptr<const ObjectState>& state);
    /// Adds an implementation's bytes to a recorded object that lacks them.
    void AddImplementation(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes);
    /// Whether AddImplementation would take an implementation's bytes.
    bool LacksImplementation(const DataBase* db, UID uid, ImplementationID impl) const;
    /// Puts every changed object back into its recorded state and records the state it had instead, so
    /// that a second call does the step again (undo, then redo).
    void Swap();
    /// Adds the objects of a later set that this one does not record yet.
    void Absorb(const ChangeSet& later);
    /// Forgets the objects of a database.
    void Forget(const DataBase* db);

private:
    std::map<std::pair<DataBase*, uint32>, std::shared_ptr<const ObjectState>> fBefore;
    std::vector<std::pair<DataBase*, uint32>> fOrder;
};

/// Records, for the open frames (commands and sequences being processed, innermost last), the state of
/// every persistent object before its first change in each frame.
namespace ChangeRecorder {

PUBLIC_DECL void BeginFrame();
/// Ends the innermost frame; with rollback its objects are put back as they were when it began. Returns
/// the frame's changes.
PUBLIC_DECL std::unique_ptr<ChangeSet> EndFrame(bool rollback);
PUBLIC_DECL int32 Depth();
/// Called by a database before an object is made, changed or deleted.
PUBLIC_DECL void WillChange(DataBase* db, UID uid);
/// Whether an open frame records an object that lacks an implementation's state, so that the database
/// writes the implementation out for ImplementationMade only then.
PUBLIC_DECL bool WantsImplementation(const DataBase* db, UID uid, ImplementationID impl);
/// Called by a database when an object makes a persistent implementation.
PUBLIC_DECL void ImplementationMade(DataBase* db, UID uid, ImplementationID impl, const std::vector<uint8>& bytes);
/// Forgets a database that closes.
PUBLIC_DECL void ForgetDataBase(const DataBase* db);

} // namespace ChangeRecorder
