#pragma once
#include "BossObject.h"
#include "ChangeRecorder.h"
#include "IDataBase.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class IKeptState;
namespace PersistUtils {
class ImplementationWriter;
}

/// The host's database (see IDataBase).
class PUBLIC_DECL DataBase final : public IDataBase, public IBossOwner
{
public:
    DataBase();
    ~DataBase() override;
    DataBase(const DataBase&) = delete;
    DataBase& operator=(const DataBase&) = delete;

    /// Reads a saved database; null with an error code when the file is missing or damaged (bad counts or
    /// lengths, a UID of 0 or 0xFFFFFFFF, a UID given twice, a next UID not above every stored one). Every
    /// object is read at once; a record that cannot be read is reported on standard error and kept (see
    /// GetUnreadRecords).
    static std::unique_ptr<DataBase> Open(const IDFile& file, ErrorCode* error);
    /// Reads a saved database from its bytes, as Open does, for a file read by the caller.
    static std::unique_ptr<DataBase> Open(const IDFile& file, std::vector<uint8> bytes, ErrorCode* error);

    /// The highest UID a database hands out; NewUID fails once it is used.
    static constexpr uint32 kLastUID = 0xFFFFFFFE;

    UID NewUID(ClassID cls) override;
    bool16 DeleteUID(UID uid) override;
    bool16 IsValidUID(UID uid) const override;
    ClassID GetClass(UID uid) const override;
    IPMUnknown* Instantiate(UID uid, PMIID iid) override;
    std::vector<UID> GetUIDs() const override;
    UID GetRootUID() const override { return fRoot; }
    void SetRootUID(UID uid) override { fRoot = uid; }
    int32 GetPreDirtyCount() const override { return fPreDirtyCount; }
    bool16 IsModified() const override { return fModified; }
    /// Host use: a change that was rolled back leaves the database as modified as it was before.
    void SetModified(bool modified) { fModified = modified; }
    /// Replaces the file in one step (see AtomicFileWriter); on failure the file is as it was, the database
    /// keeps its file and stays modified, and GetLastSaveError says why.
    ErrorCode SaveAs(const IDFile& file) override;
    /// The bytes a save writes now.
    std::vector<uint8> SavedBytes();
    /// Why the last save failed, in words; empty after a save that succeeded.
    const std::string& GetLastSaveError() const { return fLastSaveError; }
    IDFile GetSysFile() const override { return fFile; }
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override { fName = name; }
    std::vector<UnreadRecord> GetUnreadRecords() const override;

    /// A token that lives exactly as long as the database: a weak reference to it tells whether a database
    /// is still open without touching it.
    static std::weak_ptr<const void> LifeOf(const IDataBase* db);

    void ImplementationMade(BossObject* boss, ImplementationID impl, IPMUnknown* object) override;
    /// Records and stamps the implementation that changes, with every implementation of the object whose
    /// data is laid out with it (see PartLayouts.h); the whole object when impl is not valid.
    void BossWillChange(BossObject* boss, ImplementationID impl) override;

    /// How CaptureState holds implementations: kept where they can keep their state (IKeptState), or all
    /// written as bytes.
    enum class Capture { kKeptWhereAble, kAllWritten };
    /// The state of an object now (not alive for an unknown UID).
    ObjectState CaptureState(UID uid, Capture form = Capture::kKeptWhereAble);
    /// The state of one implementation of an object now, with the implementations laid out with it (see
    /// PartLayouts.h), in a state that is not whole; of the whole object when it has no boss yet.
    ObjectState CapturePart(UID uid, ImplementationID impl);
    /// Puts an object into a recorded state. An object put back to not alive keeps its UID.
    void RestoreState(UID uid, const ObjectState& state);

    /// The state of some implementations of an object now: those a state that is not whole holds (see
    /// ChangeStamps), captured as CapturePart captures one.
    ObjectState CaptureParts(UID uid, const ObjectState& like);

    /// The object's change stamps now (see ChangeStamps): each change of the object (made, changed, deleted)
    /// sets the stamp of what changed anew, and putting back a captured state puts back its stamps. An undo
    /// or redo step finds what it recorded as it left it while those stamps are as it noted. Of the whole
    /// object; zero stamps for no object.
    ChangeStamps StampsOf(UID uid) const;
    /// The object's stamps now in the shape of a captured state: of the whole object for a whole state, else
    /// of the implementations the state holds.
    ChangeStamps StampsOf(UID uid, const ObjectState& like) const;
    /// Whether StampsOf(uid, like) gives noted, without making a copy.
    bool HasStamps(UID uid, const ObjectState& like, const ChangeStamps& noted) const;
    /// The stamp of one implementation of an object now, as a state of that implementation lists it.
    uint64 PartStampOf(UID uid, ImplementationID impl) const;
    /// Whether an implementation that is written out (not kept, see IKeptState) writes what a captured state
    /// holds of it: marked changed, it did not change.
    bool WritesAsCaptured(UID uid, ImplementationID impl, const ObjectState& captured);
    /// Puts back the stamp an implementation had in a captured state (one that WritesAsCaptured).
    void PutBackPartStamp(UID uid, ImplementationID impl, const ObjectState& captured);

