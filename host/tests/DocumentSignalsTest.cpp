/*
 * Registers a recording responder class for the new-document, after-open and before-close signal
 * services, then checks which signals reach it and for which database. A second test checks a
 * document workspace's subject: an observer attached twice counts once, and it hears only its own
 * protocol. An observer that detaches itself during an update gets no later updates. Invalidating
 * views is counted per document. The responder and the test share the recorded list through
 * Seen(), which SetUp empties before each test.
 */
#include "BossObject.h"
#include "CObserver.h"
#include "CResponder.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "IDocumentSignalData.h"
#include "ISession.h"
#include "ISubject.h"
#include "IViewUtils.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Used as a class ID in DefineClass and as an implementation ID in Register; the two are
// registered separately.
constexpr uint32 kRecorderBoss = 0x7E201;
constexpr uint32 kRecorderImpl = 0x7E201;

/// The signals the recording responder saw: (signal, document's database).
std::vector<std::pair<uint32, IDataBase*>>& Seen()
{
    // Built on first use and kept for the life of the process, so SetUp must clear it.
    static std::vector<std::pair<uint32, IDataBase*>> seen;
    return seen;
}

class RecordingResponder : public CResponder
{
public:
    explicit RecordingResponder(IPMUnknown* boss) : CResponder(boss) {}
    void Respond(ISignalMgr* mgr) override
    {
        // With no signal data or no document, the entry records a null database but is still
        // recorded.
        InterfacePtr<IDocumentSignalData> data(mgr, PMIID(IID_IDOCUMENTSIGNALDATA));
        InterfacePtr<IDocument> doc(data ? data->GetDocument() : UIDRef::gNull, PMIID(IID_IDOCUMENT));
        Seen().emplace_back(mgr->GetServiceID().Get(), doc ? ::GetDataBase(doc.get()) : nullptr);
    }
};

/// Counts its updates; detaches itself from the subject on the first one.
class CountingObserver : public CObserver
{
public:
    explicit CountingObserver(IPMUnknown* boss) : CObserver(boss) {}
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void*) override
    {
        ++updates;
        lastChange = change.Get();
        // Detaching inside Update means the next ModelChange on that protocol no longer reaches
        // this observer.
        if (detachOnUpdate)
            subject->DetachObserver(this, protocol, GetObserverIID());
    }
    int updates = 0;
    uint32 lastChange = 0;
    bool detachOnUpdate = false;
};

class DocumentSignalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host is started before the registrations and stopped in TearDown, so each test
        // registers the responder again.
        Host::Start();
        Seen().clear();
        HostFactories::Register<RecordingResponder>(kRecorderImpl);
        HostFactories::DefineClass(kRecorderBoss, "kRecorderBoss", {{IID_IRESPONDER, kRecorderImpl}});
        // The same recorder class answers each of the three document services.
        for (uint32 signal : {uint32(kNewDocSignalResponderService), uint32(kAfterOpenDocSignalResponderService),
                              uint32(kBeforeCloseDocSignalResponderService)})
            ObjectModel::Instance().AddServiceProvider(ServiceID(signal), ClassID(kRecorderBoss));
    }
    void TearDown() override { Host::Stop(); }
};

TEST_F(DocumentSignalsTest, NewOpenAndCloseReachTheResponders)
{
    const testkit::TempFolder folder("host_signals");
    const IDFile file(folder.File("doc.pgm"));

    InterfacePtr<IDocument> made(DocumentUtils::NewDocument());
    IDataBase* madeDB = ::GetDataBase(made.get());
    ASSERT_EQ(DocumentUtils::SaveDocument(made.get(), file), kSuccess);
    DocumentUtils::CloseDocument(made.get());
    InterfacePtr<IDocument> opened(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(opened);
    IDataBase* openedDB = ::GetDataBase(opened.get());
    DocumentUtils::CloseDocument(opened.get());

    // The made document gets "new" and then "before close". The reopened one gets "after open"
    // instead of "new", and has a different database from the made one.
    const std::vector<std::pair<uint32, IDataBase*>> expected = {
        {kNewDocSignalResponderService, madeDB},
        {kBeforeCloseDocSignalResponderService, madeDB},
        {kAfterOpenDocSignalResponderService, openedDB},
        {kBeforeCloseDocSignalResponderService, openedDB},
    };
    EXPECT_EQ(Seen(), expected);
}

TEST_F(DocumentSignalsTest, SubjectsTellObserversOfTheirProtocolOnce)
{
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument());
    InterfacePtr<ISubject> subject(doc->GetDocWorkSpace(), PMIID(IID_ISUBJECT));
    ASSERT_TRUE(subject);
    // The observer needs a boss that belongs to no database; keep holds that boss through an
    // interface pointer while the observer uses it.
    BossObject* boss = new BossObject(ClassID(0)); // an observer outside any database
    InterfacePtr<IPMUnknown> keep(boss, PMIID(IID_IBOSSOBJECT));
    CountingObserver observer(boss);
    const PMIID protocol(0x7E210), other(0x7E211), iid = observer.GetObserverIID();

    // The second attach with the same protocol and IID does not add a second entry.
    subject->AttachObserver(&observer, protocol, iid);
    subject->AttachObserver(&observer, protocol, iid);
    EXPECT_EQ(subject->CountObservers(), 1);
    // A change on another protocol is not delivered.
    subject->ModelChange(ClassID(0x99), other);
    EXPECT_EQ(observer.updates, 0);
    subject->ModelChange(ClassID(0x99), protocol);
    EXPECT_EQ(observer.updates, 1);
    EXPECT_EQ(observer.lastChange, 0x99u);

    observer.detachOnUpdate = true;
    // 0x98 is delivered and detaches the observer, so 0x97 is not counted and updates stays at 2.
    subject->ModelChange(ClassID(0x98), protocol);
    subject->ModelChange(ClassID(0x97), protocol);
    EXPECT_EQ(observer.updates, 2);
    EXPECT_FALSE(subject->IsAttached(&observer, protocol, iid));

    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    ASSERT_TRUE(views);
    // One invalidation call counts as exactly one for that document's database.
    views->InvalidateViews(doc.get());
    EXPECT_EQ(DocumentViews::CountInvalidations(::GetDataBase(doc.get())), 1);
    DocumentUtils::CloseDocument(doc.get());
}

} // namespace
