/*
 * Exercises the host's command, command-sequence and undo-history machinery against a document
 * database holding small persistent number objects. The fixture registers a number implementation
 * for two interfaces of one boss, plus three command bosses: one sets a value and can fail on
 * request, one makes a new object, and one runs a lambda the test installs. Each test starts with
 * a new document whose objects a and b hold 1 and 2. Helpers then change numbers through commands,
 * sequences or direct puts, and the tests check results, rollback, undo steps and refusals through
 * CmdUtils.
 */
#include "BossObject.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "Command.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "IBoolData.h"
#include "IIntData.h"
#include "TimeIDs.h"
#include "IPMStream.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

/// A persistent number for these tests.
class ICmdTestValue : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E201);
    virtual void Set(int32 v) = 0;
    virtual int32 Get() const = 0;
};

/// A second persistent number of the same objects.
class ICmdTestLabel : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E202);
    virtual void Set(int32 v) = 0;
    virtual int32 Get() const = 0;
};

namespace {

// Boss class IDs for the number object and the three commands; SetUp binds each to its
// implementations with DefineClass.
const ClassID kValueBoss(0x7E201), kSetValueCmdBoss(0x7E202), kNewValueCmdBoss(0x7E203), kBodyCmdBoss(0x7E204);
constexpr uint32 kValueImpl = 0x7E201, kSetValueCmdImpl = 0x7E202, kNewValueCmdImpl = 0x7E203, kBodyCmdImpl = 0x7E204,
                 kLabelImpl = 0x7E205;
// A code distinct from kFailure, so a test can tell a command's own error from the code the host
// or Application sets when a throw is caught.
constexpr ErrorCode kTestError = 0x7E2EE;

/// A persistent number answering Face (ICmdTestValue or ICmdTestLabel).
template <class Face>
class CmdTestNumber : public CPMUnknown<Face>
{
public:
    // One template serves both interfaces, so a and b each carry two independent numbers, the
    // value and the label, as separate implementations of one boss.
    explicit CmdTestNumber(IPMUnknown* boss) : CPMUnknown<Face>(boss) {}
    void Set(int32 v) override
    {
        // Setting the same value again calls no PreDirty, so an unchanged set leaves nothing for
        // the history to record.
        if (v != fValue) {
            // PreDirty comes before the write so the host can capture the old value of this
            // implementation; moving it after the assignment would record the new value as the old
            // one.
            this->PreDirty();
            fValue = v;
        }
    }
    int32 Get() const override { return fValue; }
    // Streams only fValue, the whole persistent state that undo and redo restore.
    void ReadWrite(IPMStream* s, ImplementationID) { s->XferInt32(fValue); }

private:
    int32 fValue = 0;
};

/// Sets the value of its UID data's object to its int data; with its bool data set, fails after the
/// change (by error code, or by exception when the int data is negative).
class SetValueCmd : public Command
{
public:
    explicit SetValueCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // All three data interfaces come from the command boss's own definition in SetUp, so the
        // caller fills them before processing.
        InterfacePtr<IUIDData> target(this, PMIID(IID_IUIDDATA));
        InterfacePtr<IIntData> value(this, PMIID(IID_ICOMMANDINTDATA));
        InterfacePtr<IBoolData> fail(this, PMIID(IID_IBOOLDATA));
        InterfacePtr<ICmdTestValue> object(target->GetRef());
        // Stores the absolute value: SetValue(a, -10, true) writes 10 and then throws, so a test
        // can still see the change being rolled back.
        object->Set(value->GetInt() < 0 ? -value->GetInt() : value->GetInt());
        // The failure comes after the change on purpose, so the tests check that rollback removes
        // work already done.
        if (fail->GetBool()) {
            // A negative request throws out of Do; a positive one leaves kTestError set. The
            // rollback test expects kFailure and kTestError from these two paths.
            if (value->GetInt() < 0)
                throw std::runtime_error("failed");
            ErrorUtils::PMSetGlobalErrorCode(kTestError);
        }
    }
    PMString* CreateName() override { return new PMString("SetValue", PMString::kDontTranslateDuringCall); }
    // Makes the database of the object being set the command's target, so its step lands in that
    // database's history.
    void SetUpTarget() override
    {
        InterfacePtr<IUIDData> target(this, PMIID(IID_IUIDDATA));
        SetTarget(target->GetItemDataBase());
    }
};

/// Makes a value object in its item list's database; its UID data receives the new object.
class NewValueCmd : public Command
{
public:
    explicit NewValueCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // The item list must hold a UIDRef into the wanted database before processing, as the test
        // for made objects sets up with the root UID.
        IDataBase* db = fItemList.GetDataBase();
        const UID uid = db->NewUID(kValueBoss);
        InterfacePtr<ICmdTestValue> object(db, uid, PMIID(ICmdTestValue::kDefaultIID));
        InterfacePtr<IIntData> value(this, PMIID(IID_ICOMMANDINTDATA));
        object->Set(value->GetInt());
        InterfacePtr<IUIDData> out(this, PMIID(IID_IUIDDATA));
        // Writing the new UID back into the command's own UID data is how the caller learns what
        // was made once processing returns.
        out->Set(db, uid);
    }
};

