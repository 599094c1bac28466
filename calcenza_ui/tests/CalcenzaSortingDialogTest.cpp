/*
 * Tests the sorting dialog that the sort action opens, together with the session's sorting
 * options. Helpers read and preset the session options, read a column of the table fixture, and
 * gather the enabled states of one key's widgets. Each test presets the options or table, queues a
 * script for the dialog and performs the action, then checks the stored options, the table's order
 * and any alerts. Options are stored only on OK, and a script that presses nothing leaves the
 * dialog cancelled.
 */
#include "CalcenzaUITestSupport.h"

#include "IQvLanguageUtils.h"

namespace {

/// The session's sorting options.
class CalcenzaSortingDialogTest : public CalcenzaUITest
{
protected:
    // These are the session options the dialog starts from and writes to when OK is pressed.
    InterfacePtr<ICalcenzaSortingData> Session() const
    {
        return InterfacePtr<ICalcenzaSortingData>(static_cast<ICalcenzaSortingData*>(
            SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZASORTINGDATA))));
    }
    // A column value is an index into the column list, where 0 is the "<None>" entry and 1 is the
    // first table column.
    void StoreColumns(int32 k1, int32 k2, int32 k3)
    {
        InterfacePtr<ICalcenzaSortingData> s = Session();
        s->SetKey1Column(k1);
        s->SetKey2Column(k2);
        s->SetKey3Column(k3);
    }
    // Reads the fixture's grid, where every row has to have the column asked for.
    std::vector<std::string> ColumnOf(int32 col) const
    {
        std::vector<std::string> out;
        for (const auto& row : fx->Grid())
            out.push_back(row[size_t(col)]);
        return out;
    }
    /// The enabled states of a key's column list, order radios and type list.
    static std::vector<bool> KeyEnabled(const DialogDriver& d, int32 key)
    {
        static const WidgetID col[3] = {kCalcenzaSortKey1ColumnWidgetID, kCalcenzaSortKey2ColumnWidgetID,
                                        kCalcenzaSortKey3ColumnWidgetID};
        static const WidgetID asc[3] = {kCalcenzaSortKey1AscendingWidgetID, kCalcenzaSortKey2AscendingWidgetID,
                                        kCalcenzaSortKey3AscendingWidgetID};
        static const WidgetID desc[3] = {kCalcenzaSortKey1DescendingWidgetID, kCalcenzaSortKey2DescendingWidgetID,
                                         kCalcenzaSortKey3DescendingWidgetID};
        static const WidgetID type[3] = {kCalcenzaSortKey1TypeWidgetID, kCalcenzaSortKey2TypeWidgetID,
                                         kCalcenzaSortKey3TypeWidgetID};
        return {d.IsEnabled(col[key]), d.IsEnabled(asc[key]), d.IsEnabled(desc[key]), d.IsEnabled(type[key])};
    }
};

const std::vector<bool> kAllOn = {true, true, true, true};
const std::vector<bool> kAllOff = {false, false, false, false};

