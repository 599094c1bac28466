/*
 * Exercises the package-application paths of the styling utilities against a real document. The
 * fixture builds a library item with Head and Body text frames, plus three targets styled C. Each
 * test applies a package through one path (layout, text, table, asset, re-apply or the selection
 * suite), then checks styles, tags, the commands recorded by a CommandJournal, log lines, the
 * page-item count and the undo history. FaultInjector makes the n-th command of a class fail, and
 * the scoped helpers remove a boss interface, so failure branches can be reached. Comparing saved
 * bytes shows whether undo or rollback restored the document exactly.
 */
#include "AttributeCodeNames.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "FaultInjector.h"
#include "AcquireWaitCursor.h"
#include "CommandWatcher.h"
#include "IConditionalTextFacade.h"
#include "ErrorUtils.h"
#include "IIDXMLElement.h"
#include "IItemLockData.h"
#include "IPlaceLibraryItemsCmdData.h"
#include "IXMLUtils.h"
#include "IBoolData.h"
#include "IGildenPersistInfo.h"
#include "ILibraryMetaData.h"
#include "ILibrary.h"
#include "IQvGildenFlavorSwitch.h"
#include "ISession.h"
#include "LibraryFlavorData.h"
#include "LibraryUtils.h"
#include "LogRecorder.h"
#include "ArticleUtils.h"
#include "ForeignPlugIns.h"
#include "PageItemFixture.h"
#include "SavedDatabase.h"
#include "IQvStylingSelectionSuite.h"
#include "ISelectionManager.h"
#include "ILibrarySuite.h"
#include "ISelectionUtils.h"
#include "PersistUtils.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITableTextContainer.h"
#include "ITextTarget.h"
#include "ObjectModel.h"
#include "SpreadUtils.h"
#include "TableUtils.h"
#include "TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace Code = AttributeCodes;

namespace {

/// No command sequence can be begun while it lives.
class NoCommandSequences
{
public:
    // Taking the interface off kCommandSequenceBoss makes beginning a sequence fail while this
    // object lives. The destructor adds kCommandSequenceImpl back, so the object's scope must
    // close before a test needs sequences again.
    NoCommandSequences()
    {
        ObjectModel::Instance().RemoveInterfaceFromClass(ClassID(kCommandSequenceBoss), PMIID(IID_ICOMMANDSEQUENCE));
    }
    ~NoCommandSequences()
    {
        ObjectModel::Instance().AddInterfaceToClass(ClassID(kCommandSequenceBoss), PMIID(IID_ICOMMANDSEQUENCE),
                                                    ImplementationID(kCommandSequenceImpl));
    }
};

/// A boss class without one of its interfaces while it lives.
class WithoutInterface
{
public:
    // The class, interface and implementation are kept so the destructor re-adds exactly the
    // pairing it removed. The impl given must be the one the class normally uses, or the boss
    // comes back with a different implementation.
    WithoutInterface(uint32 cls, uint32 iid, uint32 impl) : fClass(cls), fIID(iid), fImpl(impl)
    {
        ObjectModel::Instance().RemoveInterfaceFromClass(ClassID(fClass), PMIID(fIID));
    }
    ~WithoutInterface()
    {
        ObjectModel::Instance().AddInterfaceToClass(ClassID(fClass), PMIID(fIID), ImplementationID(fImpl));
    }

private:
    uint32 fClass, fIID, fImpl;
};

// Reads the whole file in binary mode so saved documents compare byte for byte; a file that cannot
// be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A package library whose item "Card" holds two text frames typed Head and Body (styled Head and Body),
/// and a document with targets typed Body, Head and none, all styled C.
class ApplyPackageTest : public PageItemStylingTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, because fDoc, fDb and fUtils used below are not declared in
        // this class and come from the base.
        PageItemStylingTest::SetUp();
        fFolder = fTemp.Path();
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        fLibCmds.reset(LibraryUtils::QueryLibraryCmdUtils());
        ILibrary* made = nullptr;
        // Each test gets its own Kit.pglb inside the fixture's temporary folder, so library
        // contents never carry over between tests.
        ASSERT_EQ(manager->CreateLibrary(IDFile(fFolder + "/Kit.pglb"), &made), kSuccess);
        fLibrary.reset(made);
        const UIDRef head = Frame("Head", "Head"), body = Frame("Body", "Body");
        // Head is added before Body, so the item Card holds the Head frame first; the tests that
        // expect the first placed item to give style Head rely on this order.
        ASSERT_EQ(fLibCmds->AddPageItems(List({head, body}), fLibrary, PMString("Card"), &fCard), kSuccess);
        // The originals are deleted so only the library copy remains, and the document then holds
        // just the three targets made next.
        ASSERT_EQ(PageItemUtils::DeleteItems(List({head, body})), kSuccess);
        fBody = Frame("Body", "C");
        fHead = Frame("Head", "C");
        fNone = Frame("", "C");
        // With history cleared, a CountUndoSteps of 1 in a test means the application under test
        // made exactly one step.
        CmdUtils::ClearHistory(fDb);
    }
    void TearDown() override
    {
        // Released before the base teardown runs, in the reverse of the order SetUp made them.
        fLibrary.reset();
        fLibCmds.reset();
        PageItemStylingTest::TearDown();
    }
    void Apply(const UIDList& targets, const K2Vector<int32>& codes = {Code::kParagraphStyles}, bool16 tag = kTrue)
    {
        // Passes the asset ID fCard together with the item name "Card". The default codes style
        // paragraphs only, and tag defaults to kTrue, so targets are tagged Kit/Card unless a test
        // passes kFalse.
        fUtils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{fCard}, codes, fLibrary, targets, PMString("Card"), tag);
    }
    /// The document's saved bytes but for the next UID, which undo does not take back.
    std::string Saved(const std::string& name)
    {
        // EXPECT rather than ASSERT keeps the test running if saving fails. The named file is
        // overwritten on every call, so tests can reuse names such as after.pgdoc.
        const std::string path = fFolder + "/" + name;
        EXPECT_EQ(DocumentUtils::SaveDocument(fDoc, IDFile(path)), kSuccess);
        return testkit::WithoutNextUID(FileBytes(path));
    }
    int32 PageItemCount()
    {
        // Only direct children of the document root are counted, so the number shows whether
        // placed source items were left on the page; items inside a group are not counted.
        InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(fDb), PMIID(IID_IHIERARCHY));
        return root->GetChildCount();
    }
    std::string TagOf(const UIDRef& item)
    {
        // An item that was never tagged gives empty library and item names and reads "/", the
        // value the tests expect for untagged targets.
        InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
        return tag->GetLibraryName().AsWide().GetUTF8String() + "/" + tag->GetItemName().AsWide().GetUTF8String();
    }

    /// A library item "Prose": a text frame whose story has a head, two body paragraphs with bold lead-ins
    /// and a foot with an italic tail.
    LibraryAssetID AddProse()
    {
        // The four paragraphs are split by \r, and each style boundary sits at a tab, colon or
        // comma, all strong delimiters in TextCharClasses. So the expected results show runs
        // carried over to targets whose words differ.
        const UIDRef prose = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 200, 200),
                                                            W("Chapter\tOne\rItem 1: alpha\rItem 2: betaa\rEnd, fin"));
        {
            InterfacePtr<ITextModel> source(StoryOf(prose));
            StyleParagraphs(source, {"Head", "Body", "Body", "Foot"});
            StyleText(source, "Chapter", "Bold");
            for (const char* lead : {"Item 1:", "Item 2:"})
                StyleText(source, lead, "Bold", TestAttrs::Make({{TestAttrs::kColor, 6}}));
            StyleText(source, "fin", "Italic");
            // Conditional text in the source is not passed on.
            InterfacePtr<IConditionalTextFacade> conditions(UtilsBoss::QueryUtils<IConditionalTextFacade>());
            // The range stops one short of TotalLength, leaving out the story's last character.
            EXPECT_EQ(conditions->ApplyConditionsToText(::GetUIDRef(source), 0, source->TotalLength() - 1,
                                                        K2Vector<PMString>{PMString("Draft")}, kFalse),
                      kSuccess);
        }
        // Adding and then deleting the frame keeps only the library copy, so the page count is the
        // same before and after AddProse.
        LibraryAssetID id = kInvalidLibraryAssetID;
        EXPECT_EQ(fLibCmds->AddPageItems(UIDList(prose), fLibrary, PMString("Prose"), &id), kSuccess);
        EXPECT_EQ(PageItemUtils::DeleteItems(UIDList(prose)), kSuccess);
        return id;
    }

    // Declared before fLibrary, so the folder is destroyed after the library that lives in it.
    testkit::TempFolder fTemp{"qvapply"};
    std::string fFolder;
    InterfacePtr<ILibraryCmdUtils> fLibCmds;
    InterfacePtr<ILibrary> fLibrary;
    // Set by AddPageItems in SetUp; if adding fails, the ASSERT there ends the test before the
    // invalid default is used.
    LibraryAssetID fCard = kInvalidLibraryAssetID;
    UIDRef fBody, fHead, fNone;
};

