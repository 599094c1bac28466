#pragma once
#include "BossObject.h"
#include "ChangeRecorder.h"
#include "IDataBase.h"

#include <functional>
#include <map>
#include <memory>

class IKeptState;

/// The host's database (see IDataBase).
class PUBLIC_DECL DataBase final : public IDataBase, public IBossOwner
{
public:
    DataBase();
    ~DataBase() override;
    DataBase(const DataBase&) = delete;
    DataBase& operator=(const DataBase&) = delete;

    /// Reads a saved database; null with an error code when the file is missing or malformed.
    static std::unique_ptr<DataBase> Open(const IDFile& file, ErrorCode* error);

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
    ErrorCode SaveAs(const IDFile& file) override;
    IDFile GetSysFile() const override { return fFile; }
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override { fName = name; }

    void ImplementationMade(BossObject* boss, ImplementationID impl, IPMUnknown* object) override;
    void BossWillChange(BossObject* boss) override;

    /// The state of an object now (not alive for an unknown UID). Implementations that can keep their state
    /// (IKeptState) are kept so, unless written is set: then every implementation is written as bytes.
    ObjectState CaptureState(UID uid, bool written = false);
    /// Puts an object into a recorded state.
    void RestoreState(UID uid, const ObjectState& state);

    /// Functions called when any database is destroyed.
    static void AddCloseListener(void (*listener)(DataBase*));

private:
    struct Entry
    {
        ClassID cls;
        bool alive = false;
        BossObject* boss = nullptr;
        std::map<ImplementationID, std::vector<uint8>> stored;
        /// The boss's persistent implementations (made with the boss), found on its first capture: each
        /// with its IKeptState, or null when it is kept as written bytes.
        std::vector<std::pair<ImplementationID, IPMUnknown*>> persistent;
        std::vector<IKeptState*> keeping;
        bool persistentKnown = false;
    };
    BossObject* Boss(uint32 uid, Entry& e);

    std::map<uint32, Entry> fEntries;
    uint32 fNextUID = 1;
    UID fRoot;
    int32 fPreDirtyCount = 0;
    bool fModified = false;
    IDFile fFile;
    PMString fName;
};