    /// A mark of the database's changes so far: the objects made, changed, deleted or put back after it are
    /// those ReferencesSince reads. Unlike change stamps, it is never put back.
    uint64 ChangeMark() const { return fChanges; }
    /// Whether an object alive now, made, changed or put back after a mark, refers to one of the objects
    /// given (which are left out), in what a step that puts back the states kept leaves as it is: the
    /// implementations that kept(uid) does not hold, none when it holds the whole object (kept gives null for
    /// objects the step does not record).
    bool ReferencesSince(uint64 mark, const std::vector<UID>& targets,
                         const std::function<const ObjectState*(UID)>& kept);

    /// Lets go of the deleted objects, their bosses and entries: for when nothing can bring them back (no
    /// undo or redo step and no open command records them).
    void ReleaseDeleted();
    /// Lets go of a deleted object that a rolled-back change made: nothing recorded it alive.
    void ReleaseAbsent(UID uid);
    /// True while the database holds an object of the UID, alive or deleted (undo may bring it back). A UID is
    /// handed out once: one that was let go is never held again.
    bool Holds(UID uid) const { return fEntries.count(uid.Get()) != 0; }

    /// Whether the database's changes form steps of its own history alone (a library): what a step of
    /// another database changes here is taken out of that step and made a step of this one.
    bool KeepsStepsApart() const { return fStepsApart; }
    void SetStepsApart(bool apart) { fStepsApart = apart; }

    /// Functions called when any database is destroyed; a function added again is kept once. A listener
    /// stays across host restarts: databases that callers still hold may go after the host has stopped.
    static void AddCloseListener(void (*listener)(DataBase*));

private:
    struct Entry
    {
        ClassID cls;
        bool alive = false;
        ChangeStamps stamps;
        /// ChangeMark() after the object's last change or restore.
        uint64 changed = 0;
        BossObject* boss = nullptr;
        ImplementationBytes stored;
        /// Records that could not be read: the stored bytes, and the bytes the object wrote right after the
        /// failed read. While it still writes those, the stored bytes are written in their place.
        std::map<ImplementationID, std::pair<std::vector<uint8>, std::vector<uint8>>> unread;
        /// The boss's persistent implementations (made with the boss), found on its first capture: each
        /// with its IKeptState, or null when it is kept as written bytes.
        std::vector<std::pair<ImplementationID, IPMUnknown*>> persistent;
        std::vector<IKeptState*> keeping;
        bool persistentKnown = false;
    };
    BossObject* Boss(uint32 uid, Entry& e);
    /// Fills an entry's list of persistent implementations on first use.
    static void KnowPersistent(Entry& e);
    /// Whether an entry's boss has a persistent implementation.
    static bool HasPersistent(Entry& e, ImplementationID impl);
    /// Captures an entry's i-th persistent implementation into a state: kept, or written by the writer.
    static void CapturePersistent(const Entry& e, size_t i, ObjectState& state,
                                  PersistUtils::ImplementationWriter& writer);
    /// The state of the implementations a list names (of the whole object when it has no boss).
    ObjectState CaptureListed(UID uid, const ChangeStamps::Part* parts, size_t count);
    /// Lets go of an entry's boss, if it has one: it no longer belongs to this database.
    static void ReleaseBoss(Entry& e);
    /// Puts an implementation's stored bytes in place of what it wrote while a record that could not be
    /// read has not been set anew.
    static void KeepUnread(const Entry& e, ImplementationID impl, ImplementationBytes& written);

    /// The UIDs of every entry, dead ones too, in ascending order.
    std::vector<uint32> EntryUIDs() const;

    std::unordered_map<uint32, Entry> fEntries;
    uint32 fNextUID = 1;
    /// The last change stamp given.
    uint64 fStamps = 0;
    /// Counts every change and restore of an object (see ChangeMark).
    uint64 fChanges = 0;
    UID fRoot;
    int32 fPreDirtyCount = 0;
    bool fModified = false;
    bool fStepsApart = false;
    IDFile fFile;
    PMString fName;
    std::string fLastSaveError;
    std::shared_ptr<const bool> fLife = std::make_shared<const bool>(true);
};