TEST_F(ApplyPackageTest, PairsTargetsByTextTypeTagsThemDeletesTheSourceAndUndoesInOneStep)
{
    // Taken before anything changes, so the undone document can be compared with it byte for byte.
    const std::string before = Saved("before.pgdoc");
    const int32 items = PageItemCount();
    testkit::CommandJournal journal;
    // Targets are given in the order Body, Head, none, and the pass order checked below follows
    // that target order.
    Apply(List({fBody, fHead, fNone}));
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);

    EXPECT_EQ(StyleOf(fBody), "Body");
    EXPECT_EQ(StyleOf(fHead), "Head");
    EXPECT_EQ(StyleOf(fNone), "C") << "a pairing took place: the undefined target is left alone";
    // One element pass per typed target, each from the placed source item of its type.
    const auto passes = journal.OfClass(ClassID(kQvStyling_PassElementStyleCmdBoss));
    ASSERT_EQ(passes.size(), 2u) << journal.Describe();
    EXPECT_EQ(passes[0]->itemList.GetRef(0), fBody);
    EXPECT_EQ(passes[1]->itemList.GetRef(0), fHead);
    for (const auto* pass : passes)
        EXPECT_FALSE(pass->Data<IBoolData>()->GetBool()) << "the element pass takes no whole-item flag";
    // One kTestPassCmdBoss command per element pass, and one place command for the whole package.
    EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 2);
    EXPECT_EQ(journal.Count(ClassID(kPlaceLibraryItemsCmdBoss)), 1);
    // Three tag commands, one for each target including fNone, because tagging does not depend on
    // pairing.
    EXPECT_EQ(journal.Count(ClassID(kSetGildenPersistInfoCmdBoss)), 3);
    const auto deletes = journal.OfClass(ClassID(kDeleteCmdBoss));
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0]->itemList.Length(), 2) << "both placed source items";
    for (int32 i = 0; i < 2; ++i)
        EXPECT_FALSE(fDb->IsValidUID(deletes[0]->itemList[i]));
    EXPECT_EQ(PageItemCount(), items) << "the temporary source is gone";
    for (const UIDRef& t : {fBody, fHead, fNone})
        EXPECT_EQ(TagOf(t), "Kit/Card");
    // The layout path's undo name; the table path uses ApplyGildensCmdNameKey instead, as tested
    // further on.
    EXPECT_EQ(CmdUtils::GetUndoName(fDb), PMString("ApplyGdtoLayoutSelectionNameKey"));

    InterfacePtr<IQvGildenFlavorSwitch> on(QueryGildenFlavorSwitch());
    EXPECT_TRUE(on->GetBool()) << "the flavor switch is restored";

    // Placing, passing, tagging and deleting form one step, so one undo gives back the saved bytes
    // exactly.
    ASSERT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
    ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
    EXPECT_EQ(Saved("undone.pgdoc"), before);
}

TEST_F(ApplyPackageTest, WithoutAnyTypedTargetAllTargetsTakeTheFirstSourceItem)
{
    // A second untyped target, so no target has a text type.
    const UIDRef other = Frame("", "C");
    testkit::CommandJournal journal;
    // With no typed target nothing pairs. One pass styles both targets from the first placed
    // source item, the Head frame, which is why both end up Head.
    Apply(List({fNone, other}), {Code::kParagraphStyles}, kFalse);
    EXPECT_EQ(StyleOf(fNone), "Head");
    EXPECT_EQ(StyleOf(other), "Head");
    const auto passes = journal.OfClass(ClassID(kQvStyling_PassElementStyleCmdBoss));
    ASSERT_EQ(passes.size(), 1u) << "one pass for all targets";
    EXPECT_EQ(passes[0]->itemList.Length(), 2);
    // The tag argument was kFalse, so no tag command ran and the names stay empty.
    EXPECT_EQ(TagOf(fNone), "/") << "not tagged when not asked";
}

TEST_F(ApplyPackageTest, AFailureInTheMiddleLeavesNothingBehind)
{
    const std::string before = Saved("before.pgdoc");
    const int32 items = PageItemCount();
    // The UID count is kept to show that rolling back frees every UID that placing created.
    const int32 uids = static_cast<int32>(fDb->GetUIDs().size());
    // The second element pass command itself fails.
    testkit::FaultInjector fault(ClassID(kQvStyling_PassElementStyleCmdBoss), 2);
    // The fBody pass comes first and succeeds; the fHead pass comes second and fails. The whole
    // sequence is then rolled back, including fBody's style.
    Apply(List({fBody, fHead, fNone}));
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure) << "the failure stays for the caller";
    EXPECT_EQ(StyleOf(fBody), "C");
    EXPECT_EQ(TagOf(fBody), "/");
    EXPECT_EQ(PageItemCount(), items) << "no source left";
    EXPECT_EQ(static_cast<int32>(fDb->GetUIDs().size()), uids);
    // The failed sequence leaves no undo step at all, and the saved bytes match those from before.
    EXPECT_FALSE(CmdUtils::CanUndo(fDb));
    EXPECT_EQ(Saved("after.pgdoc"), before);
}

TEST_F(ApplyPackageTest, AFailedCommandInsideAnElementPassEndsOnlyThatPass)
{
    const int32 items = PageItemCount();
    // The pass command that the second pairing's element pass makes fails: that pass stops, the element
    // pass ends with the error code it began with, and the application goes on.
    testkit::FaultInjector fault(ClassID(PassStandIns::kTestPassCmdBoss), 2);
    Apply(List({fBody, fHead, fNone}));
    EXPECT_TRUE(fault.Fired());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(StyleOf(fBody), "Body") << "styled before the failure";
    EXPECT_EQ(StyleOf(fHead), "C") << "the failed pass";
    for (const UIDRef& t : {fBody, fHead, fNone})
        EXPECT_EQ(TagOf(t), "Kit/Card") << "the application went on";
    EXPECT_EQ(PageItemCount(), items) << "the source is deleted";
    // The partly failed application is still committed, as one undo step.
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
}