// With one header row, column 2 ("Qty") is sorted descending as type 1 and the header stays on
// top. Descending text would give 9, 100, 10, but the expected 100, 10, 9 is numeric order. The
// table scope is stored as 0 and descending as order 1, and key 2 stays 0 because it was never
// chosen.
TEST_F(CalcenzaSortingDialogTest, ConfirmingStoresTheOptionsAndSortsTheBody)
{
    Build({{"Name", "Qty"}, {"b", "10"}, {"a", "9"}, {"c", "100"}}, 1);
    SelectCells(1, 0, 2, 1);
    ASSERT_TRUE(IsEnabled(kCalcenzaSortTableActionID));
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_EQ(d.Entries(kCalcenzaSortKey1ColumnWidgetID), (std::vector<std::string>{"<None>", "Name", "Qty"}));
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1ColumnWidgetID, 2));
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1TypeWidgetID, 1));
        EXPECT_TRUE(d.Click(kCalcenzaSortKey1DescendingWidgetID));
        EXPECT_TRUE(d.Click(kCalcenzaSortScopeTableWidgetID));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    EXPECT_EQ(ColumnOf(1), (std::vector<std::string>{"Qty", "100", "10", "9"}));
    InterfacePtr<ICalcenzaSortingData> s = Session();
    EXPECT_EQ(s->GetKey1Column(), 2);
    EXPECT_EQ(s->GetKey1Type(), 1);
    EXPECT_EQ(s->GetKey1Order(), 1);
    EXPECT_EQ(s->GetKey2Column(), 0);
    EXPECT_EQ(s->GetScope(), 0);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(CalcenzaSortingDialogTest, CancellingChangesNeitherOptionsNorTable)
{
    // There is no header row, and the single column holds b above a.
    Build({{"b"}, {"a"}});
    SelectCells(0, 0, 1, 1);
    // Key 1 starts at none, so the choice made in the dialog is the only change a cancel has to
    // undo.
    StoreColumns(0, 0, 0);
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1ColumnWidgetID, 1));
        EXPECT_TRUE(d.PressCancel());
    });
    ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    EXPECT_EQ(Session()->GetKey1Column(), 0);
    EXPECT_EQ(ColumnOf(0), (std::vector<std::string>{"b", "a"}));
}