/// Runs the body the test gives it (one at a time).
class BodyCmd : public Command
{
public:
    explicit BodyCmd(IPMUnknown* boss) : Command(boss) {}
    // A function-local static shared by every BodyCmd, so only one body exists at a time; each
    // RunBody or direct assignment replaces the previous one.
    static std::function<void()>& Body()
    {
        static std::function<void()> body;
        return body;
    }

protected:
    // Calls the stored function; with none installed std::function throws bad_function_call, which
    // the command then reports as a failure.
    void Do() override { Body()(); }
};

class CommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host starts before any registration, and TearDown stops it, so each test gets fresh
        // factories and an empty history.
        Host::Start();
        HostFactories::RegisterPersistent<CmdTestNumber<ICmdTestValue>>(kValueImpl);
        HostFactories::Register<SetValueCmd>(kSetValueCmdImpl);
        HostFactories::Register<NewValueCmd>(kNewValueCmdImpl);
        HostFactories::Register<BodyCmd>(kBodyCmdImpl);
        HostFactories::RegisterPersistent<CmdTestNumber<ICmdTestLabel>>(kLabelImpl);
        // The body command boss has only ICommand; bodies get their data from what the lambdas
        // capture.
        HostFactories::DefineClass(kBodyCmdBoss.Get(), "kBodyCmdBoss", {{IID_ICOMMAND, kBodyCmdImpl}});
        HostFactories::DefineClass(kValueBoss.Get(), "kValueBoss",
                                   {{ICmdTestValue::kDefaultIID, kValueImpl}, {ICmdTestLabel::kDefaultIID, kLabelImpl}});
        HostFactories::DefineClass(kSetValueCmdBoss.Get(), "kSetValueCmdBoss",
                                   {{IID_ICOMMAND, kSetValueCmdImpl},
                                    {IID_IUIDDATA, kUIDDataImpl},
                                    {IID_ICOMMANDINTDATA, kIntDataImpl},
                                    {IID_IBOOLDATA, kBoolDataImpl}});
        HostFactories::DefineClass(kNewValueCmdBoss.Get(), "kNewValueCmdBoss",
                                   {{IID_ICOMMAND, kNewValueCmdImpl},
                                    {IID_IUIDDATA, kUIDDataImpl},
                                    {IID_ICOMMANDINTDATA, kIntDataImpl}});
        // Objects are made directly, outside any command, so SetUp adds no undo step; the first
        // test expects CanUndo to be false at once.
        doc.reset(DocumentUtils::NewDocument());
        db = ::GetDataBase(doc);
        a = NewValue(1);
        b = NewValue(2);
    }
    void TearDown() override
    {
        // Clears the body before the document goes, because bodies capture this and test locals
        // that do not outlive the test.
        BodyCmd::Body() = nullptr;
        doc.reset();
        Host::Stop();
    }

    /// Processes a command that runs body.
    ErrorCode RunBody(std::function<void()> body)
    {
        // Installs the body first; BodyCmd::Do reads it only while ProcessCommand runs.
        BodyCmd::Body() = std::move(body);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kBodyCmdBoss));
        // The root UID ties the command to db, and the tests then count this command's step in
        // db's history.
        cmd->SetItemList(UIDList(UIDRef(db, db->GetRootUID())));
        cmd->SetName(PMString("Body", PMString::kDontTranslateDuringCall));
        return CmdUtils::ProcessCommand(cmd);
    }

    /// What an apply operation does: one sequence that sets a value and, when asked to fail, catches the
    /// failure, sets the global error code to 1 and ends the sequence for the host to undo.
    ErrorCode Application(UID uid, int32 v, bool fail)
    {
        // Mimics a caller that catches every exception itself. The sequence's end result comes
        // only from the global error code, so kFailure set in the catch is what EndCommandSequence
        // reports.
        ICommandSequence* seq = CmdUtils::BeginCommandSequence();
        try {
            SetValue(uid, v);
            if (fail)
                throw std::runtime_error("pairing failed");
        } catch (...) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
        }
        return CmdUtils::EndCommandSequence(seq);
    }

    UID NewValue(int32 v)
    {
        // A direct change: inside an open command or sequence it is recorded with that step,
        // outside one it is not recorded at all.
        const UID uid = db->NewUID(kValueBoss);
        InterfacePtr<ICmdTestValue>(db, uid, PMIID(ICmdTestValue::kDefaultIID))->Set(v);
        return uid;
    }
    int32 Value(UID uid) const
    {
        InterfacePtr<ICmdTestValue> v(db, uid, PMIID(ICmdTestValue::kDefaultIID));
        // Returns -999 when the object or interface is missing, for example after a deletion, so
        // comparisons fail visibly instead of dereferencing null.
        return v ? v->Get() : -999;
    }
    int32 Label(UID uid) const
    {
        InterfacePtr<ICmdTestLabel> l(db, uid, PMIID(ICmdTestLabel::kDefaultIID));
        return l ? l->Get() : -999;
    }
    /// Sets a number directly: inside a command, a change of its step; outside, a change without a step.
    void Put(UID uid, int32 v) { InterfacePtr<ICmdTestValue>(db, uid, PMIID(ICmdTestValue::kDefaultIID))->Set(v); }
    void PutLabel(UID uid, int32 v)
    {
        InterfacePtr<ICmdTestLabel>(db, uid, PMIID(ICmdTestLabel::kDefaultIID))->Set(v);
    }
    /// Marks the whole object changed, without saying which implementation changes.
    void ChangeWhole(UID uid) { PreDirtyBoss(InterfacePtr<ICmdTestValue>(db, uid, PMIID(ICmdTestValue::kDefaultIID))); }
    /// a's value, a's label and b's value.
    std::vector<int32> Numbers() const { return {Value(a), Label(a), Value(b)}; }
    /// a at 1 with the label 5, b at 2, and no history (a made anew when it was deleted).
    void Reset()
    {
        // Clearing first drops any step that might revive a, so IsValidUID below reflects a's
        // present state.
        CmdUtils::ClearHistory(db);
        // A case may have deleted a, in which case a new object of the same boss takes its place
        // under a new UID.
        if (!IsValidUID(db, a))
            a = db->NewUID(kValueBoss);
        Put(a, 1);
        PutLabel(a, 5);
        Put(b, 2);
        // Clears again because the puts above happen outside any command; each case then starts
        // from 1, 5, 2 with empty history.
        CmdUtils::ClearHistory(db);
    }
    ErrorCode SetValue(UID uid, int32 v, bool fail = false)
    {
        // Each call makes a new command; fail defaults to false, so callers request a failure
        // explicitly.
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kSetValueCmdBoss));
        InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->Set(db, uid);
        InterfacePtr<IIntData>(cmd, PMIID(IID_ICOMMANDINTDATA))->Set(v);
        InterfacePtr<IBoolData>(cmd, PMIID(IID_IBOOLDATA))->Set(fail);
        return CmdUtils::ProcessCommand(cmd);
    }

    // Owns the test document; TearDown resets it before stopping the host.
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    UID a, b;
};

