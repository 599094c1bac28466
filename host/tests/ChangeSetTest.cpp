/*
 * Tests the change recorder's steps (ChangeSet) on a database of the tests' own objects. Each pair
 * boss holds a value and a label, two parts that are recorded separately, and both setters mark
 * their part changed even when the number stays the same. A step must keep only the parts whose
 * bytes differ after it. It must stay current, and so swappable, only while none of the parts it
 * kept have changed since. Swapping must go back and forth exactly. Other tests bind parts by
 * layout, undo and redo across two documents' histories, and clear table overrides where there are
 * none.
 */
#include "ChangeRecorder.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PartLayouts.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableFixture.h"

#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

/// A persistent number of the tests' objects, written out as bytes; each IID is one part of the objects.
template <uint32 kIID>
class IChangeSetNumber : public IPMUnknown
{
public:
    // The template parameter gives each part its own IID, so one template serves the value, the
    // label and the bound parts.
    DECLARE_DEFAULT_IID(kIID);
    virtual void Set(int32 v) = 0;
    virtual int32 Get() const = 0;
};
using IChangeSetValue = IChangeSetNumber<0x7EA01>;
using IChangeSetLabel = IChangeSetNumber<0x7EA02>;

namespace {

// The pair class and a test attribute class; the implementation numbers are also the IIDs of their
// interfaces, as DefineClass pairs them below.
const ClassID kPairBoss(0x7EA01), kAttr(0x7EA10);
constexpr uint32 kValueImpl = 0x7EA01, kLabelImpl = 0x7EA02;
const ImplementationID kValue(kValueImpl), kLabel(kLabelImpl);

/// A number whose setter marks it changed whatever it is set to, as a command that applies the same style
/// again does.
template <class Face>
class MarkingNumber : public CPMUnknown<Face>
{
public:
    explicit MarkingNumber(IPMUnknown* boss) : CPMUnknown<Face>(boss) {}
    void Set(int32 v) override
    {
        // PreDirty runs before the assignment, so the recorder sees the part as it was; a step
        // later drops parts whose bytes end where they began.
        this->PreDirty();
        fValue = v;
    }
    int32 Get() const override { return fValue; }
    void ReadWrite(IPMStream* s, ImplementationID) { s->XferInt32(fValue); }

private:
    int32 fValue = 0;
};

class ChangeSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostFactories::RegisterPersistent<MarkingNumber<IChangeSetValue>>(kValueImpl);
        HostFactories::RegisterPersistent<MarkingNumber<IChangeSetLabel>>(kLabelImpl);
        HostFactories::DefineClass(kPairBoss.Get(), "kPairBoss",
                                   {{IChangeSetValue::kDefaultIID, kValueImpl},
                                    {IChangeSetLabel::kDefaultIID, kLabelImpl}});
        // Registers the test value attribute class that the table test applies.
        testkit::DefineTestValueAttrs({{kAttr, "kChangeSetTestAttr"}});
        docA.reset(DocumentUtils::NewDocument());
        docB.reset(DocumentUtils::NewDocument());
        // dbA is cast to DataBase for PartStampOf and SavedBytes; dbB is only used through
        // IDataBase.
        dbA = static_cast<DataBase*>(::GetDataBase(docA));
        dbB = ::GetDataBase(docB);
        a = dbA->NewUID(kPairBoss);
        b = dbA->NewUID(kPairBoss);
        // Reset also clears the history left by the direct sets above, so each test starts with
        // none.
        Reset();
    }
    void TearDown() override
    {
        CmdUtils::ClearHistory(dbA);
        CmdUtils::ClearHistory(dbB);
        docA.reset();
        docB.reset();
    }

    /// a at 1 labelled 5, b at 2 labelled 6, and no history.
    void Reset()
    {
        // The comma operator runs the four sets left to right.
        Put(a, 1), PutLabel(a, 5), Put(b, 2), PutLabel(b, 6);
        CmdUtils::ClearHistory(dbA);
        CmdUtils::ClearHistory(dbB);
    }
    void Put(UID uid, int32 v) { InterfacePtr<IChangeSetValue>(dbA, uid, PMIID(IChangeSetValue::kDefaultIID))->Set(v); }
    void PutLabel(UID uid, int32 v)
    {
        InterfacePtr<IChangeSetLabel>(dbA, uid, PMIID(IChangeSetLabel::kDefaultIID))->Set(v);
    }
    /// a's value and label, b's value and label.
    std::vector<int32> Numbers() const
    {
        std::vector<int32> out;
        for (UID uid : {a, b}) {
            out.push_back(InterfacePtr<IChangeSetValue>(dbA, uid, PMIID(IChangeSetValue::kDefaultIID))->Get());
            out.push_back(InterfacePtr<IChangeSetLabel>(dbA, uid, PMIID(IChangeSetLabel::kDefaultIID))->Get());
        }
        return out;
    }

    /// A step recorded straight by the recorder, ended as a top-level command ends it.
    static std::unique_ptr<ChangeSet> Step(const std::function<void()>& body)
    {
        ChangeRecorder::BeginFrame();
        body();
        std::unique_ptr<ChangeSet> step = ChangeRecorder::EndFrame(false);
        step->Seal();
        return step;
    }
    /// Changes inside a nested frame that fails and is rolled back.
    static void Failed(const std::function<void()>& body)
    {
        ChangeRecorder::BeginFrame();
        body();
        // The nested frame is rolled back, so its changes are undone and do not count in the
        // enclosing step.
        ChangeRecorder::DropFrame(true);
    }
    /// A sequence of direct changes: a step of the history of the first database it changes.
    static ErrorCode Sequence(const std::function<void()>& body)
    {
        ICommandSequence* sequence = CmdUtils::BeginCommandSequence();
        body();
        // The sequence's result is returned, so a failure inside body shows up in the caller's
        // check.
        return CmdUtils::EndCommandSequence(sequence);
    }
    /// A sequence filed in B's history (it makes an object there first) that then runs body.
    ErrorCode SequenceInB(const std::function<void()>& body)
    {
        return Sequence([&] {
            // Making an object in B first puts the sequence in B's history, even though body only
            // touches A.
            dbB->NewUID(kPairBoss);
            body();
        });
    }

    testkit::ScopedHost host;
    InterfacePtr<IDocument> docA, docB;
    DataBase* dbA = nullptr;
    IDataBase* dbB = nullptr;
    UID a, b;
};

