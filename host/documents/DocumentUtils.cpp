/*
 * Keeps the host's open document databases, their front-to-back order and the session database,
 * owning each database through a unique_ptr in lists that outlive static destruction. Start and
 * stop hooks register the document implementations and make the session database, then destroy
 * everything at stop. Documents are made or opened into a database, added to both lists and
 * announced by a signal. Closing sends a signal first, then removes the database from both lists,
 * which destroys it. FrontOrder only borrows the pointers OpenDocs owns, so it is cleared or
 * pruned before a database goes.
 */
#include "DocumentUtils.h"

#include "DataBase.h"
#include "DocumentSignals.h"
#include "Host.h"
#include "HostStartHooks.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

#include <algorithm>
#include <memory>

void RegisterDocumentImplementations();

namespace {

std::vector<std::unique_ptr<DataBase>>& OpenDocs()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& docs = *new std::vector<std::unique_ptr<DataBase>>();
    return docs;
}

/// The open documents' databases, the front one last.
std::vector<DataBase*>& FrontOrder()
{
    // Never destroyed, like the documents.
    static auto& order = *new std::vector<DataBase*>();
    return order;
}

std::unique_ptr<DataBase>& SessionDB()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& db = *new std::unique_ptr<DataBase>();
    return db;
}

std::unique_ptr<DataBase> NewSessionDataBase()
{
    std::unique_ptr<DataBase> db(new DataBase);
    db->SetRootUID(db->NewUID(ClassID(kWorkspaceBoss)));
    db->SetName(PMString("Session", PMString::kDontTranslateDuringCall));
    return db;
}

void AtHostStart()
{
    RegisterDocumentImplementations();
    SessionDB() = NewSessionDataBase();
}

void AtHostStop()
{
    // The front list is emptied first so it never points at a destroyed database. The documents
    // then go one at a time from the newest, before the session database.
    FrontOrder().clear();
    while (!OpenDocs().empty())
        OpenDocs().pop_back();
    SessionDB().reset();
}

// Both hooks are added during static initialization; the stop hook is added only if adding the
// start hook returned true.
const bool gHooked = HostStartHooks::Add(&AtHostStart) && Host::AddStopHook(&AtHostStop);

} // namespace

namespace DocumentUtils {

IDocument* NewDocument(const PMString& name)
{
    if (!Host::IsRunning())
        return nullptr;
    std::unique_ptr<DataBase> db(new DataBase);
    const UID root = db->NewUID(ClassID(kDocBoss));
    const UID ws = db->NewUID(ClassID(kDocWorkSpaceBoss));
    db->SetRootUID(root);
    db->SetName(name);
    // If the root has no IDocument, the unique_ptr destroys the new database and nothing is
    // listed.
    IDocument* doc = static_cast<IDocument*>(db->Instantiate(root, PMIID(IID_IDOCUMENT)));
    if (!doc)
        return nullptr;
    doc->SetDocWorkSpace(ws);
    doc->SetName(name);
    FrontOrder().push_back(db.get());
    OpenDocs().push_back(std::move(db));
    // The signal goes out after the database is in both lists, so responders find the new document
    // among the open ones and at the front.
    DocumentSignals::Send(ServiceID(kNewDocSignalResponderService), ::GetUIDRef(doc));
    return doc;
}

ErrorCode SaveDocument(IDocument* doc, const IDFile& file)
{
    IDataBase* db = ::GetDataBase(doc);
    return db ? db->SaveAs(file) : kFailure;
}

IDocument* OpenDocument(const IDFile& file, ErrorCode* error)
{
    if (!Host::IsRunning()) {
        if (error)
            *error = kFailure;
        return nullptr;
    }
    std::unique_ptr<DataBase> db = DataBase::Open(file, error);
    if (!db)
        return nullptr;
    IDocument* doc = static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), PMIID(IID_IDOCUMENT)));
    if (!doc) {
        // Open has set error itself when it failed; this case covers a file whose root gives no
        // IDocument.
        if (error)
            *error = kFailure;
        return nullptr;
    }
    db->SetName(doc->GetName());
    FrontOrder().push_back(db.get());
    OpenDocs().push_back(std::move(db));
    DocumentSignals::Send(ServiceID(kAfterOpenDocSignalResponderService), ::GetUIDRef(doc));
    return doc;
}

void CloseDocument(IDocument* doc)
{
    IDataBase* db = ::GetDataBase(doc);
    auto& docs = OpenDocs();
    auto it = std::find_if(docs.begin(), docs.end(), [db](const auto& d) { return d.get() == db; });
    if (it == docs.end())
        return;
    DocumentSignals::Send(ServiceID(kBeforeCloseDocSignalResponderService), ::GetUIDRef(doc));
    // A responder may have closed documents meanwhile: look again.
    it = std::find_if(docs.begin(), docs.end(), [db](const auto& d) { return d.get() == db; });
    if (it == docs.end())
        return;
    auto& order = FrontOrder();
    // The pointer is removed from the front list before the erase destroys the database it points
    // to.
    order.erase(std::remove(order.begin(), order.end(), it->get()), order.end());
    docs.erase(it);
}

std::vector<IDataBase*> GetOpenDocuments()
{
    std::vector<IDataBase*> out;
    for (const auto& d : OpenDocs())
        out.push_back(d.get());
    return out;
}

IDocument* GetFrontDocument()
{
    if (FrontOrder().empty())
        return nullptr;
    DataBase* db = FrontOrder().back();
    IDocument* doc = static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), PMIID(IID_IDOCUMENT)));
    if (doc)
        doc->Release(); // borrowed: the database keeps it
    return doc;
}

ErrorCode BringToFront(IDocument* doc)
{
    IDataBase* db = ::GetDataBase(doc);
    auto& order = FrontOrder();
    auto it = std::find(order.begin(), order.end(), db);
    if (!db || it == order.end())
        return kFailure;
    DataBase* found = *it;
    order.erase(it);
    order.push_back(found);
    return kSuccess;
}

} // namespace DocumentUtils

namespace SessionData {

IDataBase* GetSessionDataBase()
{
    return SessionDB().get();
}

UIDRef GetSessionWorkSpace()
{
    IDataBase* db = GetSessionDataBase();
    return db ? UIDRef(db, db->GetRootUID()) : UIDRef::gNull;
}

IPMUnknown* QuerySessionWorkSpace(PMIID iid)
{
    return GetSessionWorkSpace().Instantiate(iid);
}

ErrorCode Save(const IDFile& file)
{
    IDataBase* db = GetSessionDataBase();
    return db ? db->SaveAs(file) : kFailure;
}

ErrorCode Load(const IDFile& file)
{
    if (!Host::IsRunning())
        return kFailure;
    ErrorCode error = kSuccess;
    std::unique_ptr<DataBase> db = DataBase::Open(file, &error);
    // error starts as success, so a failed Open that sets no code still reports kFailure.
    if (!db)
        return error ? error : kFailure;
    if (db->GetClass(db->GetRootUID()) != ClassID(kWorkspaceBoss))
        return kFailure;
    // Assigning destroys the previous session database; a file whose root is not a workspace
    // returned above and left it in place.
    SessionDB() = std::move(db);
    return kSuccess;
}

} // namespace SessionData