TEST_F(CommandsTest, UndoAndRedoTakeBackAndRepeatACommand)
{
    // An undefined class ID yields no command instead of a default one.
    EXPECT_EQ(CmdUtils::CreateCommand(ClassID(0x7E2FF)), nullptr);
    EXPECT_FALSE(CmdUtils::CanUndo(db));
    ASSERT_EQ(SetValue(a, 10), kSuccess);
    EXPECT_EQ(Value(a), 10);
    ASSERT_TRUE(CmdUtils::CanUndo(db));
    // The undo name comes from SetValueCmd::CreateName, as no name is set on the command here.
    EXPECT_EQ(CmdUtils::GetUndoName(db).GetUTF8String(), "SetValue");

    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Value(a), 1);
    EXPECT_FALSE(CmdUtils::CanUndo(db));
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(Value(a), 10);
    // After redo the redo list is empty, so a second redo must fail.
    EXPECT_NE(CmdUtils::Redo(db), kSuccess);

    // A new step forgets what could be redone.
    CmdUtils::Undo(db);
    // Undo takes a back to 1, then b's new step discards a's redo, leaving exactly one undo step.
    SetValue(b, 20);
    EXPECT_FALSE(CmdUtils::CanRedo(db));
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
}

TEST_F(CommandsTest, FailedCommandIsRolledBackAndReportsItsError)
{
    struct Case
    {
        int32 value;
        ErrorCode expected;
    };
    // 10 goes through the error-code path and expects kTestError; -10 throws after writing 10, and
    // the caught throw is reported as kFailure.
    for (const Case& c : {Case{10, kTestError}, Case{-10, kFailure}}) {
        EXPECT_EQ(SetValue(a, c.value, true), c.expected);
        EXPECT_EQ(Value(a), 1);
        // At top level the host leaves no error behind, so the next iteration starts from
        // kSuccess.
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "cleared at top level";
        EXPECT_FALSE(CmdUtils::CanUndo(db));
    }
}

TEST_F(CommandsTest, OneUndoTakesBackANestedSequence)
{
    ICommandSequence* outer = CmdUtils::BeginCommandSequence();
    outer->SetName(PMString("Outer", PMString::kDontTranslateDuringCall));
    SetValue(a, 10);
    {
        CmdUtils::SequenceContext inner;
        // Level 2 counts the outer sequence plus this scoped one.
        EXPECT_EQ(CmdUtils::GetNestingLevel(), 2);
        SetValue(b, 20);
        const UID made = NewValue(30); // direct changes inside a sequence are recorded too
        EXPECT_TRUE(IsValidUID(db, made));
        // a is deleted inside the nested context; undo of the single outer step must bring it
        // back.
        db->DeleteUID(a);
    }
    ASSERT_EQ(CmdUtils::EndCommandSequence(outer), kSuccess);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    EXPECT_EQ(CmdUtils::GetUndoName(db).GetUTF8String(), "Outer");
    EXPECT_FALSE(IsValidUID(db, a));

    const std::vector<UID> after = db->GetUIDs();
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Value(a), 1);
    EXPECT_EQ(Value(b), 2);
    // Undo removes made and restores a, so the UID count matches the count after the sequence.
    EXPECT_EQ(db->GetUIDs().size(), after.size()) << "a made, one deleted: the same count";
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_FALSE(IsValidUID(db, a));
    EXPECT_EQ(Value(b), 20);
    // Redo must reproduce exactly the same UIDs, so it re-deletes a and brings made back under its
    // old UID.
    EXPECT_EQ(db->GetUIDs(), after);
}

