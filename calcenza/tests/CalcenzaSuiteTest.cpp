/*
 * Exercises the Calcenza suite through the active selection of a test document: a five-row table
 * with one header row and one footer row, inside a story that also has body text of its own. Each
 * test selects table cells or text with the selection manager, then reads the suite's four boolean
 * answers and its getters for table, sort area, selection, formula and language. Getters fill
 * outputs passed by reference, and when there is nothing to report they are expected to leave
 * those outputs as they were.
 */
#include "CalcenzaSortTestSupport.h"

#include "ErrorUtils.h"
#include "IBoolData.h"
#include "ICalcenzaSuite.h"
#include "ISelectionExtension.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ITableModel.h"

namespace {

/// A table with a header and a footer row in a story that has text of its own; the selection manager of
/// the active context and the suite on it.
class CalcenzaSuiteTest : public CalcenzaSortTest
{
protected:
    // The base SetUp starts the host and loads the module, so it must run before the document is
    // built and the selection utilities are queried.
    void SetUp() override
    {
        CalcenzaSortTest::SetUp();
        fx = testkit::TableFixtureBuilder({{"Item", "Price", "Note"},
                                           {"a", "1.5", "x"},
                                           {"b", "2", "y"},
                                           {"c", "3", "z"},
                                           {"Total", "", ""}})
                 .HeaderRows(1)
                 .FooterRows(1)
                 .StoryText("Body text")
                 .Build();
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        ASSERT_TRUE(utils);
        manager.reset(utils->QueryActiveSelection());
        suite.reset(utils->QuerySuite<ICalcenzaSuite>());
        ASSERT_TRUE(manager);
        ASSERT_TRUE(suite);
    }
    // Suite and manager are released before the document is destroyed, and the document before the
    // base TearDown stops the host.
    void TearDown() override
    {
        suite.reset();
        manager.reset();
        fx.reset();
        CalcenzaSortTest::TearDown();
    }

    /// The text range of a cell (end one past its end marker).
    std::pair<int32, int32> CellRange(const GridAddress& cell) const
    {
        int32 start = -1, end = -1;
        fUtils->GetCellTextRange(fx->Table(), cell, start, end);
        return {start, end};
    }

    /// The four answers of the boolean operations.
    std::vector<bool16> Booleans() const
    {
        // Order of the answers: can sort, can insert formula, has formula, can update formulas.
        // kNone is all four false.
        return {suite->CanSortTable(), suite->CanInsertFormula(), suite->HasFormula(), suite->CanUpdateFormulas()};
    }

    void LockStory(bool16 locked)
    {
        // Locks or unlocks the fixture's story through the item-lock command, with the lock state
        // carried in the command's IBoolData.
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetItemLockDataCmdBoss)));
        InterfacePtr<IBoolData> data(cmd.get(), PMIID(IID_IBOOLDATA));
        ASSERT_TRUE(cmd && data);
        data->Set(locked);
        cmd->SetItemList(UIDList(fx->Story()));
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
    }

    std::unique_ptr<testkit::TableFixture> fx;
    InterfacePtr<ISelectionManager> manager;
    InterfacePtr<ICalcenzaSuite> suite;
};

const std::vector<bool16> kNone = {kFalse, kFalse, kFalse, kFalse};

TEST_F(CalcenzaSuiteTest, WithoutASelectionNothingAnswersAndNothingIsWritten)
{
    // A sentinel error code that the suite calls must leave in place. It is reset at the end so it
    // does not reach later tests.
    ErrorUtils::PMSetGlobalErrorCode(0x77);
    EXPECT_EQ(Booleans(), kNone);
    // Every output is preset to a distinct value, so the checks below show that nothing was
    // written even though each call returns kSuccess.
    const UIDRef preset(fx->DataBase(), UID(12345));
    UIDRef table = preset;
    GridArea area(7, 7, 8, 8);
    int32 start = 5, end = 6;
    int16 index = 9;
    K2Vector<WideString> formula;
    EXPECT_EQ(suite->GetTableRef(table), kSuccess);
    EXPECT_EQ(suite->GetSortArea(area, 0), kSuccess);
    EXPECT_EQ(suite->GetSelection(area, start, end), kSuccess);
    EXPECT_EQ(suite->GetFormula(formula), kSuccess);
    EXPECT_EQ(suite->GetLanguage(index), kSuccess);
    EXPECT_EQ(table, preset);
    EXPECT_EQ(area, GridArea(7, 7, 8, 8));
    EXPECT_EQ(start + end + index, 5 + 6 + 9);
    EXPECT_TRUE(formula.empty());
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), 0x77);
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