TEST_F(ChangeSetTest, AStepSwapsWhileEachPartItRecordedKeepsTheStampItLeft)
{
    struct Case
    {
        const char* name;
        std::function<void()> step;
        /// What the step keeps of a: nothing, its value, its label, both.
        bool value, label;
        /// Whether a's value's stamp moved for good.
        bool valueStampMoves;
        /// The change made after the step, outside any.
        std::function<void()> between;
        bool swaps;
        /// The numbers after the swap (a's value and label, b's value and label).
        std::vector<int32> swapped;
    };
    // The value-only step stays current after a later label change but not after a value change. A
    // part set back to where it began is not kept, so changing it later does not block the swap. A
    // label read through WillRead is kept, so a later label change blocks the step, while a change
    // to b does not. In the first case, a's value goes 1, 10, then the label is set to 7, and the
    // swap gives back value 1 with label 7: {1, 7, 2, 6}.
    const Case cases[] = {
        {"the value; then the label", [&] { Put(a, 10); }, true, false, true, [&] { PutLabel(a, 7); }, true,
         {1, 7, 2, 6}},
        {"the value; then the value", [&] { Put(a, 10); }, true, false, true, [&] { Put(a, 20); }, false, {}},
        {"both; then the label", [&] { Put(a, 10), PutLabel(a, 11); }, true, true, true, [&] { PutLabel(a, 7); },
         false, {}},
        {"the value, the label taken back; then the label",
         [&] { Put(a, 10), Failed([&] { PutLabel(a, 11); }); }, true, false, true, [&] { PutLabel(a, 7); }, true,
         {1, 7, 2, 6}},
        {"the label taken back, then the value; then the label",
         [&] { Failed([&] { PutLabel(a, 11); }), Put(a, 10); }, true, false, true, [&] { PutLabel(a, 7); }, true,
         {1, 7, 2, 6}},
        {"the value set to what it is; then the value", [&] { Put(a, 1); }, false, false, false,
         [&] { Put(a, 20); }, true, {20, 5, 2, 6}},
        {"the value set to what it is, the label set; then the value", [&] { Put(a, 1), PutLabel(a, 11); }, false,
         true, false, [&] { Put(a, 20); }, true, {20, 5, 2, 6}},
        {"the value set and set back; then the value", [&] { Put(a, 10), Put(a, 1), Put(b, 3); }, false, false,
         false, [&] { Put(a, 20); }, true, {20, 5, 2, 6}},
        {"the value, the label read; then the label",
         [&] { ChangeRecorder::WillRead(dbA, a, kLabel), Put(a, 10); }, true, true, true, [&] { PutLabel(a, 7); },
         false, {}},
        {"the value, the label read; then the other object",
         [&] { Put(a, 10), ChangeRecorder::WillRead(dbA, a, kLabel); }, true, true, true, [&] { Put(b, 9); }, true,
         {1, 5, 9, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a at 1 labelled 5 and b at 2 labelled 6, with no history.
        Reset();
        // The stamp of a's value moves only in the cases where the step keeps the value.
        const uint64 valueStamp = dbA->PartStampOf(a, kValue);
        std::unique_ptr<ChangeSet> step = Step(c.step);
        const auto keeps = [&](ImplementationID impl) {
            // The step keeps a part when it holds a and has not dropped that part's
            // implementation.
            return step->Has(dbA, a) && !step->LacksImplementation(dbA, a, impl);
        };
        EXPECT_EQ(keeps(kValue), c.value);
        EXPECT_EQ(keeps(kLabel), c.label);
        EXPECT_EQ(dbA->PartStampOf(a, kValue) != valueStamp, c.valueStampMoves);
        c.between();
        const std::vector<int32> was = Numbers();
        // When the step is not current, it must not be swapped, and the case ends here.
        EXPECT_EQ(step->IsCurrent(), c.swaps);
        if (!c.swaps)
            continue;
        step->Swap();
        // In the set-and-set-back case, b went from 2 to 3 and is kept, so the swap brings b back
        // to 2 while a keeps the 20 set since.
        EXPECT_EQ(Numbers(), c.swapped);
        step->Swap();
        // A second swap must bring back exactly the numbers from before the first swap.
        EXPECT_EQ(Numbers(), was);
    }
}

TEST_F(ChangeSetTest, APartLaidOutByAChangedPartStaysInTheStepThoughItWritesAsItDid)
{
    // Rows, and data keyed by them: bound parts, as a table's model and attributes are.
    using IRows = IChangeSetNumber<0x7EA03>;
    using IKeyed = IChangeSetNumber<0x7EA04>;
    const ImplementationID kRows(0x7EA03), kKeyed(0x7EA04);
    HostFactories::RegisterPersistent<MarkingNumber<IRows>>(kRows.Get());
    HostFactories::RegisterPersistent<MarkingNumber<IKeyed>>(kKeyed.Get());
    HostFactories::DefineClass(0x7EA02, "kBoundPairBoss",
                               {{IRows::kDefaultIID, kRows.Get()}, {IKeyed::kDefaultIID, kKeyed.Get()}});
    // The binding lays kKeyed out by kRows, so a step that changes rows also keeps keyed, even
    // though keyed's bytes did not change.
    PartLayouts::Bind(kRows, kKeyed);
    const UID c = dbA->NewUID(ClassID(0x7EA02));
    const auto rows = [&](int32 v) { InterfacePtr<IRows>(dbA, c, PMIID(IRows::kDefaultIID))->Set(v); };
    const auto keyed = [&](int32 v) { InterfacePtr<IKeyed>(dbA, c, PMIID(IKeyed::kDefaultIID))->Set(v); };
    rows(1), keyed(5);
    CmdUtils::ClearHistory(dbA);

    std::unique_ptr<ChangeSet> step = Step([&] { rows(2); });
    EXPECT_FALSE(step->LacksImplementation(dbA, c, kKeyed));
    keyed(7);
    // Because keyed is kept, setting it after the step makes the step no longer current.
    EXPECT_FALSE(step->IsCurrent()) << "the rows would move under data set since";
}

TEST_F(ChangeSetTest, AStepOfAnotherHistoryThatLeftAPartAsItFoundItRefusesNoUndo)
{
    struct Case
    {
        const char* name;
        /// What the sequence filed in B's history does to A's objects after A's step set a's value to 10.
        std::function<void()> inB;
    };
    // In each case, B's sequence leaves a's value at 10, where A's step put it, whatever else it
    // does to a, b or a's label.
    const Case cases[] = {
        {"sets a's value to what it is", [&] { Put(a, 10); }},
        {"sets a's value to what it is in a nested sequence", [&] { Sequence([&] { Put(a, 10); }); }},
        {"sets a's label, and a's value in a nested sequence that fails",
         [&] {
             // The outer sequence must still succeed, as the check on SequenceInB requires,
             // although the nested sequence below fails.
             CmdUtils::ContainNestedSequenceFailures();
             PutLabel(a, 7);
             // The nested sequence lasts until the lambda ends, and the global error set after its
             // change to a's value makes it fail.
             CmdUtils::SequenceContext failing;
             Put(a, 20);
             ErrorUtils::PMSetGlobalErrorCode(kFailure);
         }},
        {"sets a's value and sets it back", [&] { Put(a, 20), Put(a, 10), PutLabel(b, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // These snapshots of A's saved bytes are taken before A's step, after it, and after B's
        // sequence.
        const std::vector<uint8> before = dbA->SavedBytes();
        ASSERT_EQ(Sequence([&] { Put(a, 10); }), kSuccess);
        const std::vector<uint8> afterA = dbA->SavedBytes();
        ASSERT_EQ(SequenceInB(c.inB), kSuccess);
        const std::vector<uint8> afterB = dbA->SavedBytes();
        // Both steps undo, each as it comes, and redo.
        ASSERT_EQ(CmdUtils::Undo(dbA), kSuccess);
        ASSERT_EQ(CmdUtils::Undo(dbB), kSuccess);
        // After both undos, B's changes to A's objects, such as the label, are gone as well.
        EXPECT_EQ(dbA->SavedBytes(), before);
        ASSERT_EQ(CmdUtils::Redo(dbA), kSuccess);
        EXPECT_EQ(dbA->SavedBytes(), afterA);
        ASSERT_EQ(CmdUtils::Redo(dbB), kSuccess);
        EXPECT_EQ(dbA->SavedBytes(), afterB);
    }
}

TEST_F(ChangeSetTest, ClearingTableOverridesThereAreNoneLeavesTheTableUnmarked)
{
    AttributeBossList attr;
    InterfacePtr<ITestValueAttr> value(CreateObject2<ITestValueAttr>(kAttr));
    value->Set(3);
    attr.ApplyAttribute(value);
    // keep takes ownership of the command, so it is released once it has been processed.
    const auto process = [](ICommand* cmd) {
        InterfacePtr<ICommand> keep(cmd);
        return CmdUtils::ProcessCommand(cmd);
    };
    struct Case
    {
        const char* name;
        std::function<ICommand*(const UIDRef& table)> clear;
    };
    // Each case clears the test attribute from places that hold no override of it; only cell (2,
    // 1) gets it.
    const Case cases[] = {
        {"the table's", [&](const UIDRef& table) { return TableAttrCmds::ClearTableOverridesCmd(table, attr); }},
        {"rows'",
         [&](const UIDRef& table) { return TableAttrCmds::ClearRowOverridesCmd(table, RowRange(0, 3), attr); }},
        {"columns'",
         [&](const UIDRef& table) { return TableAttrCmds::ClearColumnOverridesCmd(table, ColRange(0, 2), attr); }},
        {"cells' without overrides",
         [&](const UIDRef& table) {
             return TableAttrCmds::ClearCellOverridesCmd(table, GridArea(0, 0, 1, 2), attr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmdUtils::ClearHistory(dbB);
        // Each case gets a fresh three-row, two-column table, so no case sees another's overrides.
        auto fx = testkit::TableFixtureBuilder({{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}}).Build();
        auto* db = static_cast<DataBase*>(fx->DataBase());
        const UIDRef& table = fx->Table();
        CmdUtils::ClearHistory(db);
        const std::vector<uint8> before = db->SavedBytes();
        ASSERT_EQ(process(TableAttrCmds::ApplyCellAttrCmd(table, GridArea(2, 1, 3, 2), attr)), kSuccess);
        const std::vector<uint8> after = db->SavedBytes();
        // The clear runs in a sequence filed in B, so it is no step of the table's own history.
        ASSERT_EQ(SequenceInB([&] { ASSERT_EQ(process(c.clear(table)), kSuccess); }), kSuccess);
        // Clearing overrides that do not exist must leave the table's saved bytes unchanged.
        EXPECT_EQ(db->SavedBytes(), after);
        // The table's own undo and redo of the apply must still work after B's sequence.
        ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
        EXPECT_EQ(db->SavedBytes(), before);
        ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
        EXPECT_EQ(db->SavedBytes(), after);
        CmdUtils::ClearHistory(db);
    }
}

} // namespace