TEST_F(CommandsTest, SequenceEndingWithErrorIsRolledBackEntirely)
{
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    ASSERT_EQ(SetValue(a, 10), kSuccess);
    // Inside an open sequence a failed command rolls back only its own change to b; a's earlier
    // step survives for now.
    EXPECT_EQ(SetValue(b, 20, true), kTestError);
    EXPECT_EQ(Value(b), 2) << "the failed command's own change is gone at once";
    EXPECT_EQ(Value(a), 10);
    // Unlike at top level, the error stays set so the enclosing sequence sees it.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kTestError) << "left set for the sequence";
    // Ending with the error still set rolls back the whole sequence: a returns to 1 and no step
    // remains.
    EXPECT_EQ(CmdUtils::EndCommandSequence(seq), kTestError);
    EXPECT_EQ(Value(a), 1);
    EXPECT_FALSE(CmdUtils::CanUndo(db));
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);

    // A caller that clears the error keeps the sequence's other changes.
    seq = CmdUtils::BeginCommandSequence();
    SetValue(a, 10);
    SetValue(b, 20, true);
    // Clearing the error before the end is the caller's way to keep a=10 while b's failed command
    // stays rolled back.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
    EXPECT_EQ(Value(a), 10);
    EXPECT_EQ(Value(b), 2);
    EXPECT_TRUE(CmdUtils::CanUndo(db));

    // An aborted sequence is rolled back.
    seq = CmdUtils::BeginCommandSequence();
    SetValue(b, 30);
    // Aborting both rolls back b's 30 and closes the sequence, so the nesting level returns to 0.
    CmdUtils::AbortCommandSequence(seq);
    EXPECT_EQ(Value(b), 2);
    EXPECT_EQ(CmdUtils::GetNestingLevel(), 0);
}

TEST_F(CommandsTest, EnclosingCommandChoosesWhetherAFailedNestedSequenceFailsIt)
{
    // c is a third object so the case table can show a middle failure between two kept changes.
    const UID c = NewValue(3);
    struct Case
    {
        bool contain;
        ErrorCode result;
        std::vector<int32> values; // a, b, c after the command
    };
    // Without containment b's failure leaves kFailure set, so the whole body fails and a, b, c
    // return to 1, 2, 3. With it, only b's sequence is undone and the body keeps a=10 and c=30.
    for (const Case& k : {Case{false, kFailure, {1, 2, 3}}, Case{true, kSuccess, {10, 2, 30}}}) {
        std::vector<ErrorCode> ends;
        const ErrorCode result = RunBody([&] {
            if (k.contain) {
                // Must be called inside the body, the level that asks for containment.
                EXPECT_EQ(CmdUtils::ContainNestedSequenceFailures(), kSuccess);
            }
            ends.push_back(Application(a, 10, false));
            ends.push_back(Application(b, 20, true));
            EXPECT_EQ(Value(b), 2) << "the failed sequence is rolled back at once";
            ends.push_back(Application(c, 30, false));
        });
        EXPECT_EQ(result, k.result) << k.contain;
        // The braces are needed so the macro sees the initializer list as one argument.
        EXPECT_EQ((std::vector<int32>{Value(a), Value(b), Value(c)}), k.values) << k.contain;
        ASSERT_EQ(ends.size(), 3u);
        EXPECT_EQ(ends[1], kFailure) << "the failed sequence reports its error either way";
        if (k.contain) {
            EXPECT_EQ(ends[2], kSuccess) << "the sequence after it runs with the error cleared";
        }
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    }
    // Only the contained run left an undo step, which takes back and repeats both kept applications.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    EXPECT_EQ(CmdUtils::GetUndoName(db).GetUTF8String(), "Body");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ((std::vector<int32>{Value(a), Value(b), Value(c)}), (std::vector<int32>{1, 2, 3}));
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ((std::vector<int32>{Value(a), Value(b), Value(c)}), (std::vector<int32>{10, 2, 30}));
}

