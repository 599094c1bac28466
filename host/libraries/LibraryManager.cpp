#include "LibraryUtils.h"

#include "ChangeRecorder.h"
#include "CmdUtils.h"
#include "Command.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "FileLock.h"
#include "FileUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryItemName.h"
#include "ILibraryAsset.h"
#include "ILibraryItems.h"
#include "IPlaceLibraryItemsCmdData.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

/// An open library: its database, and the writer's lock on its file while it is open for writing.
struct OpenLibraryRecord
{
    std::unique_ptr<DataBase> db;
    /// Held while the library can be changed (none on a file system without locks).
    std::unique_ptr<FileLock> lock;
    /// The file's resolved path when it was opened.
    std::string resolved;
    /// Why the last save was refused before the database tried it; empty otherwise.
    std::string refusal;
};

/// The open libraries, in opening order.
std::vector<OpenLibraryRecord>& OpenLibraries()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& libraries = *new std::vector<OpenLibraryRecord>();
    return libraries;
}

/// The path made absolute against the working folder (links and ".." are kept: a link is saved through).
std::string FullPath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

/// The folder of an absolute path ("/" for a file at the root).
std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// The path with every link, "." and ".." resolved; empty when no file is there.
std::string Resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

/// The open library of a file, however its path is spelled: the same file (device and inode: the locked
/// one, or for a library without a lock the one its path names now), or the same resolved path.
OpenLibraryRecord* FindRecord(const IDFile& file)
{
    const std::string path = FullPath(file.GetPath());
    const FileIdentity named = FileIdentity::Of(path);
    const std::string resolved = Resolved(path);
    for (auto& open : OpenLibraries()) {
        const FileIdentity held = open.lock && open.lock->IsHeld() ? open.lock->Identity()
                                                                   : FileIdentity::Of(open.db->GetSysFile().GetPath());
        if ((named.IsValid() && named == held) || open.db->GetSysFile().GetPath() == path ||
            (!resolved.empty() && resolved == open.resolved))
            return &open;
    }
    return nullptr;
}

DataBase* FindOpen(const IDFile& file)
{
    OpenLibraryRecord* open = FindRecord(file);
    return open ? open->db.get() : nullptr;
}

OpenLibraryRecord* FindRecord(const IDataBase* db)
{
    for (auto& open : OpenLibraries())
        if (open.db.get() == db)
            return &open;
    return nullptr;
}

DataBase* FindOpen(const ILibrary* library)
{
    OpenLibraryRecord* open = library ? FindRecord(::GetDataBase(library)) : nullptr;
    return open ? open->db.get() : nullptr;
}

ILibrary* LibraryOf(IDataBase* db)
{
    return static_cast<ILibrary*>(db->Instantiate(db->GetRootUID(), PMIID(IID_ILIBRARY)));
}

bool16 HasLibraryExtension(const IDFile& file)
{
    return FileUtils::GetExtension(file).UTF16() == PMString(kLibraryFileExtension).UTF16();
}

/// What a path names for a library: nothing, a regular file (through links), or something else (a FIFO, a
/// device, a folder), which is never opened for reading in a way that could wait.
enum class PathKind { kNothing, kRegular, kOther };

/// Opens the path without blocking and checks its type on the descriptor; for a regular file, its bytes go
/// to bytes when asked.
PathKind ReadRegular(const std::string& path, std::vector<uint8>* bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? PathKind::kNothing : PathKind::kOther;
    struct stat st;
    PathKind kind = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? PathKind::kRegular : PathKind::kOther;
    if (kind == PathKind::kRegular && bytes) {
        uint8 chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                kind = PathKind::kOther;
                break;
            }
            if (n == 0)
                break;
            bytes->insert(bytes->end(), chunk, chunk + n);
        }
    }
    ::close(fd);
    return kind;
}

void Hand(ILibrary* library, ILibrary** out)
{
    if (out)
        *out = library;
    else if (library)
        library->Release();
}

