/*
 * Exercises the testkit's command journal and fault injector against real text-model commands on a
 * story that starts as "abc". CommandJournal records processed commands with their nesting depth,
 * item list, data and result. FaultInjector fails the Nth command of one class, either instead of
 * its body or after it. TwoInsertsCmd processes two commands of its own, to check how nested
 * entries are listed. The fixture makes a fresh document and story for each test and closes the
 * document afterwards.
 */
#include "CmdUtils.h"
#include "Command.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "FaultInjector.h"
#include "HostFactories.h"
#include "IBoolData.h"
#include "IItemLockData.h"
#include "ITextModelCmds.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32 kTwoInsertsCmdBoss = 0x7E401, kTwoInsertsCmdImpl = 0x7E401;

/// Inserts "y" and then "x" at the start of its story, each with the story's own insert command.
class TwoInsertsCmd : public Command
{
public:
    explicit TwoInsertsCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The story comes from the command's item list, so callers set that list before
        // processing.
        InterfacePtr<ITextModelCmds> cmds(fItemList.GetRef(0), PMIID(IID_ITEXTMODELCMDS));
        for (const char* t : {"y", "x"}) {
            InterfacePtr<ICommand> insert(cmds->InsertCmd(0, boost::shared_ptr<WideString>(new WideString(t))));
            // Stops at the first failed insert; when both succeed at index 0 the story reads
            // "xyabc".
            if (CmdUtils::ProcessCommand(insert) != kSuccess)
                return;
        }
    }
};

/// A story in a new document, edited through the text model's real commands.
class CommandWatchersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.reset(DocumentUtils::NewDocument());
        db = ::GetDataBase(doc);
        story = TextUtils::CreateStory(db, WideString("abc"));
        cmds = InterfacePtr<ITextModelCmds>(story, PMIID(IID_ITEXTMODELCMDS));
    }
    void TearDown() override { DocumentUtils::CloseDocument(doc); }

    ErrorCode Insert(int32 at, const char* text)
    {
        InterfacePtr<ICommand> cmd(cmds->InsertCmd(at, boost::shared_ptr<WideString>(new WideString(text))));
        return CmdUtils::ProcessCommand(cmd);
    }
    ErrorCode Lock(bool on)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetItemLockDataCmdBoss)));
        cmd->SetItemList(UIDList(story));
        InterfacePtr<IBoolData>(cmd, PMIID(IID_IBOOLDATA))->Set(on);
        return CmdUtils::ProcessCommand(cmd);
    }
    std::string Text() const
    {
        InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
        WideString w;
        // Leaves out the story's final return, so a fresh story reads "abc".
        model->GetText(0, model->TotalLength() - 1, w);
        return w.GetUTF8String();
    }

    // Declared first, so it is destroyed after the other members.
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    UIDRef story;
    InterfacePtr<ITextModelCmds> cmds;
};

TEST_F(CommandWatchersTest, JournalListsCommandsInOrderWithTheirDataDepthAndResult)
{
    testkit::CommandJournal journal;
    ASSERT_EQ(Insert(0, "X"), kSuccess);
    {
        // The lock and the failing insert run in one sequence, which places them one level below
        // the first insert in the journal.
        CmdUtils::SequenceContext seq;
        Lock(true);
        EXPECT_EQ(Insert(1, "Y"), kItemLockedError);
        // Clearing the error lets the sequence end successfully; a failing sequence would roll
        // back the lock with the insert.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess); // keep the lock
    }
    EXPECT_EQ(Text(), "Xabc");

    ASSERT_EQ(journal.Size(), 3);
    // Entries at depth 2 are indented by two spaces, and "!" marks a failed result.
    EXPECT_EQ(journal.Describe(), "kReplaceTextCmdBoss\n"
                                  "  kSetItemLockDataCmdBoss\n"
                                  "  kReplaceTextCmdBoss !\n");
    EXPECT_EQ(journal[0].depth, 1);
    EXPECT_EQ(journal[1].depth, 2);
    EXPECT_EQ(journal[2].result, kItemLockedError);
    EXPECT_TRUE(journal[2].processed);
    EXPECT_EQ(journal[2].command->GetCommandState(), ICommand::kFailed);
    EXPECT_EQ(journal[1].itemList.GetRef(0), story);
    // Data queries the recorded command itself, so the lock value it was given can still be read.
    InterfacePtr<IBoolData> lock = journal[1].Data<IBoolData>(PMIID(IID_IBOOLDATA));
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->GetBool());
    EXPECT_EQ(journal.Count(ClassID(kReplaceTextCmdBoss)), 2);

    journal.Clear();
    EXPECT_EQ(journal.Size(), 0);
}