TEST_F(CommandsTest, ContainmentCoversOnlySequencesBegunDirectlyInTheLevelThatAskedForIt)
{
    // With no command or sequence open there is no level to contain failures for.
    EXPECT_EQ(CmdUtils::ContainNestedSequenceFailures(), kFailure) << "nothing open";

    // A failing command processed directly in the containing command passes its error up.
    EXPECT_EQ(RunBody([&] {
                  // Containment here does not cover SetValue's command, which is not a sequence
                  // begun at this level.
                  CmdUtils::ContainNestedSequenceFailures();
                  SetValue(a, 10);
                  EXPECT_EQ(SetValue(b, 20, true), kTestError);
                  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kTestError);
              }),
              kTestError);
    // The body's failure rolls back a's change from 10 to 1.
    EXPECT_EQ(Value(a), 1);

    // A sequence deeper down fails its own enclosing sequence, which the containing command then contains;
    // an aborted sequence is contained the same way.
    EXPECT_EQ(RunBody([&] {
                  CmdUtils::ContainNestedSequenceFailures();
                  ICommandSequence* outer = CmdUtils::BeginCommandSequence();
                  SetValue(a, 10);
                  // Application's sequence is begun inside outer, not directly in the body, so its
                  // failure reaches outer with kFailure still set.
                  Application(b, 20, true);
                  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure) << "not contained at this depth";
                  // outer was begun directly in the body, so its failure is contained: it reports
                  // kFailure yet clears the global code.
                  EXPECT_EQ(CmdUtils::EndCommandSequence(outer), kFailure);
                  EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
                  ICommandSequence* aborted = CmdUtils::BeginCommandSequence();
                  SetValue(b, 40);
                  // The abort rolls back b's 40 and, being directly in the body, does not fail it;
                  // a then goes to 50 and the body succeeds with one step.
                  CmdUtils::AbortCommandSequence(aborted);
                  SetValue(a, 50);
              }),
              kSuccess);
    EXPECT_EQ(Value(a), 50);
    EXPECT_EQ(Value(b), 2);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
}

TEST_F(CommandsTest, CommandThatRestoresTheErrorItFoundKeepsItsFinishedSteps)
{
    // A pass command: steps until one fails, then Do ends with the error code it found when it began.
    auto pass = [&] {
        // Saves the code at entry, kSuccess here, to put back at the end.
        const ErrorCode found = ErrorUtils::PMGetGlobalErrorCode();
        for (auto step : {std::make_pair(a, false), std::make_pair(b, true), std::make_pair(a, false)}) {
            // Sets a to 10; b's command fails and is rolled back, which breaks the loop before the
            // third step.
            if (SetValue(step.first, step.first == a ? 10 : 20, step.second) != kSuccess)
                break;
        }
        // Restoring kSuccess makes the body succeed, so a's finished change to 10 is kept despite
        // b's failure.
        ErrorUtils::PMSetGlobalErrorCode(found);
    };
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    EXPECT_EQ(RunBody(pass), kSuccess);
    // Proves the enclosing sequence is not failed by the pass: b reaches 30 and the sequence ends
    // with kSuccess.
    SetValue(b, 30); // the enclosing sequence goes on
    ASSERT_EQ(CmdUtils::EndCommandSequence(seq), kSuccess);
    EXPECT_EQ(Value(a), 10);
    EXPECT_EQ(Value(b), 30);
    // One undo takes back the whole enclosing sequence, both a=10 and b=30.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Value(a), 1);
    EXPECT_EQ(Value(b), 2);
}

TEST_F(CommandsTest, UndoRemovesMadeObjectsAndRedoBringsThemBack)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kNewValueCmdBoss));
    cmd->SetItemList(UIDList(UIDRef(db, db->GetRootUID())));
    InterfacePtr<IIntData>(cmd, PMIID(IID_ICOMMANDINTDATA))->Set(77);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    // kDone and the database target are checked after a successful process with no explicit target
    // set.
    EXPECT_EQ(cmd->GetCommandState(), ICommand::kDone);
    EXPECT_EQ(cmd->GetTarget(), db);
    // The new object's UID is read from the command's UID data, where NewValueCmd::Do put it.
    const UID made = InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->GetItem();
    EXPECT_EQ(Value(made), 77);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_FALSE(IsValidUID(db, made));
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(Value(made), 77);
}

TEST_F(CommandsTest, ClosingADocumentForgetsItsHistory)
{
    SetValue(a, 10);
    ASSERT_TRUE(CmdUtils::CanUndo(db));
    // Closing the document discards its steps, so CanUndo on its database is then false.
    DocumentUtils::CloseDocument(doc);
    EXPECT_FALSE(CmdUtils::CanUndo(db));
}