/// The changes of one library command: rolled back when the command ends without keeping them, so that a
/// command that fails (its save included) leaves the library in memory as it was.
class LibraryChange
{
public:
    /// db: the library the command changes; a rolled-back command leaves it as modified as it was.
    explicit LibraryChange(DataBase* db) : fDataBase(db), fWasModified(db->IsModified())
    {
        ChangeRecorder::BeginFrame();
    }
    ~LibraryChange()
    {
        ChangeRecorder::EndFrame(!fKeep);
        if (!fKeep)
            fDataBase->SetModified(fWasModified);
    }
    LibraryChange(const LibraryChange&) = delete;
    LibraryChange& operator=(const LibraryChange&) = delete;
    /// Keeps the changes when the command succeeded; returns its result.
    ErrorCode Keep(ErrorCode result)
    {
        fKeep = result == kSuccess;
        return result;
    }

private:
    DataBase* const fDataBase;
    const bool fWasModified;
    bool fKeep = false;
};

/// Saves a writable library to its file. The writer's lock passes to the new file; a file that was
/// replaced since it was locked is not overwritten.
ErrorCode Save(DataBase* db)
{
    InterfacePtr<ILibrary> library(LibraryOf(db));
    if (library && library->IsReadOnly())
        return kLibraryReadOnlyError;
    OpenLibraryRecord* open = FindRecord(db);
    const std::string path = db->GetSysFile().GetPath();
    FileLock* lock = open && open->lock && open->lock->IsHeld() ? open->lock.get() : nullptr;
    if (lock && FileIdentity::Of(path).IsValid() && !lock->Names(path)) {
        open->refusal = "the file was replaced since the library was opened";
        return kLibraryFileChangedError;
    }
    if (open)
        open->refusal.clear();
    const ErrorCode saved = db->SaveAs(db->GetSysFile());
    if (saved == kSuccess && lock && !lock->Names(path))
        lock->Acquire(path); // the file had gone: the library made it anew
    return saved;
}

/// Why a library's last save failed, in words.
std::string SaveError(DataBase* db)
{
    OpenLibraryRecord* open = FindRecord(db);
    if (open && !open->refusal.empty())
        return open->refusal;
    return db->GetLastSaveError().empty() ? std::string("not saved") : db->GetLastSaveError();
}

/// Refuses library commands that save at once while a command or sequence is open: the open step would
/// record their change and its undo would take back what was saved.
bool InsideAStep()
{
    return CmdUtils::GetNestingLevel() > 0 || ChangeRecorder::Depth() > 0;
}

/// Deletes a library item's object with its page items.
void DeleteAsset(IDataBase* db, UID asset)
{
    InterfacePtr<IHierarchy> node(db, asset, PMIID(IID_IHIERARCHY));
    for (int32 i = node ? node->GetChildCount() - 1 : -1; i >= 0; --i)
        PageItemUtils::DeleteTree(UIDRef(db, node->GetChildUID(i)));
    db->DeleteUID(asset);
}

/// A writable open library's database and items, or null.
DataBase* Writable(ILibrary* library)
{
    DataBase* db = FindOpen(library);
    return db && !library->IsReadOnly() ? db : nullptr;
}

class LibraryManager : public CPMUnknown<ILibraryManager>
{
public:
    explicit LibraryManager(IPMUnknown* boss) : CPMUnknown<ILibraryManager>(boss) {}