TEST_F(CalcenzaSuiteTest, TableSelectionAnswersForItsTableAndArea)
{
    // GridArea takes top, left, bottom and right with exclusive ends, so (2,1,3,2) is the single
    // body cell at row 2, column 1.
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(2, 1, 3, 2)));
    EXPECT_EQ(Booleans(), (std::vector<bool16>{kTrue, kTrue, kFalse, kFalse}));

    UIDRef table;
    EXPECT_EQ(suite->GetTableRef(table), kSuccess);
    EXPECT_EQ(table, fx->Table());
    GridArea area;
    int32 start = 0, end = 0;
    EXPECT_EQ(suite->GetSelection(area, start, end), kSuccess);
    EXPECT_EQ(area, GridArea(2, 1, 3, 2));
    // A table selection has no text range, so start and end come back as -1.
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);

    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(0, 1, 2, 3)));
    // Scope 0 gives every body row and every column, here rows 1 to 3 of all three columns. Scope
    // 1 keeps the selected columns 1 and 2 over all body rows. Scope 2 gives the selection itself,
    // and the unknown scope 7 answers like scope 0. Header row 0 and footer row 4 stay out of
    // scopes 0 and 1.
    struct Case
    {
        int32 scope;
        GridArea area;
    } cases[] = {
        {0, GridArea(1, 0, 4, 3)}, {1, GridArea(1, 1, 4, 3)}, {2, GridArea(0, 1, 2, 3)}, {7, GridArea(1, 0, 4, 3)}};
    for (const Case& c : cases) {
        GridArea sortArea;
        EXPECT_EQ(suite->GetSortArea(sortArea, c.scope), kSuccess);
        EXPECT_EQ(sortArea, c.area) << c.scope;
    }
    // Two cells take no formula.
    EXPECT_EQ(Booleans(), (std::vector<bool16>{kTrue, kFalse, kFalse, kFalse}));
}

TEST_F(CalcenzaSuiteTest, LockedStoriesAllowNothingButStillAnswer)
{
    // The lock comes before the selection. The booleans turn false, while the getters below still
    // fill their outputs.
    LockStory(kTrue);
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(2, 1, 3, 2)));
    EXPECT_EQ(Booleans(), kNone);
    UIDRef table;
    GridArea area;
    int32 start = 0, end = 0;
    EXPECT_EQ(suite->GetTableRef(table), kSuccess);
    EXPECT_EQ(table, fx->Table());
    EXPECT_EQ(suite->GetSortArea(area, 0), kSuccess);
    EXPECT_EQ(suite->GetSelection(area, start, end), kSuccess);
    EXPECT_EQ(area, GridArea(2, 1, 3, 2));

    const auto cell = CellRange(GridAddress(2, 1));
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(cell.first, cell.first)));
    EXPECT_EQ(Booleans(), kNone);
    // With the caret still in place, unlocking alone makes sorting possible again.
    LockStory(kFalse);
    EXPECT_TRUE(suite->CanSortTable());
}

TEST_F(CalcenzaSuiteTest, CaretOutsideAnyTableHasNoTable)
{
    InterfacePtr<ITextModel> text = fx->Text();
    // The story's own thread starts outside the table, so two characters in lands inside the body
    // text.
    const int32 own = text->GetPrimaryStoryThreadStart();
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(own + 2, own + 2)));
    EXPECT_EQ(Booleans(), kNone);
    UIDRef table;
    GridArea area;
    int32 start = 0, end = 0;
    // Outside a table the getters fail, and GetTableRef also sets the global error code, which is
    // cleared at the end.
    EXPECT_EQ(suite->GetTableRef(table), kFailure);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kFailure);
    EXPECT_EQ(suite->GetSelection(area, start, end), kFailure);
    EXPECT_EQ(suite->GetSortArea(area, 0), kFailure);
    EXPECT_EQ(table, UIDRef());
    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
}

TEST_F(CalcenzaSuiteTest, CaretInACellGivesTheCellAndTheCaret)
{
    const auto cell = CellRange(GridAddress(2, 1));
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(cell.first + 1, cell.first + 1)));
    EXPECT_TRUE(suite->CanSortTable());
    EXPECT_TRUE(suite->CanInsertFormula());
    EXPECT_FALSE(suite->HasFormula());

    GridArea area;
    int32 start = 0, end = 0;
    EXPECT_EQ(suite->GetSelection(area, start, end), kSuccess);
    EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(area, GridArea(2, 1, 3, 2));
    // For a caret, the selection reports its cell as a one-cell area and the caret position as
    // both start and end.
    EXPECT_EQ(start, cell.first + 1);
    EXPECT_EQ(end, cell.first + 1);

    UIDRef table;
    EXPECT_EQ(suite->GetTableRef(table), kSuccess);
    EXPECT_EQ(table, fx->Table());
    GridArea sortArea;
    EXPECT_EQ(suite->GetSortArea(sortArea, 1), kSuccess);
    // Scope 1 spans body rows 1 to 3 in the caret's column. Scope 2 gives an all-zero area for a
    // caret.
    EXPECT_EQ(sortArea, GridArea(1, 1, 4, 2));
    EXPECT_EQ(suite->GetSortArea(sortArea, 2), kSuccess);
    EXPECT_EQ(sortArea, GridArea(0, 0, 0, 0));

    // A range that leaves the cell is not in it.
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(cell.first, cell.second + 1)));
    EXPECT_FALSE(suite->CanSortTable());
}