// The column list has one entry per cell of the first header row. A header cell with no text, or a
// table with no header row, gives "Column n". A header cell merged over two columns gives one
// entry, so "AB" stands for columns 1 and 2, and "C" follows it.
TEST_F(CalcenzaSortingDialogTest, ColumnNamesComeFromTheFirstHeaderRowByCell)
{
    const struct {
        Grid rows;
        int32 headers;
        std::vector<GridArea> merges;
        std::vector<std::string> names;
    } cases[] = {
        {{{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}, 0, {}, {"<None>", "Column 1", "Column 2", "Column 3", "Column 4"}},
        {{{"A", "", "C"}, {"1", "2", "3"}}, 1, {}, {"<None>", "A", "Column 2", "C"}},
        {{{"AB", "", "C"}, {"1", "2", "3"}}, 1, {GridArea(0, 0, 1, 2)}, {"<None>", "AB", "C"}},
    };
    for (const auto& c : cases) {
        testkit::TableFixtureBuilder b(c.rows);
        b.HeaderRows(c.headers);
        for (const GridArea& m : c.merges)
            b.Merge(m);
        // Each case replaces the fixture, so the selection below refers to the new table and
        // selects its first body cell.
        fx = b.Build();
        SelectCells(c.headers, 0, c.headers + 1, 1);
        std::vector<std::string> shown[3];
        // The script presses nothing, so the dialog is cancelled and the options stay as they
        // were.
        dialogs->QueueModalScript([&](DialogDriver& d) {
            shown[0] = d.Entries(kCalcenzaSortKey1ColumnWidgetID);
            shown[1] = d.Entries(kCalcenzaSortKey2ColumnWidgetID);
            shown[2] = d.Entries(kCalcenzaSortKey3ColumnWidgetID);
        });
        ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
        for (const auto& s : shown)
            EXPECT_EQ(s, c.names) << c.names.back();
    }
}

// A stored key shows only if every earlier key is set and its column exists. A key right after a
// set one has only its column list enabled while it is none, and keys after that are fully
// disabled. The dialog's own copy of the options can differ from what it shows: in the first case
// key 3 keeps 3, and in the second case 9 is out of range for four columns and becomes 0.
TEST_F(CalcenzaSortingDialogTest, StoredKeysAreShownAndLaterKeysFollowEarlierOnes)
{
    Build({{"1", "2", "3", "4"}, {"5", "6", "7", "8"}});
    SelectCells(0, 0, 1, 1);
    const struct {
        int32 k1, k2, k3;
        std::vector<int32> shown;
        std::vector<bool> enabled[3];
        int32 stored1, stored2, stored3;
    } cases[] = {
        {2, 0, 3, {2, 0, 0}, {kAllOn, {true, false, false, false}, kAllOff}, 2, 0, 3},
        {9, 1, 1, {0, 0, 0}, {{true, false, false, false}, kAllOff, kAllOff}, 0, 0, 1},
        {1, 2, 3, {1, 2, 3}, {kAllOn, kAllOn, kAllOn}, 1, 2, 3},
    };
    for (const auto& c : cases) {
        // Resets the session before each case, because the cancelled dialogs never write to it.
        StoreColumns(c.k1, c.k2, c.k3);
        dialogs->QueueModalScript([&](DialogDriver& d) {
            EXPECT_EQ((std::vector<int32>{d.Selected(kCalcenzaSortKey1ColumnWidgetID),
                                          d.Selected(kCalcenzaSortKey2ColumnWidgetID),
                                          d.Selected(kCalcenzaSortKey3ColumnWidgetID)}),
                      c.shown);
            for (int32 key = 0; key < 3; ++key)
                EXPECT_EQ(KeyEnabled(d, key), c.enabled[key]) << "key " << key + 1 << " of " << c.k1;
            // The dialog panel carries its own copy of the options, and it is read here while the
            // dialog is open.
            InterfacePtr<ICalcenzaSortingData> data(d.GetDialog()->GetDialogPanel(), PMIID(IID_ICALCENZASORTINGDATA));
            EXPECT_EQ((std::vector<int32>{data->GetKey1Column(), data->GetKey2Column(), data->GetKey3Column()}),
                      (std::vector<int32>{c.stored1, c.stored2, c.stored3}));
        });
        ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    }
}

// Choosing "<None>" for key 1 resets keys 2 and 3 to none and disables them. When OK is pressed,
// all three columns are stored as 0, even though keys 2 and 3 were stored as 2 and 3 before.
TEST_F(CalcenzaSortingDialogTest, ChoosingNoneForKeyOneClearsAndDisablesTheLaterKeys)
{
    Build({{"1", "2", "3"}, {"4", "5", "6"}});
    SelectCells(0, 0, 1, 1);
    StoreColumns(1, 2, 3);
    dialogs->QueueModalScript([&](DialogDriver& d) {
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1ColumnWidgetID, 0));
        EXPECT_EQ(d.Selected(kCalcenzaSortKey2ColumnWidgetID), 0);
        EXPECT_EQ(d.Selected(kCalcenzaSortKey3ColumnWidgetID), 0);
        EXPECT_EQ(KeyEnabled(d, 0), (std::vector<bool>{true, false, false, false}));
        EXPECT_EQ(KeyEnabled(d, 1), kAllOff);
        EXPECT_EQ(KeyEnabled(d, 2), kAllOff);
        // A disabled list cannot be used.
        EXPECT_FALSE(d.Choose(kCalcenzaSortKey2ColumnWidgetID, 1));
        // Choosing a column again brings back key 1's widgets and key 2's list only.
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1ColumnWidgetID, 3));
        EXPECT_EQ(KeyEnabled(d, 0), kAllOn);
        EXPECT_EQ(KeyEnabled(d, 1), (std::vector<bool>{true, false, false, false}));
        // Key 1 is set back to none so that OK stores the cleared keys.
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1ColumnWidgetID, 0));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    InterfacePtr<ICalcenzaSortingData> s = Session();
    EXPECT_EQ((std::vector<int32>{s->GetKey1Column(), s->GetKey2Column(), s->GetKey3Column()}),
              (std::vector<int32>{0, 0, 0}));
}