    ErrorCode CreateLibrary(const IDFile& given, ILibrary** out) override
    {
        if (out)
            *out = nullptr;
        IDFile file(FullPath(given.GetPath()));
        if (!HasLibraryExtension(file))
            file.SetPath(file.GetPath() + "." + kLibraryFileExtension);
        if (given.IsEmpty() || FindOpen(file))
            return kFailure;
        // Only a regular file is replaced: a FIFO, device or folder at the path is refused at once.
        if (ReadRegular(file.GetPath(), nullptr) == PathKind::kOther)
            return kFailure;
        // The file replaced is locked first, so that one another process writes is left alone; the lock
        // passes to the new file.
        auto lock = std::make_unique<FileLock>();
        if (FileIdentity::Of(file.GetPath()).IsValid() &&
            lock->Acquire(file.GetPath()) == FileLock::Result::kHeldElsewhere)
            return kLibraryInUseError;
        std::unique_ptr<DataBase> db(new DataBase);
        db->SetRootUID(db->NewUID(ClassID(kLibraryBoss)));
        if (db->SaveAs(file) != kSuccess)
            return kFailure;
        db->SetName(FileUtils::GetBaseFileName(file));
        if (!lock->Names(file.GetPath()) &&
            lock->Acquire(file.GetPath()) == FileLock::Result::kHeldElsewhere) {
            InterfacePtr<ILibrary> library(LibraryOf(db.get()));
            if (library)
                library->SetReadOnlyReason(kLibraryInUseError);
        }
        Hand(LibraryOf(db.get()), out);
        Add(std::move(db), std::move(lock));
        return kSuccess;
    }

    ErrorCode OpenLibrary(const IDFile& file, ILibrary** out) override
    {
        if (out)
            *out = nullptr;
        if (DataBase* open = FindOpen(file)) {
            Hand(LibraryOf(open), out);
            return kSuccess;
        }
        if (!HasLibraryExtension(file))
            return kLibraryFileError;
        const IDFile full(FullPath(file.GetPath()));
        // Anything but a regular file is refused without waiting (a FIFO).
        if (ReadRegular(full.GetPath(), nullptr) != PathKind::kRegular)
            return kLibraryFileError;
        // One writer at a time: a file whose lock another process holds opens read-only, and so does one
        // that cannot be written or whose folder takes no new file (every save puts a new file there).
        ErrorCode reason = kSuccess;
        auto lock = std::make_unique<FileLock>();
        if (::access(full.GetPath().c_str(), W_OK) != 0 || ::access(Folder(Resolved(full.GetPath())).c_str(), W_OK | X_OK) != 0)
            reason = kLibraryReadOnlyError;
        else if (lock->Acquire(full.GetPath()) == FileLock::Result::kHeldElsewhere)
            reason = kLibraryInUseError;
        // Read once the lock is held, so that a writer's save just before is in, from a descriptor whose
        // type is checked again.
        std::vector<uint8> bytes;
        if (ReadRegular(full.GetPath(), &bytes) != PathKind::kRegular)
            return kLibraryFileError;
        std::unique_ptr<DataBase> db = DataBase::Open(full, std::move(bytes), nullptr);
        if (!db || db->GetClass(db->GetRootUID()) != ClassID(kLibraryBoss))
            return kLibraryFileError;
        db->SetName(FileUtils::GetBaseFileName(full));
        InterfacePtr<ILibrary> library(LibraryOf(db.get()));
        if (!library)
            return kLibraryFileError;
        library->SetReadOnlyReason(reason);
        Add(std::move(db), std::move(lock));
        Hand(library.forget(), out);
        return kSuccess;
    }

    ErrorCode SaveLibrary(ILibrary* library) override
    {
        DataBase* db = FindOpen(library);
        return db ? Save(db) : kFailure;
    }

    ErrorCode CloseLibrary(ILibrary* library) override
    {
        DataBase* db = FindOpen(library);
        if (!db)
            return kFailure;
        // A library whose changes cannot be saved stays open with them.
        if (db->IsModified() && !library->IsReadOnly())
            if (const ErrorCode saved = Save(db))
                return saved;
        auto& open = OpenLibraries();
        open.erase(std::find_if(open.begin(), open.end(), [db](const auto& d) { return d.db.get() == db; }));
        return kSuccess;
    }