TEST_F(ApplyPackageTest, ADamagedOrEmptyPackageChangesNothing)
{
    const std::string before = Saved("before.pgdoc");
    // An item ID the library does not hold, and no item at all.
    for (const K2Vector<LibraryAssetID>& ids : {K2Vector<LibraryAssetID>{fCard + 7}, K2Vector<LibraryAssetID>{}}) {
        // Same target and the same expectations each round: no style change, no undo step and
        // unchanged bytes, with the file rewritten every time.
        fUtils->ApplyToLayoutSelection(ids, {Code::kParagraphStyles}, fLibrary, List({fBody}), PMString("Card"), kTrue);
        EXPECT_EQ(StyleOf(fBody), "C");
        EXPECT_FALSE(CmdUtils::CanUndo(fDb));
        EXPECT_EQ(Saved("unchanged.pgdoc"), before);
    }
    // A deleted target: the pass has nothing to style and the source still goes.
    const UIDRef gone = Frame("Body", "C");
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(gone)), kSuccess);
    const int32 items = PageItemCount();
    // A deleted target still goes through placing and deleting, so the page count returns to its
    // value before the call.
    Apply(UIDList(gone));
    EXPECT_EQ(PageItemCount(), items) << "the source is deleted all the same";
}

TEST_F(ApplyPackageTest, ReapplyRestylesTaggedItemsOnEverySpreadEachAlone)
{
    // Two spreads are added so tagged items can lie on more than one spread; second is 800 plus
    // the spread gap and is passed to Frame to put the far frames past the first spread.
    ASSERT_NE(SpreadUtils::AddSpread(fDoc, 1, 600, 800), UIDRef());
    ASSERT_NE(SpreadUtils::AddSpread(fDoc, 2, 600, 800), UIDRef());
    const PMReal second = 800 + SpreadUtils::kSpreadGap;
    const UIDRef farBody = Frame("Body", "C", second + 10), farHead = Frame("Head", "C", second + 100);
    const UIDRef otherTag = Frame("Body", "C", second + 200);
    // Four items carry the tag Card and one carries Other; only the four Card items are
    // re-applied.
    ASSERT_EQ(fUtils->TagItemsWithGilden(List({fBody, fHead, farBody, farHead}), fLibrary, PMString("Card")), kSuccess);
    ASSERT_EQ(fUtils->TagItemsWithGilden(List({otherTag}), fLibrary, PMString("Other")), kSuccess);
    CmdUtils::ClearHistory(fDb);

    testkit::CommandJournal journal;
    // The second application fails: it alone is undone.
    testkit::FaultInjector fault(ClassID(kQvStyling_PassElementStyleCmdBoss), 2);
    // The name given is "card" in lower case, yet the four Card-tagged items are found, so the
    // match here does not depend on case.
    fUtils->ReapplyGilden(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary, PMString("card"));
    EXPECT_TRUE(fault.Fired());
    // One place command per tagged item, 4 in all: each item is applied on its own.
    EXPECT_EQ(journal.Count(ClassID(kPlaceLibraryItemsCmdBoss)), 4) << "one application per tagged item";
    const auto reapply = journal.OfClass(ClassID(kReapplyGildenCmdBoss));
    ASSERT_EQ(reapply.size(), 1u);
    // The re-apply command itself succeeds, even though one of its applications failed.
    EXPECT_EQ(reapply[0]->result, kSuccess);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess) << "one item's failure stays within the re-apply";
    EXPECT_EQ(StyleOf(fBody), "Body");
    EXPECT_EQ(StyleOf(fHead), "C") << "the failed application";
    EXPECT_EQ(StyleOf(farBody), "Body");
    EXPECT_EQ(StyleOf(farHead), "Head");
    EXPECT_EQ(StyleOf(otherTag), "C") << "another item's tag";
    EXPECT_EQ(StyleOf(fNone), "C");
    // Six top-level items: the three fixture targets and the three frames made here, with no
    // placed source left.
    EXPECT_EQ(PageItemCount(), 6) << "no source left";
    EXPECT_EQ(TagOf(farHead), "Kit/Card") << "tags stay as they were";
    // The whole re-apply is a single undo step.
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), 1);

    // Nothing happens for an empty item name.
    journal.Clear();
    // An empty item name issues no command at all, not even the re-apply command.
    fUtils->ReapplyGilden(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary, PMString(""));
    EXPECT_EQ(journal.Size(), 0);
}

TEST_F(ApplyPackageTest, TextOfThePackageIsLaidOverTheSelectedRangeAndTheSourceGoes)
{
    const LibraryAssetID id = AddProse();

    struct Case
    {
        const char* target;
        std::vector<std::string> expected;
    };
    // The targets have no, two or three paragraphs between the first and the last. The first takes
    // Head, the last takes Foot, and each one between takes Body. Character styles fall on the
    // runs bounded by the same tab, colon or comma as in the source, whatever the words are.
    const Case cases[] = {
        {"Part\tTwo\nClosing, done\n", {"Head: [Bold|Part]\tTwo", "Foot: Closing, [Italic|done]"}},
        {"Intro\tX\nStep 1: a\nStep 2: bb\nBye, now\n",
         {"Head: [Bold|Intro]\tX", "Body: [Bold{color=6}|Step 1:] a", "Body: [Bold{color=6}|Step 2:] bb",
          "Foot: Bye, [Italic|now]"}},
        {"A\tb\nc: d\ne: f\ng: h\no, p\n",
         {"Head: [Bold|A]\tb", "Body: [Bold{color=6}|c:] d", "Body: [Bold{color=6}|e:] f", "Body: [Bold{color=6}|g:] h",
          "Foot: o, [Italic|p]"}},
    };
    const int32 items = PageItemCount();
    InterfacePtr<IConditionalTextFacade> conditions(UtilsBoss::QueryUtils<IConditionalTextFacade>());
    // Each text application shows the wait cursor once, so the count goes up by one per case.
    int32 shows = WaitCursor::CountShows();
    for (const Case& c : cases) {
        InterfacePtr<ITextModel> target(MakeStory(c.target));
        // Cleared for each case, so the single undo step counted below belongs to this case's
        // application.
        CmdUtils::ClearHistory(fDb);
        const std::vector<std::string> before = Show(target);
        // All four code groups are passed, so paragraph and character styles and settings,
        // including color 6, all reach the target.
        const ErrorCode result = fUtils->ApplyGildenToText(
            K2Vector<LibraryAssetID>{id},
            {Code::kParagraphStyles, Code::kCharacterStyles, Code::kParagraphSettings, Code::kCharacterSettings},
            fLibrary, UIDList(::GetUIDRef(target)), RangeData(0, target->TotalLength() - 1));
        EXPECT_EQ(result, kSuccess) << c.target;
        EXPECT_EQ(Show(target), c.expected) << c.target;
        // The Draft condition on the source's text does not reach any character of the target.
        for (int32 i = 0; i < target->TotalLength(); ++i)
            EXPECT_TRUE(conditions->GetConditions(::GetUIDRef(target), i).empty()) << c.target << " at " << i;
        EXPECT_EQ(WaitCursor::CountShows(), ++shows);
        EXPECT_EQ(PageItemCount(), items) << "the source is gone";
        ASSERT_EQ(CmdUtils::CountUndoSteps(fDb), 1);
        ASSERT_EQ(CmdUtils::Undo(fDb), kSuccess);
        // One undo gives back the target exactly as Show displayed it before.
        EXPECT_EQ(Show(target), before);
    }

    // A target that is no story: nothing is styled and the placed source does not stay.
    fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles}, fLibrary, UIDList(fBody),
                              RangeData(0, 3));
    // The placed source is gone even though fBody is not a story.
    EXPECT_EQ(PageItemCount(), items);
    EXPECT_EQ(StyleOf(fBody), "C");
    // Nor does an empty package change anything.
    EXPECT_EQ(fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{}, {Code::kParagraphStyles}, fLibrary, UIDList(fBody),
                                        RangeData(0, 3)),
              kFailure);
    // The empty package returned kFailure and left the page count as it was.
    EXPECT_EQ(PageItemCount(), items);
}

