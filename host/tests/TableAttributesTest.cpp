/*
 * Exercises table attribute overrides at four scopes (table, rows, columns and cells), set through
 * commands, the table's command interface and the modifier. The tests then check the merged
 * results against table and cell styles, undo and redo, and save and reopen. Two test attribute
 * classes carry one integer each. Attrs and Show turn short "fill,stroke" strings into attribute
 * lists and back, so each expectation is a compact string. The fixture builds one five-row table
 * per test and holds its accessor and command interfaces. A last test compares serialized table
 * and text bytes across undo, redo and an abandoned nested sequence.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ICellStyleUtils.h"
#include "ITableAttrAccessor.h"
#include "ITableAttrModifier.h"
#include "ITableCommands.h"
#include "ITableStyleUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableFixture.h"
#include "TextStyleUtils.h"

#include "SavedDatabase.h"
#include "TempFolder.h"
#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The two test attribute classes that SetUp registers; every list built by Attrs holds at most
// these two.
const ClassID kFillAttr(0x7E321), kStrokeAttr(0x7E322);

/// A list of test attributes: fill, then stroke; a value below 0 leaves the class out.
AttributeBossList Attrs(int32 fill, int32 stroke = -1)
{
    AttributeBossList list;
    // Visits fill first, then stroke, pairing each class with its value; Attrs(-1, 4) skips fill
    // and yields a list holding only stroke 4, shown as "-,4".
    for (auto [cls, v] : {std::make_pair(kFillAttr, fill), std::make_pair(kStrokeAttr, stroke)})
        if (v >= 0) {
            // Each class gets a fresh attribute object set to its value before the list takes it.
            InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(cls));
            attr->Set(v);
            list.ApplyAttribute(attr);
        }
    return list;
}

/// A list as "fill,stroke" with - for an absent class; "none" for no list.
std::string Show(const AttributeBossList* list)
{
    if (!list)
        return "none";
    std::string out;
    // The fixed order makes every shown list two fields wide, so a list with only fill 5 reads
    // "5,-", and a present but empty list would read "-,-".
    for (ClassID cls : {kFillAttr, kStrokeAttr}) {
        InterfacePtr<ITestValueAttr> attr(static_cast<ITestValueAttr*>(list->QueryByClassID(cls, ITestValueAttr::kDefaultIID)));
        // The comma goes only before the second field.
        out += (out.empty() ? "" : ",") + (attr ? std::to_string(attr->Get()) : std::string("-"));
    }
    return out;
}

// Unwraps the accessor's owning list pointer, so an absent result shows as "none".
std::string Show(const ITableAttrAccessor::AttrList& list)
{
    return Show(list.get());
}

class TableAttributesTest : public ::testing::Test
{
protected:
    // Declared first, the host is built before everything below it and destroyed after it.
    testkit::ScopedHost host;
    std::unique_ptr<testkit::TableFixture> fx;
    InterfacePtr<ITableAttrAccessor> attrs;
    InterfacePtr<ITableCommands> commands;

    void SetUp() override
    {
        // The test classes must be defined before Attrs can create objects of them.
        testkit::DefineTestValueAttrs({{kFillAttr, "kFillAttr"}, {kStrokeAttr, "kStrokeAttr"}});
        // Header row, three body rows, a footer row; b1 and c1 are merged.
        fx = testkit::TableFixtureBuilder({{"H1", "H2", "H3"},
                                           {"a1", "a2", "a3"},
                                           {"b1", "b2", "b3"},
                                           {"", "c2", "c3"},
                                           {"F1", "F2", "F3"}})
                 .HeaderRows(1)
                 .FooterRows(1)
                 .Merge(GridArea(2, 0, 4, 1))
                 .Build();
        // Both interfaces are instantiated on the table's boss; a failed instantiation leaves a
        // null pointer, and the assertion that ends SetUp stops the test.
        attrs.reset(static_cast<ITableAttrAccessor*>(fx->Table().Instantiate(PMIID(IID_ITABLEATTRACCESSOR))));
        commands.reset(static_cast<ITableCommands*>(fx->Table().Instantiate(PMIID(IID_ITABLECOMMANDS))));
        ASSERT_TRUE(attrs && commands);
    }
    void TearDown() override
    {
        // Releases the table's interfaces before the fixture that holds the table, while the host
        // is still alive.
        commands.reset();
        attrs.reset();
        fx.reset();
    }

    ErrorCode Run(ICommand* raw)
    {
        // Takes ownership of the new command so it is released on every path; a null command, as
        // from a factory that refused to build one, gives kFailure without processing.
        InterfacePtr<ICommand> cmd(raw);
        return cmd ? CmdUtils::ProcessCommand(cmd) : kFailure;
    }
    std::string Rows() const
    {
        std::string out;
        // Writes one field per row from the model's current row count, so the string follows
        // inserts and deletes: five rows give five space-separated fields.
        for (int32 r = 0; r < fx->Model()->GetTotalRows().count; ++r)
            out += (out.empty() ? "" : " ") + Show(attrs->GetRowOverrides(r));
        return out;
    }
};

TEST_F(TableAttributesTest, OverridesOfEachScopeAreAppliedQueriedAndCleared)
{
    const UIDRef table = fx->Table();
    // Sets table-wide fill 1 and stroke 2. RowRange(1, 2) means rows 1 and 2, ColRange(2, 1) means
    // column 2 alone, and GridArea(1, 0, 2, 2) means the cells of row 1 in columns 0 and 1, since
    // bottom and right are exclusive.
    ASSERT_EQ(Run(TableAttrCmds::ApplyTableAttrCmd(table, Attrs(1, 2))), kSuccess);
    ASSERT_EQ(Run(TableAttrCmds::ApplyRowAttrCmd(table, RowRange(1, 2), Attrs(3))), kSuccess);
    ASSERT_EQ(Run(TableAttrCmds::ApplyColumnAttrCmd(table, ColRange(2, 1), Attrs(-1, 4))), kSuccess);
    ASSERT_EQ(Run(TableAttrCmds::ApplyCellAttrCmd(table, GridArea(1, 0, 2, 2), Attrs(5))), kSuccess);
    // Applying more to a scope adds to what it has.
    ASSERT_EQ(Run(TableAttrCmds::ApplyRowAttrCmd(table, RowRange(2, 1), Attrs(-1, 6))), kSuccess);

    EXPECT_EQ(Show(attrs->GetTableOverrides()), "1,2");
    // Row 2 holds fill 3 from the first row command and stroke 6 from the second; header row 0 and
    // footer row 4 were never touched.
    EXPECT_EQ(Rows(), "none 3,- 3,6 none none");
    EXPECT_EQ(Show(attrs->GetColumnOverrides(2)), "-,4");
    EXPECT_EQ(Show(attrs->GetColumnOverrides(0)), "none");
    // Cell (1,2) lies at the area's exclusive right edge 2, so it has no list of its own even
    // though column 2 has one.
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(1, 1))), "5,-");
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(1, 2))), "none");

    // Clearing removes only the list's classes.
    InterfacePtr<ITableAttrModifier> modifier(table, PMIID(IID_ITABLEATTRMODIFIER));
    ASSERT_TRUE(modifier);
    // The value 0 plays no part in clearing: the stroke 6 set earlier is still removed below, so
    // only the classes in the list count.
    const AttributeBossList stroke = Attrs(-1, 0);
    EXPECT_EQ(modifier->ClearRowOverrides(RowRange(1, 2), &stroke), kSuccess);
    EXPECT_EQ(Rows(), "none 3,- 3,- none none");
    // A null list clears nothing here, and the rows keep their fill 3.
    EXPECT_EQ(modifier->ClearRowOverrides(RowRange(1, 2), nullptr), kSuccess);
    EXPECT_EQ(Rows(), "none 3,- 3,- none none");
    EXPECT_EQ(modifier->ClearTableOverrides(&stroke), kSuccess);
    EXPECT_EQ(Show(attrs->GetTableOverrides()), "1,-");
    // All three columns lose both classes; column 2 had only stroke 4, so it ends with no list at
    // all rather than an empty one.
    ASSERT_EQ(Run(TableAttrCmds::ClearColumnOverridesCmd(table, ColRange(0, 3), Attrs(0, 0))), kSuccess);
    EXPECT_EQ(Show(attrs->GetColumnOverrides(2)), "none");
    // The whole 5-by-3 area loses fill, which was the only class cell (1,1) held.
    ASSERT_EQ(Run(TableAttrCmds::ClearCellOverridesCmd(table, GridArea(0, 0, 5, 3), Attrs(0))), kSuccess);
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(1, 1))), "none");
}

TEST_F(TableAttributesTest, ScopesOutsideTheTableAreRefused)
{
    const UIDRef table = fx->Table();
    // The table has rows 0 to 4 and columns 0 to 2. RowRange(4, 2) reaches row 5, ColRange(3, 1)
    // starts past column 2, GridArea(0, 2, 1, 4) ends at column 4, GridArea(1, 1, 1, 2) has no
    // rows, and RowRange(0, 6) asks for six rows.
    struct Case
    {
        const char* what;
        ICommand* cmd;
    } const cases[] = {
        {"rows past the end", TableAttrCmds::ApplyRowAttrCmd(table, RowRange(4, 2), Attrs(1))},
        {"negative row", TableAttrCmds::ApplyRowAttrCmd(table, RowRange(-1, 1), Attrs(1))},
        {"columns past the end", TableAttrCmds::ApplyColumnAttrCmd(table, ColRange(3, 1), Attrs(1))},
        {"cells past the end", TableAttrCmds::ApplyCellAttrCmd(table, GridArea(0, 2, 1, 4), Attrs(1))},
        {"empty area", TableAttrCmds::ApplyCellAttrCmd(table, GridArea(1, 1, 1, 2), Attrs(1))},
        {"clear rows past the end", TableAttrCmds::ClearRowOverridesCmd(table, RowRange(0, 6), Attrs(1))},
    };
    // Run takes each command, so every command built in the array is released after its single
    // run.
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.cmd), kTableAreaError) << c.what;
    // No refused command left a partial change on any row.
    EXPECT_EQ(Rows(), "none none none none none");
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(0, 2))), "none");
    // Row 5 is past the last row; asking there gives no list instead of an error.
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(5, 0))), "none");
}

TEST_F(TableAttributesTest, CellOverridesStayWithTheirCellsAndRowOverridesWithTheirRows)
{
    // Cell (3,2) gets fill 7 and row 3 gets fill 8 before any rows move.
    ASSERT_EQ(commands->ApplyCellAttributes(GridArea(3, 2, 4, 3), Attrs(7)), kSuccess);
    ASSERT_EQ(commands->ApplyRowAttributes(RowRange(3, 1), Attrs(8)), kSuccess);
    // Two rows inserted before row 1 push old row 3 down to row 5 and grow the table to seven
    // rows.
    ASSERT_EQ(commands->InsertRows(RowRange(1, 2), Tables::eBefore, 0.0), kSuccess);
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(5, 2))), "7,-");
    EXPECT_EQ(Rows(), "none none none none none 8,- none");
    // Deleting rows 1 to 3 removes the two new rows and the old row 1, so the marked cell and row
    // move from row 5 to row 2.
    ASSERT_EQ(commands->DeleteRows(RowRange(1, 3)), kSuccess);
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(2, 2))), "7,-");
    EXPECT_EQ(Rows(), "none none 8,- none");
}

TEST_F(TableAttributesTest, WalkVisitsEachCellWithOverridesOnceWithItsArea)
{
    // The merged cell is touched by an area over its lower half only.
    ASSERT_EQ(commands->ApplyCellAttributes(GridArea(3, 0, 4, 2), Attrs(1)), kSuccess);
    // A separate single cell: row 4, column 2, with fill 2.
    ASSERT_EQ(commands->ApplyCellAttributes(GridArea(4, 2, 5, 3), Attrs(2)), kSuccess);
    // A walk callback that records each area with its list; it returns 1 to go on and 0 to stop,
    // so stopAfter bounds how many cells are seen.
    struct Collect : ITableAttrAccessor::CellOverridesCallback
    {
        std::vector<std::pair<GridArea, std::string>> seen;
        int16 stopAfter = 100;
        int16 operator()(const GridArea& area, const AttributeBossList* overrides) override
        {
            seen.emplace_back(area, Show(overrides));
            // Size is compared after the push: with stopAfter 1, the first call returns 0 and the
            // walk ends.
            return static_cast<int16>(static_cast<int16>(seen.size()) < stopAfter);
        }
    } all;
    attrs->WalkCellOverrides(all);
    // The first apply reached the merged cell anchored at (2,0) and the single cell (3,1). The
    // walk reports the merged cell once with its full area, then the cells in row order.
    ASSERT_EQ(all.seen.size(), 3u);
    EXPECT_EQ(all.seen[0].first, GridArea(2, 0, 4, 1));
    EXPECT_EQ(all.seen[1].first, GridArea(3, 1, 4, 2));
    EXPECT_EQ(all.seen[2].first, GridArea(4, 2, 5, 3));
    EXPECT_EQ(all.seen[2].second, "2,-");
    GridArea area;
    // Asking at the anchor also returns the merged cell's whole area through the optional out
    // parameter.
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(2, 0), &area)), "1,-");
    EXPECT_EQ(area, GridArea(2, 0, 4, 1));

    Collect first;
    first.stopAfter = 1;
    attrs->WalkCellOverrides(first);
    EXPECT_EQ(first.seen.size(), 1u);
}

TEST_F(TableAttributesTest, TableAndCellStylesShowUnderTheOverrides)
{
    IDataBase* db = fx->DataBase();
    // The table style sets fill 1 and stroke 2, and the cell style sets fill 9; the paragraph
    // style exists only to be refused as a cell style at the end.
    const UID ruled = TextStyleUtils::CreateStyle(db, kTableStyle, "Ruled", kInvalidUID, Attrs(1, 2));
    const UID shaded = TextStyleUtils::CreateStyle(db, kCellStyle, "Shaded", kInvalidUID, Attrs(9));
    const UID para = TextStyleUtils::CreateStyle(db, kParagraphStyle, "Body", kInvalidUID, Attrs(0));
    InterfacePtr<ITableStyleUtils> tableStyles(UtilsBoss::QueryUtils<ITableStyleUtils>());
    InterfacePtr<ICellStyleUtils> cellStyles(UtilsBoss::QueryUtils<ICellStyleUtils>());
    ASSERT_TRUE(tableStyles && cellStyles);
    const UIDRef table = fx->Table();

    UID style;
    // Before any style is applied, the utilities report no style UID, while the accessor reports
    // the document's default table style.
    ASSERT_TRUE(tableStyles->GetTableStyle(table, style));
    EXPECT_FALSE(style.IsValid());
    EXPECT_EQ(attrs->GetTableStyle(), InterfacePtr<IStyleTable>(TextStyleUtils::QueryStyleTable(db))->GetDefaultStyle(kTableStyle));

    // Overrides of the classes the style sets go with mode 1, all with mode 2, none with 0.
    struct Case
    {
        int32 mode;
        const char* overrides;
        const char* shown;
    } const cases[] = {{0, "5,-", "5,2"}, {1, "none", "1,2"}, {2, "none", "1,2"}};
    // Each pass first puts fill 5 back as a table override. With mode 0 it stays and wins over the
    // style's fill 1, so "5,2" is shown with stroke from the style; modes 1 and 2 remove it, and
    // the style's values show through.
    for (const Case& c : cases) {
        ASSERT_EQ(commands->ApplyTableAttributes(Attrs(5)), kSuccess);
        ASSERT_EQ(tableStyles->ApplyTableStyle(UIDRef(db, ruled), table, c.mode, kFalse), kSuccess);
        EXPECT_EQ(Show(attrs->GetTableOverrides()), c.overrides) << c.mode;
        EXPECT_EQ(Show(attrs->GetTableAttributes()), c.shown) << c.mode;
    }
    ASSERT_TRUE(tableStyles->GetTableStyle(table, style));
    EXPECT_EQ(style, ruled);

    // Row 1 gets fill 4 and stroke 6 in all three columns.
    ASSERT_EQ(commands->ApplyCellAttributes(GridArea(1, 0, 2, 3), Attrs(4, 6)), kSuccess);
    // The cell style covers cells (1,1) and (2,1). The fill override of (1,1) goes because the
    // style sets fill, its stroke 6 stays, and (1,0), outside the area, keeps both.
    ASSERT_EQ(cellStyles->ApplyCellStyle(UIDRef(db, shaded), table, GridArea(1, 1, 3, 2), kFalse, kTrue), kSuccess);
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(1, 1))), "-,6");
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(1, 0))), "4,6");
    AttributeBossList shown;
    // The shown list merges the style's fill 9 with the remaining stroke override 6.
    cellStyles->GetCellAttributes(fx->Model().get(), GridAddress(1, 1), shown, UIDRef::gNull);
    EXPECT_EQ(Show(&shown), "9,6");
    UIDList used;
    // Two cells carry Shaded, but the list holds it once.
    cellStyles->GetCellStyles(table, GridArea(0, 0, 5, 3), used);
    ASSERT_EQ(used.Length(), 1);
    EXPECT_EQ(used[0], shaded);

    // A table style that takes the cells' styles away; styles of the wrong kind are refused.
    ASSERT_EQ(tableStyles->ApplyTableStyle(UIDRef(db, ruled), table, 0, kTrue), kSuccess);
    // After the table style was applied with its last flag set, cell (1,1) has no style of its
    // own.
    EXPECT_FALSE(attrs->GetCellStyle(GridAddress(1, 1)).IsValid());
    // A cell without a style of its own shows the default cell style.
    InterfacePtr<IStyleTable> styleTable(TextStyleUtils::QueryStyleTable(db));
    const UID defaultCell = styleTable->GetDefaultStyle(kCellStyle);
    // An edit command gives the default cell style stroke 8.
    ASSERT_EQ(Run(TextStyleUtils::EditStyleCmd(UIDRef(db, defaultCell), kInvalidUID, Attrs(-1, 8))), kSuccess);
    // Cell (3,2) has no overrides or style of its own, so it shows only the default cell style's
    // stroke 8; the table style's fill 1 and stroke 2 do not appear in cell attributes.
    EXPECT_EQ(Show(&(shown = attrs->GetCellAttributes(GridAddress(3, 2)))), "-,8");
    // Cell (1,1)'s own stroke override 6 wins over the default cell style's 8.
    EXPECT_EQ(Show(&(shown = attrs->GetCellAttributes(GridAddress(1, 1)))), "-,6");
    // A cell style given as a table style, and a paragraph style given as a cell style, are both
    // refused with kStyleError.
    EXPECT_EQ(tableStyles->ApplyTableStyle(UIDRef(db, shaded), table, 0, kFalse), kStyleError);
    EXPECT_EQ(cellStyles->ApplyCellStyle(UIDRef(db, para), table, GridArea(1, 1, 2, 2), kFalse, kFalse), kStyleError);
}

TEST_F(TableAttributesTest, OneUndoTakesBackASequenceOfTableChanges)
{
    IDataBase* db = fx->DataBase();
    const UID shaded = TextStyleUtils::CreateStyle(db, kCellStyle, "Shaded", kInvalidUID, Attrs(9));
    InterfacePtr<ICellStyleUtils> cellStyles(UtilsBoss::QueryUtils<ICellStyleUtils>());
    {
        // Leaving this scope ends the sequence, so the two commands and the style apply become one
        // undo step.
        CmdUtils::SequenceContext seq;
        ASSERT_EQ(Run(TableAttrCmds::ApplyRowAttrCmd(fx->Table(), RowRange(0, 1), Attrs(1))), kSuccess);
        ASSERT_EQ(Run(TableAttrCmds::ApplyCellAttrCmd(fx->Table(), GridArea(0, 0, 1, 1), Attrs(2))), kSuccess);
        ASSERT_EQ(cellStyles->ApplyCellStyle(UIDRef(db, shaded), fx->Table(), GridArea(0, 0, 1, 1), kFalse, kFalse),
                  kSuccess);
    }
    // One undo removes the row override, the cell override and the cell style together.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Rows(), "none none none none none");
    EXPECT_EQ(Show(attrs->GetCellOverrides(GridAddress(0, 0))), "none");
    EXPECT_FALSE(attrs->GetCellStyle(GridAddress(0, 0)).IsValid());
    // Redo brings all three back.
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(Show(attrs->GetRowOverrides(0)), "1,-");
    EXPECT_EQ(attrs->GetCellStyle(GridAddress(0, 0)), shaded);
}

TEST_F(TableAttributesTest, AttributesAndStylesSurviveSaveAndReopen)
{
    IDataBase* db = fx->DataBase();
    const UID ruled = TextStyleUtils::CreateStyle(db, kTableStyle, "Ruled", kInvalidUID, Attrs(1));
    const UID shaded = TextStyleUtils::CreateStyle(db, kCellStyle, "Shaded", kInvalidUID, Attrs(9));
    InterfacePtr<ITableStyleUtils> tableStyles(UtilsBoss::QueryUtils<ITableStyleUtils>());
    InterfacePtr<ICellStyleUtils> cellStyles(UtilsBoss::QueryUtils<ICellStyleUtils>());
    // The table style gives fill 1, and the table override adds stroke 3, so the reopened table
    // shows "1,3".
    ASSERT_EQ(tableStyles->ApplyTableStyle(UIDRef(db, ruled), fx->Table(), 0, kFalse), kSuccess);
    // Shaded goes on row 2, column 0, the anchor of the merged cell spanning rows 2 and 3.
    ASSERT_EQ(cellStyles->ApplyCellStyle(UIDRef(db, shaded), fx->Table(), GridArea(2, 0, 3, 1), kFalse, kFalse), kSuccess);
    ASSERT_EQ(commands->ApplyTableAttributes(Attrs(-1, 3)), kSuccess);
    ASSERT_EQ(commands->ApplyRowAttributes(RowRange(4, 1), Attrs(4)), kSuccess);
    ASSERT_EQ(commands->ApplyColumnAttributes(ColRange(1, 1), Attrs(5)), kSuccess);
    ASSERT_EQ(commands->ApplyCellAttributes(GridArea(1, 2, 2, 3), Attrs(6, 7)), kSuccess);

    const testkit::TempFolder folder("tableattrs");
    const IDFile file(folder.File("table.pmd"));
    // Saves into a temporary folder, then opens the file as a second document with its own
    // database.
    ASSERT_EQ(DocumentUtils::SaveDocument(fx->Document(), file), kSuccess);
    InterfacePtr<IDocument> doc(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(doc);
    // The table keeps its UID across save and reopen, so the same UID finds it in the new
    // database.
    InterfacePtr<ITableAttrAccessor> again(::GetDataBase(doc), fx->Table().GetUID(), PMIID(IID_ITABLEATTRACCESSOR));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetTableStyle(), ruled);
    EXPECT_EQ(Show(again->GetTableAttributes()), "1,3");
    EXPECT_EQ(Show(again->GetRowOverrides(4)), "4,-");
    EXPECT_EQ(Show(again->GetColumnOverrides(1)), "5,-");
    EXPECT_EQ(Show(again->GetCellOverrides(GridAddress(1, 2))), "6,7");
    // Asked at row 3, inside the merged cell, the accessor returns the style of the anchor (2,0).
    EXPECT_EQ(again->GetCellStyle(GridAddress(3, 0)), shaded);
    const AttributeBossList merged = again->GetCellAttributes(GridAddress(2, 0));
    EXPECT_EQ(Show(&merged), "9,-");
    // Only the reopened document is closed here; the original stays with the fixture.
    DocumentUtils::CloseDocument(doc);
}

} // namespace

// Builds its own host and fixture, as a plain TEST with no TableAttributesTest state. The 120 rows
// of three cells hold text "cell r/c", so row 61, column 1 reads "cell 61/1".
TEST(TableUndoTest, ManyCellCommandsAndLayoutChangesUndoRedoAndRollBackToTheSameBytes)
{
    testkit::ScopedHost host;
    // The test attribute classes are registered here too, since no fixture SetUp runs.
    testkit::DefineTestValueAttrs({{kFillAttr, "kFillAttr"}, {kStrokeAttr, "kStrokeAttr"}});
    // Enough cells for many buckets of cell overrides and chunks of cell text.
    std::vector<std::vector<std::string>> grid(120, std::vector<std::string>(3));
    for (size_t r = 0; r < grid.size(); ++r)
        for (size_t c = 0; c < 3; ++c)
            grid[r][c] = "cell " + std::to_string(r) + "/" + std::to_string(c);
    auto fx = testkit::TableFixtureBuilder(grid).Build();
    IDataBase* db = fx->DataBase();
    InterfacePtr<ITableCommands> commands(static_cast<ITableCommands*>(fx->Table().Instantiate(PMIID(IID_ITABLECOMMANDS))));
    auto run = [](ICommand* raw) {
        InterfacePtr<ICommand> cmd(raw);
        return cmd ? CmdUtils::ProcessCommand(cmd) : kFailure;
    };
    auto bytes = [&] {
        // Grid IDs are handed out once: the table's next grid ID only grows.
        std::vector<uint8> out = testkit::WithoutNextGridID(PersistUtils::WriteBoss(fx->Model()));
        const std::vector<uint8> text = PersistUtils::WriteBoss(fx->Text());
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    // With the history cleared, the undo below can only take back the sequence that follows.
    CmdUtils::ClearHistory(db);
    const std::vector<uint8> before = bytes();
    std::vector<uint8> inside;
    {
        CmdUtils::SequenceContext seq;
        CmdUtils::ContainNestedSequenceFailures();
        // Runs 360 single-cell commands that set fill to r % 7, giving values 0 to 6.
        for (int32 r = 0; r < 120; ++r)
            for (int32 c = 0; c < 3; ++c)
                ASSERT_EQ(run(TableAttrCmds::ApplyCellAttrCmd(fx->Table(), GridArea(r, c, r + 1, c + 1), Attrs(r % 7))),
                          kSuccess);
        // Two rows after row 60 become rows 61 and 62, growing the table to 122 rows.
        ASSERT_EQ(commands->InsertRows(RowRange(60, 2), Tables::eAfter, 0.0), kSuccess);
        // RowRange(10, 90) gives fill 3 to rows 10 to 99.
        ASSERT_EQ(run(TableAttrCmds::ApplyRowAttrCmd(fx->Table(), RowRange(10, 90), Attrs(3))), kSuccess);
        // Rows 0 to 49, columns 0 and 1, lose fill again.
        ASSERT_EQ(run(TableAttrCmds::ClearCellOverridesCmd(fx->Table(), GridArea(0, 0, 50, 2), Attrs(0))), kSuccess);
        // Snapshot of the outer sequence's work before the nested one starts.
        inside = bytes();
        // A nested sequence that is given up takes back only its own changes.
        ICommandSequence* inner = CmdUtils::BeginCommandSequence();
        ASSERT_EQ(commands->DeleteRows(RowRange(5, 70)), kSuccess);
        ASSERT_EQ(run(TableAttrCmds::ApplyCellAttrCmd(fx->Table(), GridArea(0, 0, 10, 3), Attrs(5))), kSuccess);
        // Aborting takes back the 70-row delete and the apply, so the bytes must match the
        // snapshot exactly.
        CmdUtils::AbortCommandSequence(inner);
        ASSERT_EQ(bytes(), inside);
    }
    const std::vector<uint8> after = bytes();
    // Guards against a pass where the bytes match only because nothing changed.
    ASSERT_NE(after, before);
    // One undo takes the whole outer sequence back to the starting bytes, and redo rebuilds the
    // same bytes.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(bytes(), before);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(bytes(), after);
    // The aborted delete stays gone after redo: 122 rows, with original row 61 now at row 63,
    // below the two rows inserted after row 60.
    EXPECT_EQ(fx->Model()->GetTotalRows().count, 122);
    EXPECT_EQ(fx->CellText(63, 1), "cell 61/1");
}
