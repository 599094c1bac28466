/*
 * Tests the show-formulas flag that lives both in the session workspace and in each document's
 * workspace. SetShow sends the set-formula-settings command for one target; the tests pass
 * UIDRef::gNull to reach the session instead of a document. Settings reads the flag back from the
 * same place. WorkSpaceSubject counts observers on a document's workspace. Marks counts the
 * highlight fills drawn behind formula text. Together they check undo, view invalidation, the
 * pre-dirty count, observer attachment, and that the session flag only seeds documents created
 * after it is set.
 */
#include "FormulaTestSupport.h"

#include "DocumentUtils.h"
#include "ICalcenzaFormulaSettings.h"
#include "ICalcenzaSetFormulaSettingsCmdData.h"
#include "IObserver.h"
#include "ISubject.h"
#include "IViewUtils.h"
#include "TempFolder.h"
#include "TextDrawing.h"

namespace {

class FormulaSettingsTest : public FormulaTest
{
protected:
    // Returns kFailure when the command lacks its data interface; otherwise it returns
    // ProcessCommand's result, so a failing command shows up in the ASSERTs.
    ErrorCode SetShow(bool16 show, const UIDRef& document)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaSetFormulaSettingsCmdBoss)));
        InterfacePtr<ICalcenzaSetFormulaSettingsCmdData> data(cmd.get(),
                                                              PMIID(IID_ICALCENZASETFORMULASETTINGSCMDDATA));
        if (!data)
            return kFailure;
        data->Set(show, document);
        return CmdUtils::ProcessCommand(cmd.get());
    }
    // A null document selects the session workspace's settings. Otherwise the flag comes from the
    // document's own workspace, which is why the session and document flags can differ.
    static InterfacePtr<ICalcenzaFormulaSettings> Settings(const IDocument* doc)
    {
        if (!doc)
            return InterfacePtr<ICalcenzaFormulaSettings>(static_cast<ICalcenzaFormulaSettings*>(
                SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZAFORMULASETTINGS))));
        return InterfacePtr<ICalcenzaFormulaSettings>(doc->GetDocWorkSpace(), PMIID(IID_ICALCENZAFORMULASETTINGS));
    }
    static InterfacePtr<ISubject> WorkSpaceSubject(const IDocument* doc)
    {
        return InterfacePtr<ISubject>(doc->GetDocWorkSpace(), PMIID(IID_ISUBJECT));
    }
    // Draws the whole story into a recording port and counts the filled rectangles. While a
    // document shows formulas, each formula run yields one fill; with the flag off, none are
    // drawn.
    static size_t Marks(const testkit::TableFixture& fx)
    {
        InterfacePtr<ITextModel> text = fx.Text();
        RecordingGraphicsPort port;
        TextDrawing::Draw(text.get(), 0, text->TotalLength(), &port);
        return port.Fills().size();
    }
};

// One plain cell plus one formula that reads its left neighbour, so exactly one run is marked
// while the flag is on.
TEST_F(FormulaSettingsTest, SwitchingADocumentsFlagIsUndoableAndRedrawsItsViews)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1", ""}}).Build();
    ASSERT_EQ(InsertFormula(*fx, 0, 1, "=GRID[0,-1]"), kSuccess);
    IDataBase* db = fx->DataBase();
    const UIDRef doc = ::GetUIDRef(fx->Document());
    EXPECT_TRUE(Settings(fx->Document())->GetShowFormulas());
    EXPECT_EQ(Marks(*fx), 1u);
    // Building the document already attached one observer to its workspace.
    EXPECT_EQ(WorkSpaceSubject(fx->Document())->CountObservers(), 1);

    ASSERT_EQ(SetShow(kFalse, doc), kSuccess);
    EXPECT_FALSE(Settings(fx->Document())->GetShowFormulas());
    // One set command invalidates the document's views exactly once, and hiding drops the mark to
    // zero.
    EXPECT_EQ(DocumentViews::CountInvalidations(db), 1);
    EXPECT_EQ(U8(CmdUtils::GetUndoName(db)), "HideFormulaCmd");
    EXPECT_EQ(Marks(*fx), 0u);

    // Undo brings back both the flag and the drawn mark.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_TRUE(Settings(fx->Document())->GetShowFormulas());
    EXPECT_EQ(Marks(*fx), 1u);

    // The same value again changes nothing but is still announced.
    const int32 dirty = db->GetPreDirtyCount();
    // After the undo the flag is already true: the pre-dirty count stays the same, yet the
    // invalidation count still rises from 1 to 2.
    ASSERT_EQ(SetShow(kTrue, doc), kSuccess);
    EXPECT_EQ(db->GetPreDirtyCount(), dirty);
    EXPECT_EQ(DocumentViews::CountInvalidations(db), 2);

    // The observer attaches once, however often it is asked.
    InterfacePtr<IObserver> observer(doc, PMIID(IID_ICALCENZADOCOBSERVER));
    ASSERT_TRUE(observer);
    // A second AutoAttach leaves the observer count at 1.
    observer->AutoAttach();
    EXPECT_EQ(WorkSpaceSubject(fx->Document())->CountObservers(), 1);
}

TEST_F(FormulaSettingsTest, TheSessionFlagIsTheDefaultOfNewDocumentsOnly)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1"}}).Build();
    // With gNull the undo step lands on the session database. The already open document keeps its
    // true flag, and its views get no invalidation.
    ASSERT_EQ(SetShow(kFalse, UIDRef::gNull), kSuccess);
    EXPECT_FALSE(Settings(nullptr)->GetShowFormulas());
    EXPECT_EQ(U8(CmdUtils::GetUndoName(SessionData::GetSessionDataBase())), "HideFormulaCmd");
    EXPECT_TRUE(Settings(fx->Document())->GetShowFormulas());
    EXPECT_EQ(DocumentViews::CountInvalidations(fx->DataBase()), 0);

    // A document made after the session flag turned false starts with false and gets its observer
    // attached.
    InterfacePtr<IDocument> made(DocumentUtils::NewDocument());
    EXPECT_FALSE(Settings(made.get())->GetShowFormulas());
    EXPECT_EQ(WorkSpaceSubject(made.get())->CountObservers(), 1);

    const testkit::TempFolder folder("calcenza_settings");
    const IDFile file(folder.File("doc.pgm"));
    ASSERT_EQ(DocumentUtils::SaveDocument(made.get(), file), kSuccess);
    // The subject is held across CloseDocument so its observers can still be counted after the
    // document is closed. It is released before the document pointer.
    InterfacePtr<ISubject> madeSubject = WorkSpaceSubject(made.get());
    DocumentUtils::CloseDocument(made.get());
    EXPECT_EQ(madeSubject->CountObservers(), 0) << "detached when closing";
    madeSubject.reset();
    made.reset();

    // Setting the session back to true makes the reopened document's false prove that the flag was
    // read from the saved file.
    ASSERT_EQ(SetShow(kTrue, UIDRef::gNull), kSuccess);
    InterfacePtr<IDocument> opened(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(opened);
    EXPECT_FALSE(Settings(opened.get())->GetShowFormulas()) << "keeps the flag it was saved with";
    EXPECT_EQ(WorkSpaceSubject(opened.get())->CountObservers(), 1);
    // Setting the reopened document's flag invalidates its views once.
    ASSERT_EQ(SetShow(kTrue, ::GetUIDRef(opened.get())), kSuccess);
    EXPECT_EQ(DocumentViews::CountInvalidations(::GetDataBase(opened.get())), 1);
    DocumentUtils::CloseDocument(opened.get());
}

} // namespace