TEST_F(ApplyPackageTest, TheSelectionSuiteAppliesToTheTextSelection)
{
    const LibraryAssetID id = AddProse();
    InterfacePtr<ITextModel> story(MakeStory("Intro\tX\nStep 1: a\nStep 2: bb\nBye, now\n"));
    const UIDRef storyRef = ::GetUIDRef(story);
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> suite(selection->QuerySuite<IQvStylingSelectionSuite>());
    ASSERT_TRUE(suite);
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());

    // Nothing selected: no concrete part answers.
    UIDList items(fDb);
    // The list is preloaded with fBody, and range with 3..4, so the checks can show that the suite
    // leaves both untouched when nothing is selected.
    items.Append(fBody.GetUID());
    RangeData range(3, 4);
    // IsSelectionEmpty still reports false with nothing selected.
    EXPECT_FALSE(suite->IsSelectionEmpty());
    suite->GetSelectedItems(items);
    EXPECT_EQ(items.Length(), 1);
    EXPECT_EQ(items[0], fBody.GetUID()) << "untouched";
    EXPECT_FALSE(suite->GetTextSelection(range));

    // Selecting 10 through 25 of the story makes the text selection the concrete one.
    ASSERT_TRUE(manager->SelectText(storyRef, RangeData(10, 25)));
    EXPECT_FALSE(suite->IsSelectionEmpty());
    suite->GetSelectedItems(items);
    // For text, the selected item is the story itself.
    EXPECT_EQ(items.GetRef(0), storyRef);
    // Collapsing keeps the start, 10, as a caret.
    suite->CollapseTextSelection();
    ASSERT_TRUE(suite->GetTextSelection(range));
    EXPECT_EQ(range.Start(), 10);
    EXPECT_EQ(range.End(), 10);

    // A caret styles the whole text that holds it; without the character-settings code the character overrides stay behind.
    suite->ApplyGilden(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles, Code::kCharacterStyles}, fLibrary,
                       UIDList(storyRef), PMString("Prose"));
    EXPECT_EQ(Show(story), (std::vector<std::string>{"Head: [Bold|Intro]\tX", "Body: [Bold|Step 1:] a",
                                                     "Body: [Bold|Step 2:] bb", "Foot: Bye, [Italic|now]"}));
    // Three top-level items, the fixture's targets: the placed Prose frame has been removed.
    EXPECT_EQ(PageItemCount(), 3) << "the source is gone";
}

TEST_F(ApplyPackageTest, TheSelectionSuiteAppliesToTheLayoutSelection)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<IQvStylingSelectionSuite> suite(selection->QuerySuite<IQvStylingSelectionSuite>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    ASSERT_TRUE(manager->SelectPageItems(List({fHead, fBody})));
    EXPECT_FALSE(suite->IsSelectionEmpty());
    UIDList items;
    suite->GetSelectedItems(items);
    EXPECT_EQ(items.Length(), 2);
    RangeData range(3, 9);
    // With page items selected there is no text selection, and the range given as 3..9 comes back
    // as a caret at 0.
    EXPECT_FALSE(suite->GetTextSelection(range));
    EXPECT_TRUE(range.IsInsertionPoint());
    EXPECT_EQ(range.Start(), 0);

    // The suite's apply also tags the targets, as TagOf shows below.
    suite->ApplyGilden(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary, items, PMString("Card"));
    EXPECT_EQ(StyleOf(fHead), "Head");
    EXPECT_EQ(StyleOf(fBody), "Body");
    EXPECT_EQ(TagOf(fHead), "Kit/Card") << "the suite tags";
    // Three items, the fixture targets; the source is gone.
    EXPECT_EQ(PageItemCount(), 3);
}

TEST_F(ApplyPackageTest, ArticleMembersOfTheTargetsAreStyledWhenTheSessionAsksForIt)
{
    const UIDRef partner = Frame("Head", "C"), grouped = Frame("Body", "C"), loose = Frame("Head", "C");
    // grouped is put into a group. The article holds fBody, partner and that group, but not loose
    // or fHead.
    const UIDRef group = PageItemUtils::GroupItems(UIDList(grouped));
    const UIDRef storyArticle = ArticleUtils::CreateArticle(fDoc, PMString("Story"), List({fBody, partner, group}));
    ASSERT_NE(storyArticle, UIDRef());
    CmdUtils::ClearHistory(fDb);

    Apply(UIDList(fHead));
    EXPECT_EQ(StyleOf(fHead), "Head");
    EXPECT_EQ(StyleOf(partner), "C") << "fHead is in no article";
    Apply(UIDList(fBody));
    EXPECT_EQ(StyleOf(partner), "C") << "without the session's interface the targets stay as given";

    // The other plug-in's session interface switches the widening on.
    testkit::ScopedSessionInterface widening;
    testkit::CommandJournal journal;
    LogRecorder log;
    Apply(UIDList(fBody));
    {
        // Turns an item's UID into its decimal text, as the log lines print it.
        auto n = [](const UIDRef& item) { return std::to_string(item.GetUID().Get()); };
        const std::string article = n(storyArticle);
        const std::string add = "<QvPagemontArticleUtils::AddChildGroupsAndSplines> ";
        // The member walk counts fBody (1), partner (2) and grouped inside the group (3); the
        // group itself adds nothing because groups are not included. The log starts with placing,
        // then the article lookup.
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{
                      "2 <QvStylingUtils::DoPlaceLibraryItems>",
                      "2 </QvStylingUtils::DoPlaceLibraryItems>",
                      "2 <PagemontArticleUtils::GetArticleUID>",
                      "2   <QvPagemontArticleUtils::GetFirstSplineOfThread> Passed Spline:[" + n(fBody) + "]",
                      "2   <QvPagemontArticleUtils::GetFirstSplineOfThread> Found Spline:[" + n(fBody) + "]",
                      "2 </PagemontArticleUtils::GetArticleUID> number of Pagemont Articles that contains the itemRef "
                      "whose UID=[" + n(fBody) + "] is [1]",
                      "2 <QvPagemontArticleUtils::GetMembersOfPagemontArticle> Passed Pagemont Article:[" + article +
                          "] Including Groups:[false]",
                      "2   " + add + "Passed Item:[" + n(fBody) + "], Including Groups:[false], Number of members:[0]",
                      "2   " + add + "Number of members:[1]",
                      "2   " + add + "Passed Item:[" + n(partner) + "], Including Groups:[false], Number of members:[1]",
                      "2   " + add + "Number of members:[2]",
                      "2   " + add + "Passed Item:[" + n(group) + "], Including Groups:[false], Number of members:[2]",
                      "2     " + add + "Passed Item:[" + n(grouped) + "], Including Groups:[false], Number of members:[2]",
                      "2     " + add + "Number of members:[3]",
                      "2   " + add + "Number of members:[3]",
                      "2 <QvPagemontArticleUtils::GetMembersOfPagemontArticle> Number of found members:[3]",
                  }));
    }
    EXPECT_EQ(StyleOf(partner), "Head");
    EXPECT_EQ(StyleOf(grouped), "Body") << "members of a group in the article";
    EXPECT_EQ(StyleOf(loose), "C");
    EXPECT_EQ(TagOf(partner), "/") << "only the caller's targets are tagged";
    // One element pass for each typed target after widening: fBody, partner and grouped.
    EXPECT_EQ(journal.Count(ClassID(kQvStyling_PassElementStyleCmdBoss)), 3);
}