    int32 CountLibraries() const override { return static_cast<int32>(OpenLibraries().size()); }
    ILibrary* QueryNthLibrary(int32 index) const override
    {
        return index >= 0 && index < CountLibraries()
                   ? LibraryOf(OpenLibraries()[static_cast<size_t>(index)].db.get())
                   : nullptr;
    }
    ILibrary* QueryLibraryByFile(const IDFile& file) const override
    {
        DataBase* db = FindOpen(file);
        return db ? LibraryOf(db) : nullptr;
    }

private:
    /// Lists an opened library with its lock, when one is held.
    static void Add(std::unique_ptr<DataBase> db, std::unique_ptr<FileLock> lock)
    {
        OpenLibraryRecord open;
        db->SetStepsApart(true); // a library's changes are never undone with a document's
        const std::string path = db->GetSysFile().GetPath();
        open.resolved = Resolved(path);
        open.db = std::move(db);
        if (lock->IsHeld())
            open.lock = std::move(lock);
        OpenLibraries().push_back(std::move(open));
    }
};

class LibraryCmdUtils : public CPMUnknown<ILibraryCmdUtils>
{
public:
    explicit LibraryCmdUtils(IPMUnknown* boss) : CPMUnknown<ILibraryCmdUtils>(boss) {}

    ErrorCode CreateLibrary(const IDFile& file, ILibrary** library) override
    {
        InterfacePtr<ILibraryManager> manager(this, PMIID(IID_ILIBRARYMANAGER));
        return manager ? manager->CreateLibrary(file, library) : kFailure;
    }

    ErrorCode AddPageItems(const UIDList& items, ILibrary* library, const PMString& name,
                           LibraryAssetID* newID) override
    {
        if (newID)
            *newID = kInvalidLibraryAssetID;
        if (InsideAStep())
            return kLibraryInCommandError;
        DataBase* db = Writable(library);
        if (!db)
            return FindOpen(library) ? ErrorCode(kLibraryReadOnlyError) : ErrorCode(kFailure);
        if (items.IsEmpty())
            return kFailure;
        LibraryChange change(db);
        const UID asset = db->NewUID(ClassID(kLibraryAssetBoss));
        UIDList copies;
        LibraryAssetID id = kInvalidLibraryAssetID;
        if (PageItemUtils::CopyPageItems(items, UIDRef(db, asset), copies) != kSuccess ||
            Enlist(db, asset, &name, &id) != kSuccess)
            return kFailure;
        if (const ErrorCode saved = change.Keep(Save(db)))
            return saved;
        if (newID)
            *newID = id;
        return kSuccess;
    }