TEST_F(CommandsTest, StepsRecordTheImplementationsThatChangeAndUndoTakesBackEachOfThem)
{
    // Local copies of Label and PutLabel, reading and setting a's second implementation.
    const auto label = [this](UID uid) {
        InterfacePtr<ICmdTestLabel> l(db, uid, PMIID(ICmdTestLabel::kDefaultIID));
        return l ? l->Get() : -999;
    };
    const auto setLabel = [this](UID uid, int32 v) {
        InterfacePtr<ICmdTestLabel>(db, uid, PMIID(ICmdTestLabel::kDefaultIID))->Set(v);
    };
    struct Case
    {
        const char* name;
        std::function<void()> step;
        // second is used only when secondStep is set; kAutoUndo makes the second command join the
        // body's step instead of adding one.
        ICommand::Undoability second; // how a second command joins the step, when the case has one
        std::function<void()> secondStep;
    };
    const Case cases[] = {
        {"one part, then the other", [&] { SetValue(a, 10); setLabel(a, 11); }, ICommand::kRegularUndo, nullptr},
        {"one part, then the whole object", [&] { setLabel(a, 11); db->DeleteUID(a); }, ICommand::kRegularUndo,
         nullptr},
        {"one part, then the other in a joined command", [&] { setLabel(a, 11); }, ICommand::kAutoUndo,
         [&] { SetValue(a, 10); }},
        {"a failed nested sequence takes back its part only",
         [&] {
             // The label change belongs to the body; the nested context's value change fails and
             // is taken back alone, so after undo and redo only the label 11 remains.
             setLabel(a, 11);
             CmdUtils::SequenceContext failing;
             SetValue(a, 10);
             ErrorUtils::PMSetGlobalErrorCode(kTestError);
         },
         ICommand::kRegularUndo, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike Reset, a is not recreated here, so each case that deletes a must bring it back
        // before the next starts.
        CmdUtils::ClearHistory(db);
        SetValue(a, 1);
        setLabel(a, 5);
        SetValue(b, 2);
        CmdUtils::ClearHistory(db);

        ASSERT_EQ(RunBody([&] {
                      c.step();
                      // Clears the error so the body itself always succeeds, including the case
                      // whose nested sequence failed.
                      ErrorUtils::PMSetGlobalErrorCode(kSuccess);
                  }),
                  kSuccess);
        if (c.secondStep) {
            BodyCmd::Body() = c.secondStep;
            InterfacePtr<ICommand> joined(CmdUtils::CreateCommand(kBodyCmdBoss));
            joined->SetItemList(UIDList(UIDRef(db, db->GetRootUID())));
            joined->SetUndoability(c.second);
            ASSERT_EQ(CmdUtils::ProcessCommand(joined), kSuccess);
        }
        // Whatever the case did, including a joined second command, it must form exactly one step.
        ASSERT_EQ(CmdUtils::CountUndoSteps(db), 1);
        // Captures the state after the step so redo can be compared with it.
        const bool alive = IsValidUID(db, a);
        const int32 value = Value(a), labelled = label(a);

        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
        // Undo must restore both implementations, value 1 and label 5, whichever changed.
        EXPECT_EQ(Value(a), 1);
        EXPECT_EQ(label(a), 5);
        EXPECT_EQ(Value(b), 2);
        ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
        EXPECT_EQ(IsValidUID(db, a), alive);
        EXPECT_EQ(Value(a), value);
        EXPECT_EQ(label(a), labelled);
        // The deletion case leaves a deleted after redo; undoing again revives it for the next
        // case.
        if (!alive) {
            ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
            ASSERT_TRUE(IsValidUID(db, a));
        }
    }
}

TEST_F(CommandsTest, AStepIsRefusedOnlyWhenWhatItRecordedChangedSince)
{
    using Numbers_ = std::vector<int32>;
    struct Case
    {
        const char* name;
        std::function<void()> step;
        /// Whether the change without a step comes after the undo, before the redo that is tried.
        bool thenRedo;
        std::function<void()> change;
        bool goesAhead;
        /// a's value, a's label and b's value after the undo or redo that goes ahead.
        Numbers_ after;
    };
    const Case cases[] = {
        {"the value, then the label changes", [&] { Put(a, 10); }, false, [&] { PutLabel(a, 7); }, true, {1, 7, 2}},
        {"the value, then the value changes", [&] { Put(a, 10); }, false, [&] { Put(a, 20); }, false, {}},
        {"both, then the label changes", [&] { Put(a, 10), PutLabel(a, 11); }, false, [&] { PutLabel(a, 7); }, false,
         {}},
        {"the whole object, then the label changes", [&] { ChangeWhole(a), Put(a, 10); }, false,
         [&] { PutLabel(a, 7); }, false, {}},
        {"the value, then the object is deleted", [&] { Put(a, 10); }, false, [&] { db->DeleteUID(a); }, false, {}},
        {"the value, then the other object changes", [&] { Put(a, 10); }, false, [&] { Put(b, 9); }, true,
         {1, 5, 9}},
        // The step's failed nested sequence changed b and took its change back: b is no part of the step.
        {"the value, b's change taken back, then b changes",
         [&] {
             // Containment keeps the failed nested sequence from failing the body.
             CmdUtils::ContainNestedSequenceFailures();
             Put(a, 10);
             CmdUtils::SequenceContext failing;
             Put(b, 20);
             // The error ends the failing sequence, rolling back b's 20, so b is no part of the
             // step and later changes to b do not block undo.
             ErrorUtils::PMSetGlobalErrorCode(kTestError);
         },
         false, [&] { Put(b, 9); }, true, {1, 5, 9}},
        {"undone, then the label changes", [&] { Put(a, 10); }, true, [&] { PutLabel(a, 7); }, true, {10, 7, 2}},
        {"undone, then the value changes", [&] { Put(a, 10); }, true, [&] { Put(a, 20); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ASSERT_EQ(RunBody(c.step), kSuccess);
        if (c.thenRedo) {
            ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
        }
        c.change();
        const bool alive = IsValidUID(db, a);
        const Numbers_ was = Numbers();
        // Member function pointers pick the pair being tested: CanRedo with Redo, or CanUndo with
        // Undo.
        const auto can = c.thenRedo ? &CmdUtils::CanRedo : &CmdUtils::CanUndo;
        const auto move = c.thenRedo ? &CmdUtils::Redo : &CmdUtils::Undo;
        EXPECT_EQ(can(db), c.goesAhead ? kTrue : kFalse);
        // A refused move returns kHistoryChangedError and, as the next check expects, leaves every
        // number as it was.
        EXPECT_EQ(move(db), c.goesAhead ? kSuccess : ErrorCode(kHistoryChangedError));
        EXPECT_EQ(Numbers(), c.goesAhead ? c.after : was) << "a refused step changes nothing";
        EXPECT_EQ(IsValidUID(db, a), alive);
    }

    // A refused step keeps the older steps out of reach, however untouched: undo is a stack.
    Reset();
    ASSERT_EQ(SetValue(b, 20), kSuccess);
    ASSERT_EQ(SetValue(a, 10), kSuccess);
    Put(a, 30);
    // The top step recorded a's value, since changed to 30, so it is refused, and b's older step
    // below it cannot be reached either.
    EXPECT_EQ(CmdUtils::Undo(db), ErrorCode(kHistoryChangedError));
    EXPECT_EQ(Numbers(), (Numbers_{30, 5, 20}));
}

TEST_F(CommandsTest, AJoinedCommandAfterAChangeWithoutAStepIsNotJoinedOverIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> joined;
        int32 steps;
        /// b's value when nothing more can be undone.
        int32 b;
    };
    // The step sets a's value to 10, then the value is set to 20 without a step.
    const Case cases[] = {
        {"the joined command sets the same value", [&] { Put(a, 30); }, 2, 2},
        {"the joined command sets another part of the object", [&] { PutLabel(a, 7); }, 2, 2},
        // Joined: the step, b's change with it, can no longer be undone.
        {"the joined command sets another object", [&] { Put(b, 9); }, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // a's step records 10, then the direct put makes it 20 without a step.
        ASSERT_EQ(SetValue(a, 10), kSuccess);
        Put(a, 20);
        BodyCmd::Body() = c.joined;
        InterfacePtr<ICommand> joined(CmdUtils::CreateCommand(kBodyCmdBoss));
        joined->SetItemList(UIDList(UIDRef(db, db->GetRootUID())));
        joined->SetUndoability(ICommand::kAutoUndo);
        // A joined command touching a is not joined over the unrecorded change and becomes its own
        // step, so there are two; one touching only b joins the first step, giving one.
        ASSERT_EQ(CmdUtils::ProcessCommand(joined), kSuccess);
        EXPECT_EQ(CmdUtils::CountUndoSteps(db), c.steps);
        // Undoing as far as the history goes never takes back the change made without a step.
        while (CmdUtils::Undo(db) == kSuccess) {
        }
        EXPECT_EQ(Value(a), 20);
        EXPECT_EQ(Label(a), 5);
        EXPECT_EQ(Value(b), c.b);
    }
}

TEST_F(CommandsTest, WhileACommandOrSequenceIsOpenNothingCanBeUndoneOrRedone)
{
    ASSERT_EQ(SetValue(a, 10), kSuccess);
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "redo" : "undo");
        const auto can = redo ? &CmdUtils::CanRedo : &CmdUtils::CanUndo;
        const auto move = redo ? &CmdUtils::Redo : &CmdUtils::Undo;
        ASSERT_TRUE(can(db));
        // Any open sequence blocks both moves and empties the undo name, whatever the history
        // holds.
        ICommandSequence* open = CmdUtils::BeginCommandSequence();
        EXPECT_FALSE(can(db));
        EXPECT_EQ(CmdUtils::GetUndoName(db).GetUTF8String(), "");
        EXPECT_EQ(move(db), kFailure);
        // An open command counts as well, even one nested in the sequence.
        EXPECT_EQ(RunBody([&] { EXPECT_FALSE(can(db)); }), kSuccess);
        CmdUtils::EndCommandSequence(open);
        // The sequence with only a body that changed nothing leaves a as it was: 10 before undo, 1
        // before redo.
        EXPECT_EQ(Value(a), redo ? 1 : 10);
        ASSERT_TRUE(can(db));
        ASSERT_EQ(move(db), kSuccess);
    }
    EXPECT_EQ(Value(a), 10);
}

TEST_F(CommandsTest, ClearingTheHistoryLetsGoOfDeletedObjectsNothingCanBringBack)
{
    // Held across the test so detachment can be checked on the same boss object.
    InterfacePtr<ICmdTestValue> held(db, a, PMIID(ICmdTestValue::kDefaultIID));
    const auto detached = [&held] { return BossObject::FromInterface(held)->IsDetached(); };
    const auto deleteA = [this] { return RunBody([this] { db->DeleteUID(a); }); };

    // While a step can bring it back, undo revives the object the database kept.
    ASSERT_EQ(deleteA(), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    // Undo revives a as the very same boss, not a reload.
    EXPECT_EQ(InterfacePtr<ICmdTestValue>(db, a, PMIID(ICmdTestValue::kDefaultIID)).get(), held.get());
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);

    // A sequence still open can roll the deletion back after the history is cleared.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ICommandSequence* open = CmdUtils::BeginCommandSequence();
    // This deletion is part of open, so clearing the history must not drop a while the sequence
    // can still roll it back.
    ASSERT_EQ(deleteA(), kSuccess);
    CmdUtils::ClearHistory(db);
    EXPECT_FALSE(detached());
    CmdUtils::AbortCommandSequence(open);
    EXPECT_EQ(Value(a), 1);

    // So can a step of another document's history that deleted it.
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument());
    IDataBase* otherDb = ::GetDataBase(other);
    open = CmdUtils::BeginCommandSequence();
    // Making an object in otherDb first is what makes the other document the sequence's target, so
    // the step lands in its history and CanUndo(db) is false.
    BodyCmd::Body() = [&] { otherDb->NewUID(kValueBoss); }; // the other document becomes the step's target
    InterfacePtr<ICommand> first(CmdUtils::CreateCommand(kBodyCmdBoss));
    first->SetItemList(UIDList(UIDRef(otherDb, otherDb->GetRootUID())));
    ASSERT_EQ(CmdUtils::ProcessCommand(first), kSuccess);
    ASSERT_EQ(deleteA(), kSuccess);
    ASSERT_EQ(CmdUtils::EndCommandSequence(open), kSuccess);
    ASSERT_FALSE(CmdUtils::CanUndo(db));
    CmdUtils::ClearHistory(db);
    EXPECT_FALSE(detached());
    // Undoing the other document's step revives a in db, which is why clearing db's history had to
    // keep a.
    ASSERT_EQ(CmdUtils::Undo(otherDb), kSuccess);
    EXPECT_EQ(Value(a), 1);
    DocumentUtils::CloseDocument(other);

    // Once nothing can, clearing the history lets the deleted object go; the others stay as they were.
    ASSERT_EQ(deleteA(), kSuccess);
    // Now no open sequence or history step can revive a, so clearing detaches it.
    CmdUtils::ClearHistory(db);
    EXPECT_TRUE(detached());
    EXPECT_FALSE(IsValidUID(db, a));
    EXPECT_EQ(Value(b), 2);
    // UIDs grow: the new object gets a UID above b's, so a's UID is never handed out again.
    EXPECT_GT(NewValue(3).Get(), b.Get()) << "the deleted object's UID is not handed out again";
}