// Order 2 selects neither order radio, and OK then stores order 1, which is descending. Scope 1
// selects the columns radio. A descending sort of b, a keeps them in place, which is why the
// column is unchanged after OK.
TEST_F(CalcenzaSortingDialogTest, OddStoredOrderAndLanguageFallBackToDescendingAndTheDefault)
{
    Build({{"b", "x"}, {"a", "y"}});
    SelectCells(0, 0, 1, 1);
    StoreColumns(1, 0, 0);
    InterfacePtr<ICalcenzaSortingData> s = Session();
    s->SetKey1Order(2);
    s->SetCaseSensitive(kTrue);
    s->SetScope(1);
    InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
    int16 defaultRow = -1;
    // This is the language row the dialog is expected to show and then store.
    languages->GetDefaultLanguage(defaultRow);
    PMString defaultName;
    languages->GetLanguageName(defaultRow, defaultName);
    defaultName.Translate();

    dialogs->QueueModalScript([&](DialogDriver& d) {
        EXPECT_EQ(d.State(kCalcenzaSortKey1AscendingWidgetID), ITriStateControlData::kUnselected);
        EXPECT_EQ(d.State(kCalcenzaSortKey1DescendingWidgetID), ITriStateControlData::kUnselected);
        EXPECT_EQ(d.State(kCalcenzaSortScopeColumnsWidgetID), ITriStateControlData::kSelected);
        EXPECT_EQ(d.State(kCalcenzaSortScopeTableWidgetID), ITriStateControlData::kUnselected);
        EXPECT_EQ(d.State(kCalcenzaSortCaseSensitiveWidgetID), ITriStateControlData::kSelected);
        // The selection's text has no language: the default language is shown.
        EXPECT_EQ(d.Text(kCalcenzaSortLanguageWidgetID), defaultName.GetUTF8String());
        // The click turns case sensitivity off, so false is expected after OK.
        EXPECT_TRUE(d.Click(kCalcenzaSortCaseSensitiveWidgetID));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    EXPECT_EQ(s->GetKey1Order(), 1);
    EXPECT_EQ(s->GetLanguageIndex(), defaultRow);
    EXPECT_FALSE(s->GetCaseSensitive());
    EXPECT_EQ(s->GetScope(), 1);
    EXPECT_EQ(ColumnOf(0), (std::vector<std::string>{"b", "a"}));
}

// Sortable-looking selections are refused in two ways. A body cell merged over rows is refused
// before the dialog opens. A selection that a merge across columns crosses is refused only after
// OK, once the options have been stored.
TEST_F(CalcenzaSortingDialogTest, UnsortableTablesAndAreasAreRefusedWithAnAlert)
{
    // A body cell that spans two rows: alert, no dialog.
    fx = testkit::TableFixtureBuilder({{"b", "1"}, {"", "2"}, {"a", "3"}}).Merge(GridArea(0, 0, 2, 1)).Build();
    SelectCells(2, 0, 3, 1);
    // The action is still enabled; the check happens only when it is performed.
    ASSERT_TRUE(IsEnabled(kCalcenzaSortTableActionID));
    ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    EXPECT_EQ(dialogs->CountModalRuns(), 0);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Translated("0xe7180kS_Message_TableUnSortable")}));
    // The shown text differs from the raw key, so the alert translated it.
    EXPECT_NE(Alerts().front(), "0xe7180kS_Message_TableUnSortable");
    ASSERT_EQ(CAlert::GetShownAlerts().front().buttons.size(), 1u);
    EXPECT_EQ(CAlert::GetShownAlerts().front().buttons[0].GetUTF8String(), "OK");

    // Selected cells that a merge across columns crosses: the options are stored, then the alert.
    CAlert::ClearRecord();
    fx = testkit::TableFixtureBuilder({{"b", "", "x"}, {"a", "1", "y"}}).Merge(GridArea(0, 0, 1, 2)).Build();
    // Selects columns 1 and 2 of both rows, and column 1 is half of the merged first-row cell.
    SelectCells(0, 1, 2, 3);
    dialogs->QueueModalScript([](DialogDriver& d) {
        EXPECT_TRUE(d.Choose(kCalcenzaSortKey1ColumnWidgetID, 1));
        EXPECT_TRUE(d.Click(kCalcenzaSortScopeSelectionWidgetID));
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(Perform(kCalcenzaSortTableActionID));
    // Scope 2 is the selection radio, and it is stored even though the sort is then refused.
    EXPECT_EQ(Session()->GetScope(), 2);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Translated("0xe7180kS_Message_SelectionUnSortable")}));
    // The refused sort leaves the table untouched.
    EXPECT_EQ(fx->CellText(0, 2), "x");
}

} // namespace