    ErrorCode RemoveItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library) override
    {
        if (InsideAStep())
            return kLibraryInCommandError;
        DataBase* db = Writable(library);
        if (!db)
            return FindOpen(library) ? ErrorCode(kLibraryReadOnlyError) : ErrorCode(kFailure);
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        for (LibraryAssetID id : ids)
            if (!items || !items->GetItemUID(id).IsValid())
                return kLibraryAssetNotFoundError;
        LibraryChange change(db);
        for (LibraryAssetID id : ids) {
            const UID uid = items->GetItemUID(id);
            if (uid.IsValid()) // an ID listed twice is gone already
                DeleteAsset(db, uid);
            items->RemoveItem(id);
        }
        return change.Keep(Save(db));
    }

    ErrorCode TransferItems(const K2Vector<LibraryAssetID>& ids, ILibrary* source, ILibrary* target,
                            K2Vector<LibraryAssetID>* newIDs) override
    {
        if (InsideAStep())
            return kLibraryInCommandError;
        DataBase* to = Writable(target);
        if (!FindOpen(source) || !FindOpen(target))
            return kFailure;
        if (!to)
            return kLibraryReadOnlyError;
        InterfacePtr<ILibraryItems> items(source, PMIID(IID_ILIBRARYITEMS));
        for (LibraryAssetID id : ids)
            if (!items || !items->GetItemUID(id).IsValid())
                return kLibraryAssetNotFoundError;
        // Every item goes, or none does.
        LibraryChange change(to);
        K2Vector<LibraryAssetID> made;
        for (LibraryAssetID id : ids) {
            InterfacePtr<ILibraryAsset> from(static_cast<ILibraryAsset*>(items->QueryItem(id)));
            const UID asset = to->NewUID(ClassID(kLibraryAssetBoss));
            InterfacePtr<IHierarchy> node(to, asset, PMIID(IID_IHIERARCHY));
            UIDList copies;
            // Name, metadata and the data other plug-ins keep on the item go along; the page items are copied.
            const bool ok = node && PersistUtils::ReadBoss(node, PersistUtils::WriteBoss(from)) &&
                            (node->ClearChildren(), node->SetParentUID(kInvalidUID), true) &&
                            PageItemUtils::CopyPageItems(from->GetPageItems(), UIDRef(to, asset), copies) == kSuccess;
            LibraryAssetID newID = kInvalidLibraryAssetID;
            if (!ok || Enlist(to, asset, nullptr, &newID) != kSuccess)
                return kFailure;
            made.push_back(newID);
        }
        if (const ErrorCode saved = change.Keep(Save(to)))
            return saved;
        if (newIDs)
            for (LibraryAssetID id : made)
                newIDs->push_back(id);
        return kSuccess;
    }

    ErrorCode PlaceItems(const K2Vector<LibraryAssetID>& ids, ILibrary* library, const UIDRef& parent,
                         UIDList& placed) override
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kPlaceLibraryItemsCmdBoss)));
        InterfacePtr<IPlaceLibraryItemsCmdData> data(cmd.get(), PMIID(IID_IPLACELIBRARYITEMSCMDDATA));
        if (!cmd || !data || !FindOpen(library))
            return kFailure;
        data->Set(library, ids);
        cmd->SetItemList(UIDList(parent));
        const ErrorCode error = CmdUtils::ProcessCommand(cmd);
        if (error == kSuccess) {
            const UIDList* copies = cmd->GetItemList();
            if (placed.GetDataBase() != copies->GetDataBase())
                placed = UIDList(copies->GetDataBase());
            for (int32 i = 0; i < copies->Length(); ++i)
                placed.Append(copies->At(i));
        }
        return error;
    }

private:
    /// Lists a filled item object in its library under a new ID and names it when a name is given.
    static ErrorCode Enlist(DataBase* db, UID asset, const PMString* name, LibraryAssetID* newID)
    {
        InterfacePtr<ILibraryItems> items(db, db->GetRootUID(), PMIID(IID_ILIBRARYITEMS));
        InterfacePtr<ILibraryAsset> object(db, asset, PMIID(IID_ILIBRARYASSET));
        InterfacePtr<ILibraryItemName> itemName(object.get(), PMIID(IID_ILIBRARYITEMNAME));
        const LibraryAssetID id = items ? items->AddItem(asset) : kInvalidLibraryAssetID;
        if (id < 0 || !object || !itemName) {
            DeleteAsset(db, asset);
            return kFailure;
        }
        object->SetID(id);
        if (name)
            itemName->SetName(*name);
        if (newID)
            *newID = id;
        return kSuccess;
    }
};

class PlaceLibraryItemsCmdData : public CPMUnknown<IPlaceLibraryItemsCmdData>
{
public:
    explicit PlaceLibraryItemsCmdData(IPMUnknown* boss) : CPMUnknown<IPlaceLibraryItemsCmdData>(boss) {}
    void Set(ILibrary* library, const K2Vector<LibraryAssetID>& ids) override
    {
        fLibrary = library;
        fIDs = ids;
    }
    ILibrary* GetLibrary() const override { return fLibrary; }
    K2Vector<LibraryAssetID> GetItemIDs() const override { return fIDs; }

private:
    ILibrary* fLibrary = nullptr;
    K2Vector<LibraryAssetID> fIDs;
};