TEST_F(ApplyPackageTest, TheTablePathPassesToItsOneTargetOrFailsAsAWhole)
{
    const std::string before = Saved("before.pgdoc");
    const int32 items = PageItemCount();
    // Two targets: no pass, and the sequence is undone, placed source included.
    testkit::CommandJournal journal;
    // Two targets on the table path fail before any pass: no test pass command, error kFailure,
    // and the rollback removes the placed source.
    fUtils->ApplyToTableSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                  List({fBody, fHead}), GridArea(0, 0, 1, 1), PMString("Card"), kTrue);
    EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 0);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure) << "the failure stays for the caller";
    EXPECT_EQ(PageItemCount(), items);
    EXPECT_FALSE(CmdUtils::CanUndo(fDb));
    // The bytes are identical, so the placed source left no trace in the saved document.
    EXPECT_EQ(Saved("after.pgdoc"), before);

    // One target with a pass-command factory gets its command from it, with the first placed item as the
    // whole source.
    journal.Clear();
    // Content(fNone) is given as the single target, and no tag is requested.
    fUtils->ApplyToTableSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                  UIDList(Content(fNone)), GridArea(0, 0, 1, 1), PMString("Card"), kFalse);
    const auto passes = journal.OfClass(ClassID(PassStandIns::kTestPassCmdBoss));
    ASSERT_EQ(passes.size(), 1u) << journal.Describe();
    // Unlike the element pass, the table path's pass command carries the whole-item flag set to
    // true.
    EXPECT_TRUE(passes[0]->Data<IBoolData>()->GetBool());
    EXPECT_EQ(StyleOf(fNone), "Head") << "the first placed item";
    EXPECT_EQ(PageItemCount(), items) << "the source is deleted";
    // The table path has its own undo name, different from the layout path's.
    EXPECT_EQ(CmdUtils::GetUndoName(fDb), PMString("ApplyGildensCmdNameKey"));
}

TEST_F(ApplyPackageTest, ATablePathPassCommandWithoutItsDataFailsTheSequence)
{
    // A target's pass command without its source datum or its codes passes nothing: a failure, and the
    // sequence is undone, placed source and tag included.
    const std::string before = Saved("before.pgdoc");
    const int32 items = PageItemCount();
    // The two interfaces a pass command needs, each with the implementation that puts it back.
    const std::pair<uint32, uint32> missing[] = {{IID_IUIDDATA, kUIDDataImpl},
                                                 {IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl}};
    for (const auto& m : missing) {
        // Removed for one iteration only; the destructor restores it before the next one.
        WithoutInterface without(PassStandIns::kTestPassCmdBoss, m.first, m.second);
        fUtils->ApplyToTableSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                      UIDList(Content(fNone)), GridArea(0, 0, 1, 1), PMString("Card"), kTrue);
        EXPECT_EQ(PageItemCount(), items) << m.first;
        EXPECT_FALSE(CmdUtils::CanUndo(fDb)) << m.first;
        EXPECT_EQ(Saved("after.pgdoc"), before) << m.first;
        // The failure left the global error code set; it is reset so the next iteration starts
        // from success.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
}

TEST_F(ApplyPackageTest, ApplyingAnAssetInOneCallStylesEveryTargetFromTheFirstItem)
{
    testkit::CommandJournal journal;
    // An empty target list returns false before anything is begun, so the journal records nothing.
    EXPECT_FALSE(fUtils->ApplyAssetToSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                               UIDList(fDb), RangeData()));
    EXPECT_EQ(journal.Size(), 0) << "no sequence for an empty target list";

    EXPECT_TRUE(fUtils->ApplyAssetToSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                              List({fBody, fHead}), RangeData()));
    // The asset path does no pairing: fBody gets Head from the first placed item, just like fHead.
    EXPECT_EQ(StyleOf(fBody), "Head") << "no pairing by text type";
    EXPECT_EQ(StyleOf(fHead), "Head");
    EXPECT_EQ(PageItemCount(), 3);
    const auto passes = journal.OfClass(ClassID(kQvStyling_PassElementStyleCmdBoss));
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_FALSE(passes[0]->Data<IBoolData>()->GetBool()) << "the element pass takes no whole-item flag";

    // A failed pass is reported, and the source does not stay.
    testkit::FaultInjector fault(ClassID(kQvStyling_PassElementStyleCmdBoss), 1);
    // The fault hits the first element pass, the only one this call makes.
    EXPECT_FALSE(fUtils->ApplyAssetToSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                               UIDList(fNone), RangeData()));
    // Still three items: the source is removed even after a failed pass.
    EXPECT_EQ(PageItemCount(), 3);
    EXPECT_EQ(StyleOf(fNone), "C");
}

/// Tags the items that the place command put on the page with XML elements, as a document whose placed
/// items enter its structure would.
class TagPlacedItems : public CommandWatcher
{
public:
    // Registers on construction and removes itself on destruction, so it sees commands only while
    // in scope.
    explicit TagPlacedItems(IDataBase* db) : fDb(db) { CommandWatchers::Add(this); }
    ~TagPlacedItems() override { CommandWatchers::Remove(this); }
    void Processed(ICommand* cmd, ErrorCode result) override
    {
        InterfacePtr<IPlaceLibraryItemsCmdData> place(cmd, PMIID(IID_IPLACELIBRARYITEMSCMDDATA));
        // Only successful place commands are handled; other commands pass through untouched.
        if (!place || result != kSuccess)
            return;
        InterfacePtr<IHierarchy> root(PageItemUtils::GetDocumentRoot(fDb), PMIID(IID_IHIERARCHY));
        InterfacePtr<IXMLUtils> xml(UtilsBoss::QueryUtils<IXMLUtils>());
        // The last two root children are taken as the placed items, matching the two frames of
        // Card.
        for (int32 i = root->GetChildCount() - 2; i < root->GetChildCount(); ++i) {
            const UIDRef item(fDb, root->GetChildUID(i));
            // The references are kept so the test can check the elements after the application.
            tagged.push_back(xml->TagItem(item, PMString("Source")));
        }
    }
    std::vector<XMLReference> tagged;

private:
    IDataBase* fDb;
};

TEST_F(ApplyPackageTest, XMLElementsOfTheSourceGoWithIt)
{
    TagPlacedItems watcher(fDb);
    Apply(List({fBody, fHead}));
    // Card is placed once, so exactly two elements were tagged.
    ASSERT_EQ(watcher.tagged.size(), 2u);
    for (const XMLReference& element : watcher.tagged) {
        ASSERT_NE(element, kInvalidXMLReference);
        InterfacePtr<IIDXMLElement> gone(element.Instantiate());
        EXPECT_FALSE(gone) << "deleted with the source";
    }
    EXPECT_EQ(StyleOf(fBody), "Body");
    EXPECT_EQ(PageItemCount(), 3);
}

TEST_F(ApplyPackageTest, ALockedSourceStoryIsUnlockedBeforeThePass)
{
    // A package whose text frame's story is locked against changes.
    const UIDRef locked = Frame("Body", "Body");
    {
        // The story is locked against insertion and attribute changes before it goes into the
        // library, so the placed copy arrives locked.
        InterfacePtr<ITextModel> story(StoryOf(locked));
        InterfacePtr<IItemLockData> lock(story, PMIID(IID_IITEMLOCKDATA));
        ASSERT_TRUE(lock);
        lock->SetInsertLock(kTrue);
        lock->SetAttributeLock(kTrue);
    }
    LibraryAssetID id = kInvalidLibraryAssetID;
    ASSERT_EQ(fLibCmds->AddPageItems(UIDList(locked), fLibrary, PMString("Locked"), &id), kSuccess);
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(locked)), kSuccess);
    CmdUtils::ClearHistory(fDb);

    testkit::CommandJournal journal;
    fUtils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles}, fLibrary, UIDList(fNone),
                                   PMString("Locked"), kFalse);
    // One lock command with its bool false: the placed story is unlocked before the pass styles
    // from it.
    const auto unlocks = journal.OfClass(ClassID(kSetItemLockDataCmdBoss));
    ASSERT_EQ(unlocks.size(), 1u) << journal.Describe();
    EXPECT_FALSE(unlocks[0]->Data<IBoolData>()->GetBool());
    // The pass styled fNone from the unlocked source.
    EXPECT_EQ(StyleOf(fNone), "Body");
    EXPECT_EQ(PageItemCount(), 3);
    // A package without text is placed and used as it is.
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 9, 9));
    ASSERT_EQ(fLibCmds->AddPageItems(UIDList(empty), fLibrary, PMString("Empty"), &id), kSuccess);
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(empty)), kSuccess);
    journal.Clear();
    fUtils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles}, fLibrary, UIDList(fNone),
                                   PMString("Empty"), kFalse);
    // The pass still runs once, and no lock command is made because there is no story to unlock.
    EXPECT_EQ(journal.Count(ClassID(kQvStyling_PassElementStyleCmdBoss)), 1);
    EXPECT_EQ(journal.Count(ClassID(kSetItemLockDataCmdBoss)), 0);
    EXPECT_EQ(PageItemCount(), 3);
}