TEST_F(CommandsTest, StepsOfManyObjectsRollBackUndoAndForgetEachObject)
{
    // Enough objects that a step's records outgrow their first storage and are found through an index.
    constexpr int32 kCount = 100;
    std::vector<UID> values;
    // Made directly and followed by a clear, so the objects start at their index with no history.
    for (int32 i = 0; i < kCount; ++i)
        values.push_back(NewValue(i));
    CmdUtils::ClearHistory(db);
    auto expect = [&](const char* when, const std::function<int32(int32)>& value) {
        for (int32 i = 0; i < kCount; ++i)
            ASSERT_EQ(Value(values[i]), value(i)) << when << ", object " << i;
    };

    ICommandSequence* outer = CmdUtils::BeginCommandSequence();
    for (int32 i = 0; i < kCount; ++i)
        SetValue(values[i], 1000 + i);
    {
        CmdUtils::SequenceContext failing;
        // The failing context sets objects 0 to 59, then object 60 fails; leaving the scope with
        // kTestError set rolls all 61 back to 1000 + i.
        for (int32 i = 0; i < 60; ++i)
            SetValue(values[i], 2000 + i);
        EXPECT_EQ(SetValue(values[60], 9, true), kTestError);
    }
    expect("after the failed sequence", [](int32 i) { return 1000 + i; });
    // Cleared before the next context, otherwise the kept sequence and outer would also fail.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    {
        CmdUtils::SequenceContext kept;
        // 40 to 99 get 3000 + i, overlapping the failed range, so redo gives 1000 + i below 40 and
        // 3000 + i above.
        for (int32 i = 40; i < kCount; ++i)
            SetValue(values[i], 3000 + i);
    }
    ASSERT_EQ(CmdUtils::EndCommandSequence(outer), kSuccess);
    ASSERT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    expect("undone", [](int32 i) { return i; });
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    expect("redone", [](int32 i) { return i < 40 ? 1000 + i : 3000 + i; });

    // A step that also changed another document undoes its own objects after that document closed.
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument());
    IDataBase* const home = db;
    IDataBase* const away = ::GetDataBase(other);
    std::vector<UID> others;
    // NewValue and SetValue read the member db, so it is switched to away here and must be
    // restored before expect, which reads db too.
    db = away;
    for (int32 i = 0; i < kCount; ++i)
        others.push_back(NewValue(i));
    db = home;
    outer = CmdUtils::BeginCommandSequence();
    for (int32 i = 0; i < kCount; ++i) {
        SetValue(values[i], 4000 + i);
        db = away;
        SetValue(others[i], 4000 + i);
        db = home;
    }
    ASSERT_EQ(CmdUtils::EndCommandSequence(outer), kSuccess);
    // The other document closes while outer's step still records its objects.
    DocumentUtils::CloseDocument(other);
    other.reset();
    // Undoing through home must still restore db's 100 objects to 1000 + i or 3000 + i.
    ASSERT_EQ(CmdUtils::Undo(home), kSuccess);
    expect("undone after the other document closed", [](int32 i) { return i < 40 ? 1000 + i : 3000 + i; });
    ASSERT_EQ(CmdUtils::Redo(home), kSuccess);
    expect("redone after the other document closed", [](int32 i) { return 4000 + i; });
}

} // namespace
