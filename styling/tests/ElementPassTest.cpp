/*
 * Checks the element pass, which pairs each target page item with a source element and runs one
 * pass command per target. Frame builds a frame with a text type and a style, Pass runs the pass,
 * and StyleOf reads the style a target ends up with. A CommandJournal records the processed
 * commands, so each one's item, source ref, whole-source flag and code list can be checked. Later
 * tests reshape the command classes through HostFactories and ObjectModel, and inject faults, to
 * see how the pass treats missing parts and failures.
 */
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "ErrorUtils.h"
#include "FaultInjector.h"
#include "HostFactories.h"
#include "IDataBase.h"
#include "IBoolData.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "IUIDData.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PassStandIns.h"
#include "PageItemFixture.h"
#include "QvStylingID.h"
#include "TableIDs.h"

namespace Code = AttributeCodes;

namespace {

using ElementPassTest = PageItemStylingTest;

TEST_F(ElementPassTest, PairsElementsByTextTypeAndClassAndFallsBackToTheWholeSourceForTextFrames)
{
    const UIDRef head = Frame("Head", "Head"), body = Frame("Body", "Body");
    // The source is a group of a Head frame and a Body frame, so its elements can be matched by
    // text type.
    const UIDRef source = PageItemUtils::GroupItems(List({head, body}));
    ASSERT_NE(source, UIDRef());
    const UIDRef tBody = Frame("Body", "C"), tHead = Frame("Head", "C"), tNone = Frame("", "C"),
                 tCaption = Frame("Caption", "C");

    testkit::CommandJournal journal;
    ASSERT_EQ(Pass(source, List({tBody, tHead, tNone, tCaption})), kSuccess);
    EXPECT_EQ(StyleOf(tBody), "Body");
    EXPECT_EQ(StyleOf(tHead), "Head");
    // Neither "Undefined" nor "Caption" has a source element of the target's class: text frames take the
    // whole source item (whose first text frame is the Head frame).
    EXPECT_EQ(StyleOf(tNone), "Head");
    EXPECT_EQ(StyleOf(tCaption), "Head");

    const auto passes = journal.OfClass(ClassID(PassStandIns::kTestPassCmdBoss));
    ASSERT_EQ(passes.size(), 4u) << journal.Describe();
    // Targets are visited from the last to the first.
    const UIDRef expectedTargets[] = {Content(tCaption), Content(tNone), Content(tHead), Content(tBody)};
    // A matched pair passes the source element's content with the whole-source flag off. A
    // fallback passes the group itself with the flag on.
    const UIDRef expectedSources[] = {source, source, Content(head), Content(body)};
    const bool16 expectedWhole[] = {kTrue, kTrue, kFalse, kFalse};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(passes[i]->itemList.GetRef(0), expectedTargets[i]) << i;
        EXPECT_EQ(passes[i]->Data<IUIDData>()->GetRef(), expectedSources[i]) << i;
        EXPECT_EQ(passes[i]->Data<IBoolData>()->GetBool(), expectedWhole[i]) << i;
        // Every command carries just the paragraph-styles code.
        EXPECT_EQ(passes[i]->Data<IQvStylingIntDataList>()->GetCodes(), K2Vector<int32>{Code::kParagraphStyles}) << i;
    }
}

TEST_F(ElementPassTest, SourceAndRepeatedTargetsAreStyledOnce)
{
    const UIDRef source = Frame("Body", "Body"), target = Frame("Body", "C");
    testkit::CommandJournal journal;
    // A target that is the source itself gets no command.
    EXPECT_EQ(Pass(source, List({source})), kSuccess);
    EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 0);
    // The target listed twice is styled by one command, and the source in the list is skipped
    // again.
    EXPECT_EQ(Pass(source, List({target, source, target})), kSuccess);
    EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 1);
    EXPECT_EQ(StyleOf(target), "Body");
    EXPECT_EQ(StyleOf(source), "Body");
}