TEST_F(ApplyPackageTest, FlavorFollowsTheMetadataWhileTheSwitchIsOn)
{
    // A fresh library carries no flavor mark.
    EXPECT_FALSE(fUtils->IsGildenFlavor(fLibrary)) << "never marked";
    fUtils->SetGildenFlavor(fLibrary, kTrue);
    EXPECT_TRUE(fUtils->IsGildenFlavor(fLibrary));
    InterfacePtr<IFlavorData> flavor(fLibrary, PMIID(IID_IFLAVORDATA));
    EXPECT_EQ(flavor->GetFlavor(), kGildensFlavor);
    InterfacePtr<IQvGildenFlavorSwitch> on(QueryGildenFlavorSwitch());
    // With the switch off, the library reads as page-item flavor even though it was marked.
    on->Set(kFalse);
    EXPECT_EQ(flavor->GetFlavor(), kPageItemFlavor);
    on->Set(kTrue);
    // With the switch on, setting any of these other flavors, 0 included, reads back as page-item
    // flavor and stores QvPageItemFlavor in the metadata.
    for (PMFlavor other : {PMFlavor(0), kPageItemFlavor, PMFlavor(29541)}) {
        flavor->SetFlavor(other);
        EXPECT_EQ(flavor->GetFlavor(), kPageItemFlavor) << other;
        InterfacePtr<ILibraryMetaData> meta(fLibrary, PMIID(IID_ILIBRARYMETADATA));
        PMString value, type;
        ASSERT_TRUE(meta->GetValue(PMString("QvFlavorType"), value, type));
        EXPECT_EQ(value, PMString("QvPageItemFlavor"));
    }
    // A null library is reported as not of the Gilden flavor.
    EXPECT_FALSE(fUtils->IsGildenFlavor(nullptr));
}


TEST_F(ApplyPackageTest, WithoutACommandSequenceNoSourceStaysBehind)
{
    const int32 items = PageItemCount();
    {
        // Sequences are disabled only inside this block; the destructor restores them before the
        // last Apply.
        NoCommandSequences none;
        // One target and one source type: no pairing runs, and without a sequence the application fails.
        Apply(UIDList(fNone));
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure);
        EXPECT_EQ(StyleOf(fNone), "C");
        EXPECT_EQ(PageItemCount(), items) << "the placed source is removed";
        // The table path never passes without a sequence.
        fUtils->ApplyToTableSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                      UIDList(Content(fNone)), GridArea(0, 0, 1, 1), PMString("Card"), kFalse);
        EXPECT_EQ(StyleOf(fNone), "C");
        EXPECT_EQ(PageItemCount(), items) << "the placed source is removed";
        // Text and asset applications begin nothing and place nothing.
        LogRecorder log;
        InterfacePtr<ITextModel> story(StoryOf(fNone));
        EXPECT_EQ(fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                            UIDList(::GetUIDRef(story)), RangeData(0, 3)),
                  kFailure);
        EXPECT_FALSE(fUtils->ApplyAssetToSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary,
                                                   UIDList(fNone), RangeData()));
        EXPECT_EQ(PageItemCount(), items);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                   "2 <QvStylingUtils::ApplyGildenToText>",
                                   "8   <QvStylingUtils::ApplyGildenToText - cmdSequence is nil>",
                                   "2 <QvStylingUtils::ApplyAssetToSelection>",
                                   "8   <QvStylingUtils::ApplyAssetToSelection - cmdSequence is nil>",
                               }))
            << "no exit lines, and the indentation is back";
    }
    // The layout failure left kFailure set; it is cleared so the next apply starts from success.
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    Apply(UIDList(fNone));
    EXPECT_EQ(StyleOf(fNone), "Head") << "with a sequence again";
}

TEST_F(ApplyPackageTest, PlacingWritesTheLinesOfItsSteps)
{
    LogRecorder log;
    Apply(List({fBody, fHead}));
    // Just the entry and exit lines of the placing step, with nothing between them when placing
    // goes well.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"2 <QvStylingUtils::DoPlaceLibraryItems>",
                                                     "2 </QvStylingUtils::DoPlaceLibraryItems>"}));

    // A package without text is used as it is; a locked story that cannot be unlocked ends the preparing.
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 9, 9));
    const UIDRef locked = Frame("Body", "Body");
    {
        InterfacePtr<ITextModel> story(StoryOf(locked));
        InterfacePtr<IItemLockData> lock(story, PMIID(IID_IITEMLOCKDATA));
        lock->SetInsertLock(kTrue);
    }
    LibraryAssetID id = kInvalidLibraryAssetID;
    // Mixed holds the empty frame first and the locked story second, so the log shows the missing
    // text frame before the unlock failure.
    ASSERT_EQ(fLibCmds->AddPageItems(List({empty, locked}), fLibrary, PMString("Mixed"), &id), kSuccess);
    ASSERT_EQ(PageItemUtils::DeleteItems(List({empty, locked})), kSuccess);
    log.Clear();
    {
        // The unlock command fails once, which ends the preparing.
        testkit::FaultInjector fault(ClassID(kSetItemLockDataCmdBoss), 1);
        fUtils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles}, fLibrary, UIDList(fNone),
                                       PMString("Mixed"), kFalse);
    }
    // The nil-frame line comes from the empty frame and the errCode=[1] line from the failed
    // unlock; the exit line is still written.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 <QvStylingUtils::DoPlaceLibraryItems>",
                               "8   <QvStylingUtils::DoPlaceLibraryItems - srcTextFrame is nil ",
                               "8   <QvStylingUtils::DoPlaceLibraryItems - kSetItemLockDataCmdBoss command fails with "
                               "errCode=[1]",
                               "2 </QvStylingUtils::DoPlaceLibraryItems>",
                           }));

    // A place command that fails.
    log.Clear();
    {
        // The place command itself fails, and the log shows its error code 1 between entry and
        // exit.
        testkit::FaultInjector fault(ClassID(kPlaceLibraryItemsCmdBoss), 1);
        Apply(UIDList(fNone));
    }
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 <QvStylingUtils::DoPlaceLibraryItems>",
                               "8   <QvStylingUtils::DoPlaceLibraryItems - ILibrarySuite::DoPlaceLibraryItems() fails "
                               "with error code=[1]>",
                               "2 </QvStylingUtils::DoPlaceLibraryItems>",
                           }));
}