TEST_F(CommandWatchersTest, CommandsProcessedInsideACommandFollowItInTheJournal)
{
    HostFactories::Register<TwoInsertsCmd>(kTwoInsertsCmdImpl);
    HostFactories::DefineClass(kTwoInsertsCmdBoss, "kTwoInsertsCmdBoss", {{IID_ICOMMAND, kTwoInsertsCmdImpl}});
    testkit::CommandJournal journal;
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kTwoInsertsCmdBoss)));
    cmd->SetItemList(UIDList(story));
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    EXPECT_EQ(Text(), "xyabc");
    // Inner commands follow their outer command one level deeper, in the order they were
    // processed.
    EXPECT_EQ(journal.Describe(), "kTwoInsertsCmdBoss\n"
                                  "  kReplaceTextCmdBoss\n"
                                  "  kReplaceTextCmdBoss\n");
    EXPECT_TRUE(journal[0].processed);
}

TEST_F(CommandWatchersTest, FaultFailsTheNthCommandOfItsClassOnly)
{
    struct Case
    {
        testkit::FaultInjector::When when;
        const char* text; // after "1", "2", "3" are inserted at the end in one sequence each
    };
    // Both timings give the same text: a fault after the body still removes that body's insert of
    // "2".
    for (const Case& c : {Case{testkit::FaultInjector::kInsteadOfBody, "abc13"},
                          Case{testkit::FaultInjector::kAfterBody, "abc13"}}) {
        InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
        // The text is reset before the injector and journal exist, so nothing done here counts
        // toward the second insert or the journal's four entries.
        model->Replace(0, model->TotalLength() - 1, WideString("abc"));
        testkit::FaultInjector fault(ClassID(kReplaceTextCmdBoss), 2, kTextRangeError, c.when);
        testkit::CommandJournal journal;
        std::vector<ErrorCode> results;
        for (const char* t : {"1", "2", "3"}) {
            // Recomputed for each insert so that every digit lands before the final return.
            const int32 end = model->TotalLength() - 1;
            results.push_back(Insert(end, t));
        }
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(results, (std::vector<ErrorCode>{kSuccess, kTextRangeError, kSuccess}));
        EXPECT_TRUE(fault.Fired());
        // All three inserts pass through the injector, though only the second fails.
        EXPECT_EQ(fault.Seen(), 3);
        EXPECT_EQ(Lock(false), kSuccess) << "other classes are not touched";
        // Three inserts plus the unlock.
        ASSERT_EQ(journal.Size(), 4);
        EXPECT_EQ(journal[1].result, kTextRangeError);
        // A failed top-level command leaves no global error behind.
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    }
}

TEST_F(CommandWatchersTest, FaultInsideASequenceFailsTheSequenceAsARealFailureWould)
{
    // A byte snapshot of the story taken before any edit, compared after the sequence fails.
    const std::vector<uint8> before = PersistUtils::WriteBoss(InterfacePtr<ITextModel>(story, PMIID(IID_ITEXTMODEL)));
    testkit::FaultInjector fault(ClassID(kReplaceTextCmdBoss), 2, kFailure, testkit::FaultInjector::kAfterBody);
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    EXPECT_EQ(Insert(0, "1"), kSuccess);
    EXPECT_EQ(Insert(0, "2"), kFailure);
    EXPECT_EQ(Text(), "1abc") << "the failed command's own change is gone";
    EXPECT_EQ(Insert(0, "3"), kFailure) << "later commands of the failing sequence fail too";
    // The sequence fails as a whole and its successful first insert is rolled back too. The bytes
    // then equal the snapshot and nothing is left to undo.
    EXPECT_EQ(CmdUtils::EndCommandSequence(seq), kFailure);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(PersistUtils::WriteBoss(InterfacePtr<ITextModel>(story, PMIID(IID_ITEXTMODEL))), before);
    EXPECT_FALSE(CmdUtils::CanUndo(db));
}

} // namespace