TEST_F(ElementPassTest, ATableFrameWithoutHierarchyTakesTheWholeSource)
{
    const uint32 kBareTableFrame = 0x7E353;
    // The class has ITableFrame and the pass factory but no IHierarchy. The pass sends it the
    // whole source, as the flag check below shows.
    HostFactories::DefineClass(
        kBareTableFrame, "kBareTableFrameBoss",
        {{IID_ITABLEFRAME, kBoolDataImpl}, {IID_IQVCREATECMD2PASSSTYLE, PassStandIns::kTestPassFactoryImpl}});
    const UIDRef source = Frame("Body", "Body");
    const UIDRef table(fDb, fDb->NewUID(ClassID(kBareTableFrame)));
    testkit::CommandJournal journal;
    EXPECT_EQ(Pass(source, List({table})), kSuccess);
    const auto passes = journal.OfClass(ClassID(PassStandIns::kTestPassCmdBoss));
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0]->Data<IUIDData>()->GetRef(), source);
    EXPECT_TRUE(passes[0]->Data<IBoolData>()->GetBool());
}

TEST_F(ElementPassTest, AFailedElementCommandEndsThePassButNotTheCommand)
{
    const UIDRef source = Frame("Body", "Body");
    const UIDRef a = Frame("Body", "C"), b = Frame("Body", "C"), c = Frame("Body", "C");
    CmdUtils::ClearHistory(fDb);
    testkit::CommandJournal journal;
    // The second command of the pass class fails. Targets run from last to first, so c succeeds, b
    // fails and a is never reached.
    testkit::FaultInjector fault(ClassID(PassStandIns::kTestPassCmdBoss), 2);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(Pass(source, List({a, b, c})), kSuccess) << "the command ends with the error code it began with";
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 2) << "the first target is never visited";
    EXPECT_EQ(StyleOf(c), "Body") << "the target styled before the failure keeps its styling";
    EXPECT_EQ(StyleOf(b), "C") << "the failed command leaves nothing";
    EXPECT_EQ(StyleOf(a), "C");
    // The styling of c is still undoable, and undoing it returns c to style C.
    ASSERT_TRUE(CmdUtils::CanUndo(fDb));
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(StyleOf(c), "C");
}

TEST_F(ElementPassTest, AnElementWithoutAPassToRunCountsAsDoneAndTheNextIsPassed)
{
    // A table frame whose factory makes no command, or a command without its source datum, has nothing to
    // pass: it counts as done and the targets before it are still visited. A command without its code list
    // is processed without codes.
    const uint32 kBareTableFrame = 0x7E354;
    HostFactories::DefineClass(kBareTableFrame, "kBareTableFrameBoss",
                               {{IID_ITABLEFRAME, kBoolDataImpl}, {IID_IQVCREATECMD2PASSSTYLE, kTF_CreateCmd2PassStyleImpl}});
    struct Lack
    {
        const char* what;
        uint32 iid, impl;
        int32 processed;
    };
    // Each case removes one interface from the table pass command class. The processed count shows
    // whether the table's command still ran.
    const Lack lacks[] = {
        {"no command", IID_ICOMMAND, kPassTableStylesCmdImpl, 0},
        {"no source datum", IID_IUIDDATA, kUIDDataImpl, 0},
        {"no code list", IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl, 1},
    };
    const UIDRef source = Frame("Body", "Body");
    ObjectModel& om = ObjectModel::Instance();
    for (const Lack& l : lacks) {
        const UIDRef a = Frame("Body", "C"), c = Frame("Body", "C");
        const UIDRef table(fDb, fDb->NewUID(ClassID(kBareTableFrame)));
        // The interface is removed for this case only and added back right after the pass. That
        // way each case lacks just one interface, and later tests see the full class.
        om.RemoveInterfaceFromClass(ClassID(kPassTableStylesCmdBoss), PMIID(l.iid));
        testkit::CommandJournal journal;
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        EXPECT_EQ(Pass(source, List({a, table, c})), kSuccess) << l.what;
        om.AddInterfaceToClass(ClassID(kPassTableStylesCmdBoss), PMIID(l.iid), ImplementationID(l.impl));
        EXPECT_EQ(journal.Count(ClassID(kPassTableStylesCmdBoss)), l.processed) << l.what;
        EXPECT_EQ(StyleOf(c), "Body") << l.what;
        EXPECT_EQ(StyleOf(a), "Body") << l.what << ": the pass goes on past the table frame";
        // The frames on either side of the table frame each get their own test pass command.
        EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 2) << l.what;
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << l.what;
    }
}

} // namespace