TEST_F(ApplyPackageTest, TextApplicationWritesItsEntryExitAndFailureLines)
{
    LogRecorder log;
    const LibraryAssetID prose = AddProse();
    InterfacePtr<ITextModel> story(MakeStory("Intro\tX\nStep 1: a\n"));
    const UIDList target(::GetUIDRef(story));
    const RangeData all(0, story->TotalLength() - 1);
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 9, 9));
    LibraryAssetID noText = kInvalidLibraryAssetID;
    ASSERT_EQ(fLibCmds->AddPageItems(UIDList(empty), fLibrary, PMString("Empty"), &noText), kSuccess);
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(empty)), kSuccess);
    const int32 items = PageItemCount();

    struct Case
    {
        K2Vector<LibraryAssetID> ids;
        bool withTarget;
        ErrorCode result;
        std::vector<std::string> lines;
    };
    // Four cases: success; an empty target list, which ends before placing and writes no exit
    // line; an empty package, whose placing fails with 1; and a package without text, which logs
    // the missing frame yet succeeds.
    const Case cases[] = {
        {{prose}, true, kSuccess,
         {"2 <QvStylingUtils::ApplyGildenToText>", "2 </QvStylingUtils::ApplyGildenToText> errCode=[0]"}},
        {{prose}, false, kFailure,
         {"2 <QvStylingUtils::ApplyGildenToText>", "8   <QvStylingUtils::ApplyGildenToText - targetItemList is empty>"}},
        {{}, true, kFailure,
         {"2 <QvStylingUtils::ApplyGildenToText>",
          "8   <QvStylingUtils::ApplyGildenToText - ILibrarySuite::DoPlaceLibraryItems() fails with error code=[1]>",
          "2 </QvStylingUtils::ApplyGildenToText> errCode=[1]"}},
        {{noText}, true, kSuccess,
         {"2 <QvStylingUtils::ApplyGildenToText>", "8   <QvStylingUtils::ApplyGildenToText - srcTextFrame is nil ",
          "2 </QvStylingUtils::ApplyGildenToText> errCode=[0]"}},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(fUtils->ApplyGildenToText(c.ids, {Code::kParagraphStyles}, fLibrary,
                                            c.withTarget ? target : UIDList(fDb), all),
                  c.result);
        EXPECT_EQ(log.Lines(), c.lines);
        // In every case, no placed source stays on the page.
        EXPECT_EQ(PageItemCount(), items);
    }

    // A source that cannot be deleted: logged, the result is its error, and the source still goes.
    log.Clear();
    {
        testkit::FaultInjector fault(ClassID(kDeleteCmdBoss), 1);
        EXPECT_EQ(
            fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{prose}, {Code::kParagraphStyles}, fLibrary, target, all),
            kFailure);
    }
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 <QvStylingUtils::ApplyGildenToText>",
                               "8   <QvStylingUtils::ApplyGildenToText - kDeleteCmdBoss fails with errCode=[1]",
                               "2 </QvStylingUtils::ApplyGildenToText> errCode=[1]",
                           }));
    EXPECT_EQ(PageItemCount(), items);
    // The delete error is returned as the result, not left in the global code.
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);

    // Clearing the conditions of the source's text fails and leaves its error: the host takes the whole
    // application back, and that error is the result.
    const int32 steps = CmdUtils::CountUndoSteps(fDb);
    {
        // The condition-clearing command, kRemoveTextAttrCmdBoss, fails with kStyleError instead
        // of the default 1.
        testkit::FaultInjector fault(ClassID(kRemoveTextAttrCmdBoss), 1, kStyleError);
        EXPECT_EQ(
            fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{prose}, {Code::kParagraphStyles}, fLibrary, target, all),
            ErrorCode(kStyleError));
        EXPECT_TRUE(fault.Fired());
    }
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), ErrorCode(kStyleError));
    EXPECT_EQ(PageItemCount(), items);
    // The undo count is unchanged: the host took the whole application back, leaving no new step.
    EXPECT_EQ(CmdUtils::CountUndoSteps(fDb), steps);
}

TEST_F(ApplyPackageTest, AssetApplicationWritesItsLinesAndNeverKeepsTheSource)
{
    LogRecorder log;
    const int32 items = PageItemCount();
    const K2Vector<LibraryAssetID> card{fCard};
    // An empty target list gives false and a failure line, with no exit line.
    EXPECT_FALSE(fUtils->ApplyAssetToSelection(card, {Code::kParagraphStyles}, fLibrary, UIDList(fDb), RangeData()));
    // One target gives success, with entry and exit lines carrying code 0.
    EXPECT_TRUE(fUtils->ApplyAssetToSelection(card, {Code::kParagraphStyles}, fLibrary, UIDList(fNone), RangeData()));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "2 <QvStylingUtils::ApplyAssetToSelection>",
                               "8   <QvStylingUtils::ApplyAssetToSelection - itemList is empty>",
                               "2 <QvStylingUtils::ApplyAssetToSelection>",
                               "2 </QvStylingUtils::ApplyAssetToSelection> errCode=[0]",
                           }));

    // An element pass command without its source datum or its codes passes nothing: a failure.
    struct Missing
    {
        uint32 iid, impl;
        const char* line;
    };
    // Removing either interface from the element pass boss makes the call fail with its own log
    // line; fBody keeps C, and the global code is success afterwards.
    const Missing missing[] = {
        {IID_IUIDDATA, kUIDDataImpl, "8   <QvStylingUtils::ApplyAssetToSelection - cmdData is nil "},
        {IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl,
         "8   <QvStylingUtils::ApplyAssetToSelection - attributeBossListData is nil "},
    };
    for (const Missing& m : missing) {
        log.Clear();
        WithoutInterface without(kQvStyling_PassElementStyleCmdBoss, m.iid, m.impl);
        EXPECT_FALSE(
            fUtils->ApplyAssetToSelection(card, {Code::kParagraphStyles}, fLibrary, UIDList(fBody), RangeData()));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"2 <QvStylingUtils::ApplyAssetToSelection>", m.line,
                                                         "2 </QvStylingUtils::ApplyAssetToSelection> errCode=[1]"}));
        EXPECT_EQ(StyleOf(fBody), "C");
        EXPECT_EQ(PageItemCount(), items) << m.line;
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    }

    // A failed element pass, and a delete that fails once.
    struct Fault
    {
        uint32 cls;
        const char* line;
    };
    // A failing element pass and a failing delete each log their own line and give false; the page
    // count shows that no source stays in either case.
    const Fault faults[] = {
        {kQvStyling_PassElementStyleCmdBoss,
         "8   <QvStylingUtils::ApplyAssetToSelection - kQvStyling_PassElementStyleCmdBoss command fails with "
         "errCode=[1]"},
        {kDeleteCmdBoss, "8   <QvStylingUtils::ApplyAssetToSelection - kDeleteCmdBoss command fails with errCode=[1]"},
    };
    for (const Fault& f : faults) {
        log.Clear();
        testkit::FaultInjector fault(ClassID(f.cls), 1);
        EXPECT_FALSE(
            fUtils->ApplyAssetToSelection(card, {Code::kParagraphStyles}, fLibrary, UIDList(fHead), RangeData()));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"2 <QvStylingUtils::ApplyAssetToSelection>", f.line,
                                                         "2 </QvStylingUtils::ApplyAssetToSelection> errCode=[1]"}));
        EXPECT_EQ(PageItemCount(), items) << f.line;
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    }
}