TEST_F(CalcenzaSuiteTest, FormulasAreWrittenAndReadThroughTheTextPart)
{
    const auto cell = CellRange(GridAddress(3, 1));
    // Selects the cell's text up to its end marker.
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(cell.first, cell.second - 1)));
    EXPECT_EQ(suite->SetFormula(K2Vector<WideString>{W("=GRID[-1,0]+1")}), kFailure); // no format name
    // SetFormula takes the formula followed by a format name, which may be empty. GetFormula
    // returns the same two entries.
    ASSERT_EQ(suite->SetFormula(K2Vector<WideString>{W("=GRID[-1,0]+1"), W("")}), kSuccess);
    K2Vector<WideString> formula;
    EXPECT_EQ(suite->GetFormula(formula), kSuccess);
    ASSERT_EQ(formula.size(), 2u);
    EXPECT_EQ(U8(formula[0]), "=GRID[-1,0]+1");
    EXPECT_TRUE(suite->HasFormula());
    EXPECT_FALSE(suite->CanInsertFormula());
    EXPECT_TRUE(suite->CanUpdateFormulas());

    // The table part asks the formula utilities about the whole cell.
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(3, 1, 4, 2)));
    // For a table selection, the third answer comes from CellIsFormula on the whole cell, so the
    // expectation asks that same utility.
    EXPECT_EQ(Booleans(), (std::vector<bool16>{kTrue, kFalse, fUtils->CellIsFormula(fx->Table(), GridAddress(3, 1)),
                                               kTrue}));
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(1, 0, 4, 3)));
    EXPECT_EQ(Booleans(), (std::vector<bool16>{kTrue, kFalse, kFalse, kTrue}));
    // The table part reads no formula.
    formula.clear();
    // Only a text selection fills the formula list. From a table selection it stays empty, yet the
    // call returns kSuccess.
    EXPECT_EQ(suite->GetFormula(formula), kSuccess);
    EXPECT_TRUE(formula.empty());
}

TEST_F(CalcenzaSuiteTest, LanguageIsTheFirstCellsThatHasOne)
{
    // The suite reports the language as the row index that RowOf gives, not as the host language
    // value stored in the cell.
    const int16 germanRow = RowOf("de", "DE");
    const int16 german = HostLanguageOfRow(germanRow);
    auto de = testkit::TableFixtureBuilder({{"a", "b"}, {"c", "d"}}).CellLanguage(GridAddress(1, 1), german).Build();

    int16 index = -7;
    // Only cell (1,1) was given the language. An area without that cell leaves the preset -7, and
    // an area that includes it yields its row index.
    ASSERT_TRUE(manager->SelectTableCells(de->Table(), GridArea(0, 0, 1, 2)));
    EXPECT_EQ(suite->GetLanguage(index), kSuccess);
    EXPECT_EQ(index, -7);
    ASSERT_TRUE(manager->SelectTableCells(de->Table(), GridArea(0, 0, 2, 2)));
    EXPECT_EQ(suite->GetLanguage(index), kSuccess);
    EXPECT_EQ(index, germanRow);

    int32 start = -1, end = -1;
    fUtils->GetCellTextRange(de->Table(), GridAddress(1, 1), start, end);
    index = -7;
    ASSERT_TRUE(manager->SelectText(de->Story(), RangeData(start, start)));
    EXPECT_EQ(suite->GetLanguage(index), kSuccess);
    EXPECT_EQ(index, germanRow);
}

TEST_F(CalcenzaSuiteTest, ClosingTheDocumentEndsItsSelection)
{
    ASSERT_TRUE(manager->SelectTableCells(fx->Table(), GridArea(2, 1, 3, 2)));
    // The table selection's extension is queried directly. Asked to carry over to a text
    // selection, it offers none.
    InterfacePtr<ISelectionExtension> extension(static_cast<ISelectionExtension*>(
        manager->QueryConcreteSelection(SelectionExtensionIID(PMIID(IID_ICALCENZASUITE)))));
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->QueryExtensionForNewSelection(ClassID(kTextSelectionBoss)), nullptr);
    // Destroying the fixture closes its document, which must end the selection. The class becomes
    // invalid, the booleans are false, and GetTableRef succeeds with an empty reference.
    fx.reset();
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    EXPECT_EQ(Booleans(), kNone);
    UIDRef table;
    EXPECT_EQ(suite->GetTableRef(table), kSuccess);
    EXPECT_EQ(table, UIDRef());
}

} // namespace