/// Places copies of library items' page items under the item list's first object; the item list then
/// names the copies.
class PlaceLibraryItemsCmd : public Command
{
public:
    explicit PlaceLibraryItemsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IPlaceLibraryItemsCmdData> data(this, PMIID(IID_IPLACELIBRARYITEMSCMDDATA));
        ILibrary* library = data ? data->GetLibrary() : nullptr;
        InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
        const UIDRef parent = fItemList.GetRef(0);
        if (!items || !FindOpen(library) || data->GetItemIDs().empty())
            return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        UIDList copies(parent.GetDataBase());
        for (LibraryAssetID id : data->GetItemIDs()) {
            InterfacePtr<ILibraryAsset> asset(static_cast<ILibraryAsset*>(items->QueryItem(id)));
            if (!asset)
                return ErrorUtils::PMSetGlobalErrorCode(kLibraryAssetNotFoundError);
            if (PageItemUtils::CopyPageItems(asset->GetPageItems(), parent, copies) != kSuccess)
                return ErrorUtils::PMSetGlobalErrorCode(kFailure);
        }
        fItemList = copies;
    }
    PMString* CreateName() override { return new PMString("Place", PMString::kDontTranslateDuringCall); }
};

/// Saves the changed, writable libraries and closes every library; names those it could not save.
void CloseAll()
{
    for (auto& open : OpenLibraries()) {
        DataBase* db = open.db.get();
        InterfacePtr<ILibrary> library(LibraryOf(db));
        if (!db->IsModified() || (library && library->IsReadOnly()))
            continue;
        if (Save(db) != kSuccess)
            Host::ReportNotSaved("library " + db->GetSysFile().GetPath() + ": " + SaveError(db));
    }
    OpenLibraries().clear();
}

const bool gStopHooked = Host::AddStopHook(&CloseAll);

} // namespace

void RegisterLibraryManager()
{
    using namespace HostFactories;
    Register<LibraryManager>(kLibraryManagerImpl);
    Register<LibraryCmdUtils>(kLibraryCmdUtilsImpl);
    Register<PlaceLibraryItemsCmdData>(kPlaceLibraryItemsCmdDataImpl);
    Register<PlaceLibraryItemsCmd>(kPlaceLibraryItemsCmdImpl);
    DefineClass(kLibraryManagerBoss, "kLibraryManagerBoss",
                {{IID_ILIBRARYMANAGER, kLibraryManagerImpl},
                 {IID_ILIBRARYCMDUTILS, kLibraryCmdUtilsImpl}});
    DefineClass(kPlaceLibraryItemsCmdBoss, "kPlaceLibraryItemsCmdBoss",
                {{IID_ICOMMAND, kPlaceLibraryItemsCmdImpl},
                 {IID_IPLACELIBRARYITEMSCMDDATA, kPlaceLibraryItemsCmdDataImpl}});
    ObjectModel::Instance().AddServiceProvider(ServiceID(kLibraryManagerService), ClassID(kLibraryManagerBoss));
}

namespace LibraryUtils {

ILibraryManager* QueryLibraryManager()
{
    const auto providers = ObjectModel::Instance().ServiceProviders(ServiceID(kLibraryManagerService));
    return providers.empty() ? nullptr
                             : static_cast<ILibraryManager*>(CreateObject(providers.front(), PMIID(IID_ILIBRARYMANAGER)));
}

ILibraryCmdUtils* QueryLibraryCmdUtils()
{
    InterfacePtr<ILibraryManager> manager(QueryLibraryManager());
    return manager ? static_cast<ILibraryCmdUtils*>(manager->QueryInterface(PMIID(IID_ILIBRARYCMDUTILS))) : nullptr;
}

} // namespace LibraryUtils