TEST_F(ApplyPackageTest, PlacingMakesRoomInTheSelectionFirst)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    InterfacePtr<ITextModel> bodyStory(StoryOf(fBody));
    const UIDRef bodyStoryRef = ::GetUIDRef(bodyStory);
    InterfacePtr<ITextModel> noneStory(StoryOf(fNone));
    InterfacePtr<IItemLockData> lock(bodyStory, PMIID(IID_IITEMLOCKDATA));

    struct Case
    {
        RangeData range; // in the Body story; an empty range at -1: page items
        bool locked;
        bool applied;
        ClassID after;
        RangeData left;
        const char* what;
    };
    const ClassID text = ClassID(kTextSelectionBoss), items = ClassID(kLayoutSelectionBoss);
    // Each row gives the selection before applying, whether the Body story is insert-locked,
    // whether the application happens, the selection class afterwards and the range left.
    const Case cases[] = {
        {RangeData(0, 3), false, true, text, RangeData(0, 0), "a range collapses to its start"},
        {RangeData(2, 2), false, true, text, RangeData(2, 2), "a caret stays"},
        {RangeData(2, 2), true, true, kInvalidClass, RangeData(), "refused, the caret dropped, asked again"},
        {RangeData(0, 3), true, false, text, RangeData(0, 3), "refused, and a range is not dropped"},
        {RangeData(-1, -1), false, true, items, RangeData(), "page items stay selected"},
    };
    for (const Case& c : cases) {
        // fNone is set back to C each round, so a Head style shows this round's application.
        StyleParagraphs(noneStory, {"C", "C"});
        lock->SetInsertLock(c.locked ? kTrue : kFalse);
        CmdUtils::ClearHistory(fDb);
        if (c.range.Start() < 0)
            ASSERT_TRUE(manager->SelectPageItems(List({fBody, fHead})));
        else
            ASSERT_TRUE(manager->SelectText(bodyStoryRef, c.range));
        // A refused case leaves an error code; it is reset so each case starts clean.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        Apply(UIDList(fNone), {Code::kParagraphStyles}, kFalse);
        EXPECT_EQ(StyleOf(fNone), c.applied ? "Head" : "C") << c.what;
        EXPECT_EQ(CmdUtils::CanUndo(fDb), c.applied) << c.what;
        EXPECT_EQ(PageItemCount(), 3) << c.what;
        EXPECT_EQ(manager->GetSelectionClass(), c.after) << c.what;
        RangeData left;
        InterfacePtr<IQvStylingSelectionSuite> suite(selection->QuerySuite<IQvStylingSelectionSuite>());
        // Only checked when a text selection remains and the suite reports it.
        if (c.after == text && suite->GetTextSelection(left)) {
            EXPECT_EQ(left.Start(), c.left.Start()) << c.what;
            EXPECT_EQ(left.End(), c.left.End()) << c.what;
        }
        // Cleared so the next case starts with no selection.
        manager->DeselectAll(nullptr);
    }
    // Unlocked again after the last case.
    lock->SetInsertLock(kFalse);
}

TEST_F(ApplyPackageTest, TextSelectedInATableCellGivesWayToTheCellBeforePlacing)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    // A table in the Head frame's story, whose first cell holds "abc".
    InterfacePtr<ITextModel> headStory(StoryOf(fHead));
    const UIDRef headStoryRef = ::GetUIDRef(headStory);
    const UIDRef table = TableUtils::CreateTable(headStoryRef, 0, 2, 0, 2);
    ASSERT_NE(table, UIDRef());
    ASSERT_EQ(TableUtils::SetCellText(table, GridAddress(0, 0), W("abc")), kSuccess);
    int32 cell = 0;
    InterfacePtr<ITableTextContainer> cells(table, PMIID(IID_ITABLETEXTCONTAINER));
    // Cell (0,0) holds "abc", so 3 is returned, and cell receives the text index used below to
    // select inside that cell.
    ASSERT_EQ(cells->GetCellText(GridArea(0, 0, 1, 1), &cell), 3);
    InterfacePtr<ITextModel> noneStory(StoryOf(fNone));
    StyleParagraphs(noneStory, {"C", "C"});
    // Selects two of the cell's three characters.
    ASSERT_TRUE(manager->SelectText(headStoryRef, RangeData(cell, cell + 2)));
    Apply(UIDList(fNone), {Code::kParagraphStyles}, kFalse);
    EXPECT_EQ(StyleOf(fNone), "Head");
    InterfacePtr<ITableTarget> cellTarget(
        static_cast<ITableTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITABLETARGET))));
    ASSERT_TRUE(cellTarget);
    // After applying, the selection is the whole first cell of the table rather than text inside
    // it.
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTableSelectionBoss));
    EXPECT_EQ(cellTarget->GetModelRef(), table);
    EXPECT_TRUE(cellTarget->GetRange() == GridArea(0, 0, 1, 1));
    manager->DeselectAll(nullptr);
}

TEST_F(ApplyPackageTest, ASelectionInAnotherDocumentThanTheOnePlacedIntoEnds)
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    ASSERT_TRUE(manager->SelectPageItems(List({fBody})));
    // A second document holds the target, while the selection stays in the fixture document.
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    IDataBase* odb = ::GetDataBase(other);
    const UIDRef root = PageItemUtils::GetDocumentRoot(odb);
    const UIDRef target = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 40), W("one\rtwo"));
    testkit::CommandJournal journal;
    fUtils->ApplyToLayoutSelection(K2Vector<LibraryAssetID>{fCard}, {Code::kParagraphStyles}, fLibrary, UIDList(target),
                                   PMString("Card"), kFalse);
    // One pass for the single untyped target.
    EXPECT_EQ(journal.Count(ClassID(PassStandIns::kTestPassCmdBoss)), 1) << journal.Describe();
    InterfacePtr<IHierarchy> otherRoot(root, PMIID(IID_IHIERARCHY));
    // One child, the target frame: the source placed in that document was deleted.
    EXPECT_EQ(otherRoot->GetChildCount(), 1) << "the source placed into the other document is gone";
    // The selection in the fixture document was dropped.
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    DocumentUtils::CloseDocument(other);
}

TEST_F(ApplyPackageTest, TextIsDeselectedWhenPlacingIsRefusedWhileARangeIsSelected)
{
    const LibraryAssetID id = AddProse();
    InterfacePtr<ITextModel> story(MakeStory("Intro\tX\nStep 1: a\nStep 2: bb\nBye, now\n"));
    const UIDRef storyRef = ::GetUIDRef(story);
    // A range of a story locked against insertion is selected; the text goes to another story.
    InterfacePtr<ITextModel> locked(StoryOf(fBody));
    InterfacePtr<IItemLockData> lock(locked, PMIID(IID_IITEMLOCKDATA));
    lock->SetInsertLock(kTrue);
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    InterfacePtr<ISelectionManager> manager(selection->QueryActiveSelection());
    InterfacePtr<ILibrarySuite> library(selection->QuerySuite<ILibrarySuite>());
    // A range 0..3 in the insert-locked Body story is selected, and with it the library suite
    // refuses to place.
    ASSERT_TRUE(manager->SelectText(::GetUIDRef(locked), RangeData(0, 3)));
    ASSERT_FALSE(library->CanPlaceLibraryItems(K2Vector<LibraryAssetID>{id}, fLibrary, nullptr));

    EXPECT_EQ(fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles}, fLibrary,
                                        UIDList(storyRef), RangeData(0, story->TotalLength() - 1)),
              kSuccess);
    EXPECT_EQ(ParaStyles(story), (std::vector<std::string>{"Head", "Body", "Body", "Foot"}));
    // The range was deselected so placing could go on, and the text got its four paragraph styles.
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass) << "the selection was dropped to place";
    EXPECT_EQ(PageItemCount(), 3);

    // A caret there is not dropped: the text cannot be placed.
    ASSERT_TRUE(manager->SelectText(::GetUIDRef(locked), RangeData(2, 2)));
    // With a caret in the locked story the selection is kept, placing is refused and the call
    // returns kFailure.
    EXPECT_EQ(fUtils->ApplyGildenToText(K2Vector<LibraryAssetID>{id}, {Code::kParagraphStyles}, fLibrary,
                                        UIDList(storyRef), RangeData(0, story->TotalLength() - 1)),
              kFailure);
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kTextSelectionBoss));
    EXPECT_EQ(PageItemCount(), 3);
    // The lock and the selection are reset for the fixture's teardown.
    lock->SetInsertLock(kFalse);
    manager->DeselectAll(nullptr);
}

} // namespace
