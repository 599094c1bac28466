/*
 * Tests of the formula commands (insert, edit, update of an area or text range, update all), each
 * run on a table built from a grid of strings in which GRID[r,c] names the cell r rows and c
 * columns from the formula's own cell. A test writes formulas through the command helpers,
 * sometimes changes source cells directly with TableUtils::SetCellText, and then compares the
 * visible cell texts, the stored "formula|format" attribute at given text positions, and the undo
 * step count and name. Results are expected with one trailing space that carries no formula
 * attribute. Cycles and self references must show an error at every update while the other
 * formulas keep computing.
 */
#include "FormulaTestSupport.h"

#include "DocumentUtils.h"
#include "IItemLockData.h"
#include "TextUtils.h"

namespace {

// The attribute listing repeats the formula once per character of "3.5" and stops there, so the
// trailing space lies outside the formula run; undo must remove both the text and the run.
TEST_F(FormulaTest, InsertWritesResultSpaceAndAttributeAndUndoRestores)
{
    // The formula cell is row 3, column 1: GRID[-3,-1] reads row 0, column 0 (1.5) and GRID[-3,0]
    // reads row 0, column 1 (2), so the sum is 3.5.
    auto fx = testkit::TableFixtureBuilder(Grid{{"1.5", "2"}, {"", ""}, {"", ""}, {"", ""}}).Build();
    IDataBase* db = fx->DataBase();
    // The baseline count lets the test prove that the insert adds exactly one undo step.
    const int32 steps = CmdUtils::CountUndoSteps(db);

    ASSERT_EQ(InsertFormula(*fx, 3, 1, "=GRID[-3,-1]+GRID[-3,0]"), kSuccess);
    EXPECT_EQ(fx->CellText(3, 1), "3.5 ");
    const std::string f = "=GRID[-3,-1]+GRID[-3,0]|FormatNone";
    EXPECT_EQ(CellAttributes(*fx, 3, 1), f + ";" + f + ";" + f + ";");
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    EXPECT_EQ(U8(CmdUtils::GetUndoName(db)), "InsertFormulaCmd");

    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(fx->CellText(3, 1), "");
    EXPECT_EQ(CellAttributes(*fx, 3, 1), "");
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(fx->CellText(3, 1), "3.5 ");
}

// AddTranslation makes the error text appear translated, so the checks also prove that the error
// string goes through translation.
TEST_F(FormulaTest, FormulasThatCannotBeEvaluatedKeepTheirAttributeOverError)
{
    AddTranslation("#error", "#Fehler");
    // With one header row, GRID[-1,-1] from row 1, column 1 lands on "Head" in the header; from
    // row 2, GRID[0,-1] reads the "2" beside it, which is then divided by zero.
    auto fx = testkit::TableFixtureBuilder(Grid{{"Head", "x"}, {"1", ""}, {"2", ""}}).HeaderRows(1).Build();
    const struct {
        int32 row;
        std::string formula;
    } cases[] = {
        {1, "=GRID[-1,-1]"},  // a header cell
        {2, "=GRID[-1,-1]*/2"}, // no syntax
        {2, "=GRID[0,-1]/0"}, // division by zero
    };
    // The cases share one fixture and the last two write to the same cell, so each expectation
    // requires that cell to hold a single error text and not one error per insert.
    for (const auto& c : cases) {
        ASSERT_EQ(InsertFormula(*fx, c.row, 1, c.formula), kSuccess) << c.formula;
        EXPECT_EQ(fx->CellText(c.row, 1), "#Fehler ") << c.formula;
        // Even when only an error is shown, the stored formula stays on the result's first
        // character so that it can be edited later.
        EXPECT_EQ(AttributeAt(*fx, CellRange(fx->Table(), c.row, 1).first), c.formula + "|FormatNone");
    }
}

TEST_F(FormulaTest, EditReplacesTheWholeOldResultAndAddsNoSpace)
{
    // Row 1, column 0 reads 12.5 and 2 above it, giving 14.5 before the edit.
    auto fx = testkit::TableFixtureBuilder(Grid{{"12.5", "2"}, {"", ""}}).Build();
    IDataBase* db = fx->DataBase();
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=GRID[-1,0]+GRID[-1,1]"), kSuccess);
    ASSERT_EQ(fx->CellText(1, 0), "14.5 ");

    // The edit names only the start of the old result: the command finds the whole run.
    const int32 start = CellRange(fx->Table(), 1, 0).first;
    // Start equals end at the old result's first character and kFalse selects an edit, which the
    // undo name confirms; the command widens this to the whole "14.5" run and keeps the old
    // trailing space instead of adding a new one.
    ASSERT_EQ(InsertFormulaAt(*fx, start, start, "=GRID[-1,1]", "FormatNone", kFalse), kSuccess);
    EXPECT_EQ(fx->CellText(1, 0), "2 ");
    EXPECT_EQ(CellAttributes(*fx, 1, 0), "=GRID[-1,1]|FormatNone;");
    EXPECT_EQ(U8(CmdUtils::GetUndoName(db)), "EditFormulaCmd");
}

// New results are longer ("2" to "246") or shorter ("10" to "2", "18" to "1") than the old ones,
// so the run has to be resized in place.
TEST_F(FormulaTest, UpdateRecomputesEveryRunOfAnAreaAsResultsGrowAndShrink)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1", "5", "9"}, {"", "", ""}}).Build();
    const UIDRef t = fx->Table();
    IDataBase* db = fx->DataBase();
    for (int32 col = 0; col < 3; ++col)
        ASSERT_EQ(InsertFormula(*fx, 1, col, "=GRID[-1,0]*2"), kSuccess);
    ASSERT_EQ(fx->Grid()[1], (std::vector<std::string>{"2 ", "10 ", "18 "}));

    // SetCellText changes the sources without recomputing anything; the formulas still show 2, 10
    // and 18 until the update runs.
    ASSERT_EQ(TableUtils::SetCellText(t, GridAddress(0, 0), W("123")), kSuccess);
    ASSERT_EQ(TableUtils::SetCellText(t, GridAddress(0, 1), W("1")), kSuccess);
    ASSERT_EQ(TableUtils::SetCellText(t, GridAddress(0, 2), W("0.5")), kSuccess);
    const int32 steps = CmdUtils::CountUndoSteps(db);
    // The area covers row 1, columns 0 to 2; passing -1 for both text positions means no text
    // range is given. Doubling gives 123*2=246, 1*2=2 and 0.5*2=1.
    ASSERT_EQ(fUtils->ProcessUpdateFormulaCmd(t, GridArea(1, 0, 2, 3), -1, -1), kSuccess);
    EXPECT_EQ(fx->Grid()[1], (std::vector<std::string>{"246 ", "2 ", "1 "}));
    // An empty entry between two semicolons would mean a character inside a result that lacks the
    // attribute, that is, a hole in the resized run.
    for (int32 col = 0; col < 3; ++col)
        EXPECT_EQ(CellAttributes(*fx, 1, col).find(";;"), std::string::npos) << col;
    // For "246 ", offset 2 is the "6" and still carries the formula; offset 3 is the space and
    // carries nothing.
    EXPECT_EQ(AttributeAt(*fx, CellRange(t, 1, 0).first + 2), "=GRID[-1,0]*2|FormatNone");
    EXPECT_EQ(AttributeAt(*fx, CellRange(t, 1, 0).first + 3), "");
    // All three recomputed cells together make a single undo step.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    EXPECT_EQ(U8(CmdUtils::GetUndoName(db)), "UpdateFormulaCmd");

    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(fx->Grid()[1], (std::vector<std::string>{"2 ", "10 ", "18 "}));
}

TEST_F(FormulaTest, AFormulaOverItsOwnCellShowsErrorAtEveryUpdateAndNeverDrifts)
{
    // In the letter names the tests use, A4 (row 3, column 0) sums A1:A4 and so includes itself,
    // and B3 names itself through GRID[0,0]. Both must show an error, while B4 sums A1:A3 = 1+2+3
    // = 6.
    auto fx = testkit::TableFixtureBuilder(Grid{{"1", "1"}, {"2", "x"}, {"3", ""}, {"", ""}}).Build();
    const UIDRef t = fx->Table();
    ASSERT_EQ(InsertFormula(*fx, 3, 0, "=SUM(GRID[-3,0]:GRID[0,0])"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 2, 1, "=GRID[0,0]+GRID[-2,0]"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 3, 1, "=SUM(GRID[-3,-1]:GRID[-1,-1])"), kSuccess);
    const std::vector<std::string> shown = {"#error ", "6 "}; // B4 sums column A's first three rows
    EXPECT_EQ(fx->Grid()[3], shown);
    EXPECT_EQ(fx->CellText(2, 1), "#error ");
    // Three rounds check that an error cell never feeds a changing value back into the others, so
    // the shown texts stay the same at every update.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document())), kSuccess);
        EXPECT_EQ(fx->CellText(3, 0), "#error ") << round;
        EXPECT_EQ(fx->CellText(2, 1), "#error ") << round;
        EXPECT_EQ(fx->CellText(3, 1), "6 ") << round;
    }
    // The formulas stay, to be edited.
    EXPECT_EQ(AttributeAt(*fx, CellRange(t, 3, 0).first), "=SUM(GRID[-3,0]:GRID[0,0])|FormatNone");
}

TEST_F(FormulaTest, EveryCellOfACycleOfFormulasShowsErrorAtEveryUpdateAndNeverDrifts)
{
    // Each case has a chain of formulas without a cycle in its last row, which reads on as ever:
    // A3 = B3 + 1, C3 = A3 * 2.
    struct Formula
    {
        int32 row, col;
        const char* stored;
    };
    struct Case
    {
        const char* what;
        Grid start;
        std::vector<Formula> formulas;
        Grid shown;
        // The default empty area means no merge; the loop merges only when the area is non-empty.
        GridArea merged = GridArea();
        /// A1 gives a result once the cycle is broken.
        bool firstRecovers = true;
    };
    // The chain in row 2 is expected to give A3 = 4+1 = 5 and C3 = 5*2 = 10 in every case, which
    // shows that a cycle elsewhere does not stop formulas off the cycle from computing.
    const std::vector<std::string> chainStart = {"", "4", ""}, chainShown = {"5 ", "4", "10 "};
    const Case cases[] = {
        {"A1 = B1 + 1, B1 = A1 + 1",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=GRID[0,1]+1"}, {0, 1, "=GRID[0,-1]+1"}},
         {{"#error ", "#error ", ""}, {"", "", ""}, chainShown}},
        {"A1 = A2 * 2, A2 = SUM(A1:B1)",
         {{"", "2", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=GRID[1,0]*2"}, {1, 0, "=SUM(GRID[-1,0]:GRID[-1,1])"}},
         {{"#error ", "2", ""}, {"#error ", "", ""}, chainShown}},
        {"A1 = C1, B1 = A1, C1 = SUM(LEFT) + 1",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=GRID[0,2]"}, {0, 1, "=GRID[0,-1]"}, {0, 2, "=SUM(LEFT)+1"}},
         {{"#error ", "#error ", "#error "}, {"", "", ""}, chainShown}},
        {"A1 = B1, B1 = A2 of the merged A1:A2",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=GRID[0,1]"}, {0, 1, "=GRID[1,-1]"}},
         {{"#error ", "#error ", ""}, {"", "", ""}, chainShown},
         GridArea(0, 0, 2, 1)},
        // The cycles below are closed by an insert into a cell that an earlier formula's range or keyword
        // covers while it is still empty.
        {"A1 = SUM(B1:C1), B1 = A1 + 1",
         {{"", "", "5"}, {"", "", ""}, chainStart},
         {{0, 0, "=SUM(GRID[0,1]:GRID[0,2])"}, {0, 1, "=GRID[0,-1]+1"}},
         {{"#error ", "#error ", "5"}, {"", "", ""}, chainShown}},
        {"A2 = SUM(C1:A1), C1 = A2 + 1",
         {{"", "3", ""}, {"", "", ""}, chainStart},
         {{1, 0, "=SUM(GRID[-1,2]:GRID[-1,0])"}, {0, 2, "=GRID[1,-2]+1"}},
         {{"", "3", "#error "}, {"#error ", "", ""}, chainShown}},
        {"A1 = SUM(RIGHT), C1 = A1 * 2",
         {{"", "7", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=SUM(RIGHT)"}, {0, 2, "=GRID[0,-2]*2"}},
         {{"#error ", "7", "#error "}, {"", "", ""}, chainShown}},
        {"B2 = SUM(ABOVE), B1 = B2 * 2",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{1, 1, "=SUM(ABOVE)"}, {0, 1, "=GRID[1,0]*2"}},
         {{"", "#error ", ""}, {"", "#error ", ""}, chainShown}},
        {"A1 = SUM(B1:B2) over the merged B1:B2, B1 = A1 + 1",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=SUM(GRID[0,1]:GRID[1,1])"}, {0, 1, "=GRID[0,-1]+1"}},
         {{"#error ", "#error ", ""}, {"", "", ""}, chainShown},
         GridArea(0, 1, 2, 2)},
        // A cycle is a matter of which cells the formulas name, whatever the cells hold.
        {"A1 = SUM(B1:C1) over a date in B1, B1 = A1 + 1",
         {{"", "2026-12-13", "5"}, {"", "", ""}, chainStart},
         {{0, 0, "=SUM(GRID[0,1]:GRID[0,2])"}, {0, 1, "=GRID[0,-1]+1"}},
         {{"#error ", "#error ", "5"}, {"", "", ""}, chainShown}},
        {"C2 = SUM(LEFT) over 1.2.3 in B2, B2 = C2 * 2",
         {{"", "", ""}, {"7", "1.2.3", ""}, chainStart},
         {{1, 2, "=SUM(LEFT)"}, {1, 1, "=GRID[0,1]*2"}},
         {{"", "", ""}, {"7", "#error ", "#error "}, chainShown}},
        {"A1 = SUM(C1:C2,B1:B2), which C1:C2 empty leaves without a value, B2 = A1",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=SUM(GRID[0,2]:GRID[1,2],GRID[0,1]:GRID[1,1])"}, {1, 1, "=GRID[-1,-1]"}},
         {{"#error ", "", ""}, {"", "#error ", ""}, chainShown},
         GridArea(),
         false},
        // The search starts where the insert closes the cycle (C1) and, at an update, at A1: either way the
        // cell it meets second learns that the cycle comes back to the first only through the cell it meets last.
        {"A1 = B1, B1 = C1, C1 = A1",
         {{"", "", ""}, {"", "", ""}, chainStart},
         {{0, 0, "=GRID[0,1]"}, {0, 1, "=GRID[0,1]"}, {0, 2, "=GRID[0,-2]"}},
         {{"#error ", "#error ", "#error "}, {"", "", ""}, chainShown}},
    };
    // Each case builds a fresh fixture, so no formula or error from one case can carry over into
    // the next.
    for (const Case& c : cases) {
        testkit::TableFixtureBuilder builder(c.start);
        if (!c.merged.IsEmpty())
            builder.Merge(c.merged);
        auto fx = builder.Build();
        // The chain goes in before the cycle formulas, so its results already stand when the cycle
        // is closed.
        ASSERT_EQ(InsertFormula(*fx, 2, 0, "=GRID[0,1]+1"), kSuccess);
        ASSERT_EQ(InsertFormula(*fx, 2, 2, "=GRID[0,-2]*2"), kSuccess);
        for (const Formula& f : c.formulas)
            ASSERT_EQ(InsertFormula(*fx, f.row, f.col, f.stored), kSuccess) << c.what;
        // The last formula listed is the one whose insert completes the cycle; it must show the
        // error at once, before any update.
        const Formula& closing = c.formulas.back();
        EXPECT_EQ(fx->CellText(closing.row, closing.col), "#error ") << c.what << ": the formula that closes it";
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document())), kSuccess);
            EXPECT_EQ(fx->Grid(), c.shown) << c.what << ", update " << round;
        }
        // The formulas stay, to be edited; an edit that breaks the cycle gives results again.
        EXPECT_EQ(AttributeAt(*fx, CellRange(fx->Table(), closing.row, closing.col).first),
                  std::string(closing.stored) + "|FormatNone")
            << c.what;
        // An edit (kFalse) replaces the closing formula with a constant, which removes that cell's
        // references and breaks the cycle.
        ASSERT_EQ(InsertFormula(*fx, closing.row, closing.col, "=7", "FormatNone", kFalse), kSuccess);
        EXPECT_EQ(fx->CellText(closing.row, closing.col), "7 ") << c.what;
        ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document())), kSuccess);
        // In most cases A1 shows a number again after the next update; the case with firstRecovers
        // false expects A1 to keep its error.
        EXPECT_EQ(fx->CellText(0, 0).find("#error") == std::string::npos, c.firstRecovers)
            << c.what << ": " << fx->CellText(0, 0);
    }
}

TEST_F(FormulaTest, AFormulaAddedToACellOnACycleShowsErrorAtOnceAsTheCellsOtherFormulasDo)
{
    // A1 = B1+1 and B1 = A1+1 form a cycle, while C1 holds plain text off the cycle.
    auto fx = testkit::TableFixtureBuilder(Grid{{"", "", "x"}}).Build();
    const UIDRef t = fx->Table();
    const UIDRef document = ::GetUIDRef(fx->Document());
    ASSERT_EQ(InsertFormula(*fx, 0, 0, "=GRID[0,1]+1"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 0, 1, "=GRID[0,-1]+1"), kSuccess);
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(document), kSuccess);
    ASSERT_EQ(fx->Grid()[0], (std::vector<std::string>{"#error ", "#error ", "x"}));
    const int32 a1 = CellRange(t, 0, 0).first;
    // One before the end of the cell's range is where the following inserts append to the cell's
    // text, as the "x" to "x5 " result shows.
    auto textEnd = [&](int32 col) { return CellRange(t, 0, col).second - 1; };

    // A1's first formula still reads B1, which reads A1.
    ASSERT_EQ(InsertFormulaAt(*fx, textEnd(0), textEnd(0), "=5"), kSuccess);
    // A second formula in A1 still shows an error, because the cell's first formula keeps A1 on
    // the cycle.
    EXPECT_EQ(fx->CellText(0, 0), "#error #error ");
    ASSERT_EQ(InsertFormulaAt(*fx, textEnd(2), textEnd(2), "=5"), kSuccess);
    EXPECT_EQ(fx->CellText(0, 2), "x5 ") << "a cell off the cycle";
    // An edit of the second formula leaves the first one in the cell.
    ASSERT_EQ(InsertFormulaAt(*fx, a1 + 7, a1 + 7, "=6", "FormatNone", kFalse), kSuccess);
    EXPECT_EQ(fx->CellText(0, 0), "#error #error ");
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(document), kSuccess);
    EXPECT_EQ(fx->Grid()[0], (std::vector<std::string>{"#error #error ", "#error ", "x5 "}));

    // An edit of the first one that reads B1 no more breaks the cycle.
    ASSERT_EQ(InsertFormulaAt(*fx, a1, a1, "=7", "FormatNone", kFalse), kSuccess);
    EXPECT_EQ(fx->CellText(0, 0), "7 #error ");
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(document), kSuccess);
    EXPECT_EQ(fx->Grid()[0], (std::vector<std::string>{"7 6 ", "77 ", "x5 "})); // B1 reads "7 6" as 76
}

TEST_F(FormulaTest, UpdateAllTakesInTheCellsOfARangeThatCountWhenItsFormulaIsComputed)
{
    // B1 holds "-" and a formula after it: "-#error" is not a number, "-0.5" is one.
    auto fx = testkit::TableFixtureBuilder(Grid{{"", "-", ""}, {"", "", ""}}).Build();
    const UIDRef t = fx->Table();
    const UIDRef document = ::GetUIDRef(fx->Document());
    // One past B1's start is just after the "-", so B1's formula result follows the dash in the
    // same cell.
    const int32 afterDash = CellRange(t, 0, 1).first + 1;
    // B1's formula divides 1 by the empty C1, so B1 first shows "-#error ", which is not a number;
    // A2 = SUM(B1:C1) is then 0, and A1 = A2 is 0.
    ASSERT_EQ(InsertFormulaAt(*fx, afterDash, afterDash, "=1/GRID[0,1]"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=SUM(GRID[-1,1]:GRID[-1,2])"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 0, 0, "=GRID[1,0]"), kSuccess);
    ASSERT_EQ(fx->Grid(), (Grid{{"0 ", "-#error ", ""}, {"0 ", "", ""}}));

    // A1 comes first and reads A2: the update meets A2's range before B1 is computed, and computes A2 after.
    ASSERT_EQ(TableUtils::SetCellText(t, GridAddress(0, 2), W("2")), kSuccess);
    // With C1 = 2, the update computes A1 first, while A2 still holds 0, so A1 stays 0. B1 then
    // becomes 1/2, shown as "-0.5", and A2 becomes -0.5+2 = 1.5.
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(document), kSuccess);
    EXPECT_EQ(fx->Grid(), (Grid{{"0 ", "-0.5 ", "2"}, {"1.5 ", "", ""}}));
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(document), kSuccess);
    EXPECT_EQ(fx->CellText(0, 0), "1.5 ") << "A2's new value, from the next update on";
}

TEST_F(FormulaTest, NegativeAmountsInParenthesesReadBackAsNegative)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"2", "7"}, {"", ""}, {"", ""}}).Build();
    // 2-7 = -5 takes the negative half of the format and is shown in parentheses; the format's
    // space comes out as the escaped byte pair in the expected text.
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=GRID[-1,0]-GRID[-1,1]", "$ 1,234.10;($ 1,234.10)"), kSuccess);
    ASSERT_EQ(fx->CellText(1, 0), "($\xC2\xA0" "5.00) ");
    ASSERT_EQ(InsertFormula(*fx, 1, 1, "=GRID[-1,0]", "$ 1234;($ 1234)"), kSuccess);
    ASSERT_EQ(fx->CellText(1, 1), "$\xC2\xA0" "7 ");
    // A3 sums "(5.00)" as -5 and "7" as 7, giving 2; B3 then reads the same cell times 3 as -15.
    ASSERT_EQ(InsertFormula(*fx, 2, 0, "=SUM(GRID[-1,0]:GRID[-1,1])"), kSuccess);
    EXPECT_EQ(fx->CellText(2, 0), "2 ");
    ASSERT_EQ(InsertFormula(*fx, 2, 1, "=GRID[-1,-1]*3"), kSuccess);
    EXPECT_EQ(fx->CellText(2, 1), "-15 ");
}

TEST_F(FormulaTest, UpdateOfATextRangeRecomputesOnlyItsRuns)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1", "5"}, {"", ""}}).Build();
    const UIDRef t = fx->Table();
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=GRID[-1,0]+1"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 1, 1, "=GRID[-1,0]+1"), kSuccess);
    ASSERT_EQ(TableUtils::SetCellText(t, GridAddress(0, 0), W("41")), kSuccess);
    ASSERT_EQ(TableUtils::SetCellText(t, GridAddress(0, 1), W("99")), kSuccess);

    const auto range = CellRange(t, 1, 0);
    // An empty area together with a text range at A2's start limits the update to A2's run: A2
    // becomes 41+1 = 42, while B2 keeps 6 although B1 now holds 99.
    ASSERT_EQ(fUtils->ProcessUpdateFormulaCmd(t, GridArea(), range.first, range.first), kSuccess);
    EXPECT_EQ(fx->Grid()[1], (std::vector<std::string>{"42 ", "6 "}));
}

TEST_F(FormulaTest, UpdateOfNothingAndUpdateAllWithoutFormulasChangeNothing)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1", "2"}, {"3", "4"}}).Build();
    IDataBase* db = fx->DataBase();
    const int32 steps = CmdUtils::CountUndoSteps(db);
    // With no formula anywhere, neither command may add an undo step or change a cell.
    EXPECT_EQ(fUtils->ProcessUpdateFormulaCmd(fx->Table(), GridArea(), -1, -1), kSuccess);
    EXPECT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document())), kSuccess);
    EXPECT_FALSE(fUtils->DocumentHasFormulas(::GetUIDRef(fx->Document())));
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps);
    EXPECT_EQ(fx->Grid(), (Grid{{"1", "2"}, {"3", "4"}}));

    // A new document has no tables at all; update all must still succeed and leave its history
    // empty.
    InterfacePtr<IDocument> empty(DocumentUtils::NewDocument());
    EXPECT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(empty.get())), kSuccess);
    EXPECT_EQ(CmdUtils::CountUndoSteps(::GetDataBase(empty.get())), 0);
    // The extra document is closed here because the fixture does not own it.
    DocumentUtils::CloseDocument(empty.get());
}

TEST_F(FormulaTest, UpdateAllStopsAtAFailingTableAndKeepsTheTablesBeforeIt)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1"}, {""}}).StoryText("first").Build();
    const UIDRef otherStory = TextUtils::CreateStory(fx->DataBase(), W("second"));
    // The second table is built in a separate story so that locking that story affects only this
    // table.
    const UIDRef second = testkit::TableFixtureBuilder(Grid{{"7", ""}}).BuildIn(otherStory);
    ASSERT_NE(second, UIDRef::gNull);
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=GRID[-1,0]*3"), kSuccess);
    {
        // The insert data is filled in by hand because the second table is not the fixture's own
        // table; the text end is one before the range's end.
        InterfacePtr<ICalcenzaFormulaUIData> data(static_cast<ICalcenzaFormulaUIData*>(
            CreateObject(ClassID(kCalcenzaInsertFormulaCmdBoss), PMIID(IID_ICALCENZAFORMULAUIDATA))));
        const auto range = CellRange(second, 0, 1);
        data->SetTable(second);
        data->SetTextStart(range.first);
        data->SetTextEnd(range.second - 1);
        data->SetStoredFormula(W("=GRID[0,-1]+1"));
        ASSERT_EQ(fUtils->ProcessInsertFormulaCmd(data.get()), kSuccess);
    }
    ASSERT_EQ(TableUtils::SetCellText(fx->Table(), GridAddress(0, 0), W("5")), kSuccess);
    ASSERT_EQ(TableUtils::SetCellText(second, GridAddress(0, 0), W("70")), kSuccess);
    // Insert and attribute locks on the second story make writing its results fail during the
    // update below.
    InterfacePtr<IItemLockData> lock(otherStory, PMIID(IID_IITEMLOCKDATA));
    ASSERT_TRUE(lock);
    lock->SetInsertLock(kTrue);
    lock->SetAttributeLock(kTrue);

    // The return value is not checked; the test only proves that the first table's result (5*3 =
    // 15) is kept and that the locked table still shows 7+1 = 8.
    fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document()));
    EXPECT_EQ(fx->CellText(1, 0), "15 "); // updated before the failure: kept
    WideString text;
    ASSERT_TRUE(TableUtils::GetCellText(second, GridAddress(0, 1), text));
    EXPECT_EQ(U8(text), "8 "); // its story is locked: unchanged
}

TEST_F(FormulaTest, UpdateAllRecomputesEveryTableOfTheDocumentInOneStep)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1"}, {""}}).StoryText("story").Build();
    const UIDRef second = testkit::TableFixtureBuilder(Grid{{"7", ""}}).BuildIn(fx->Story());
    // A table with no formula sits in the same story to show that update all passes over it.
    const UIDRef plain = testkit::TableFixtureBuilder(Grid{{"x"}}).BuildIn(fx->Story());
    ASSERT_NE(second, UIDRef::gNull);
    ASSERT_NE(plain, UIDRef::gNull);
    IDataBase* db = fx->DataBase();
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=GRID[-1,0]*3"), kSuccess);
    {
        InterfacePtr<ICalcenzaFormulaUIData> data(static_cast<ICalcenzaFormulaUIData*>(
            CreateObject(ClassID(kCalcenzaInsertFormulaCmdBoss), PMIID(IID_ICALCENZAFORMULAUIDATA))));
        const auto range = CellRange(second, 0, 1);
        data->SetTable(second);
        data->SetTextStart(range.first);
        data->SetTextEnd(range.second - 1);
        data->SetStoredFormula(W("=GRID[0,-1]+1"));
        ASSERT_EQ(fUtils->ProcessInsertFormulaCmd(data.get()), kSuccess);
    }
    EXPECT_TRUE(fUtils->DocumentHasFormulas(::GetUIDRef(fx->Document())));
    ASSERT_EQ(TableUtils::SetCellText(fx->Table(), GridAddress(0, 0), W("5")), kSuccess);
    ASSERT_EQ(TableUtils::SetCellText(second, GridAddress(0, 0), W("70")), kSuccess);

    const int32 steps = CmdUtils::CountUndoSteps(db);
    // Both tables are recomputed in a single step: 5*3 = 15 and 70+1 = 71.
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document())), kSuccess);
    EXPECT_EQ(fx->CellText(1, 0), "15 ");
    WideString text;
    ASSERT_TRUE(TableUtils::GetCellText(second, GridAddress(0, 1), text));
    EXPECT_EQ(U8(text), "71 ");
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    EXPECT_EQ(U8(CmdUtils::GetUndoName(db)), "UpdateAllFormulaCmd");

    // One undo restores both tables at once: 1*3 = 3 and 7+1 = 8.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(fx->CellText(1, 0), "3 ");
    ASSERT_TRUE(TableUtils::GetCellText(second, GridAddress(0, 1), text));
    EXPECT_EQ(U8(text), "8 ");
}

TEST_F(FormulaTest, RoundKeepsItsStoredFormulaAndRoundsNegativeHalvesAway)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"-3.333", "-2.5"}, {"", ""}}).Build();
    // -3.333 rounded to one place gives -3.3; -2.5 rounded to no places gives -3, away from zero.
    ASSERT_EQ(InsertFormula(*fx, 1, 0, "=ROUND(GRID[-1,0],1)"), kSuccess);
    ASSERT_EQ(InsertFormula(*fx, 1, 1, "=ROUND(GRID[-1,0],0)"), kSuccess);
    EXPECT_EQ(fx->Grid()[1], (std::vector<std::string>{"-3.3 ", "-3 "}));

    // The attribute keeps the formula as written, not its rewritten arguments; an update recomputes.
    ASSERT_EQ(TableUtils::SetCellText(fx->Table(), GridAddress(0, 0), W("-4.761")), kSuccess);
    // -4.761 rounds to -4.8; the attribute listing has one entry for each of its four characters,
    // each holding the formula exactly as it was written.
    ASSERT_EQ(fUtils->ProcessUpdateAllFormulasCmd(::GetUIDRef(fx->Document())), kSuccess);
    EXPECT_EQ(fx->Grid()[1], (std::vector<std::string>{"-4.8 ", "-3 "}));
    EXPECT_EQ(CellAttributes(*fx, 1, 0), "=ROUND(GRID[-1,0],1)|FormatNone;=ROUND(GRID[-1,0],1)|FormatNone;"
                                         "=ROUND(GRID[-1,0],1)|FormatNone;=ROUND(GRID[-1,0],1)|FormatNone;");
}

TEST_F(FormulaTest, WriteResultTextRules)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"abc"}}).Build();
    const UIDRef t = fx->Table();
    const auto range = CellRange(t, 0, 0);
    int32 start = range.first;
    // Writing an empty result as an insert (kTrue) fails and leaves "abc" untouched.
    EXPECT_EQ(fUtils->WriteResultText(t, start, range.first + 3, kTrue, WideString()), kFailure);
    EXPECT_EQ(fx->CellText(0, 0), "abc");

    // Editing without a formula run replaces exactly the given range.
    EXPECT_EQ(fUtils->WriteResultText(t, start, range.first + 1, kFalse, W("XY")), kSuccess);
    EXPECT_EQ(fx->CellText(0, 0), "XYbc");
    EXPECT_EQ(start, range.first);

    // Editing inside a run moves the start back to the run's start and replaces all of it.
    ASSERT_EQ(fUtils->ApplyFormulaAttribute(t, range.first + 1, 2, W("=1"), W("FormatNone")), kSuccess);
    start = range.first + 2;
    // Starting inside the run, the write moves start back to the run's first character and
    // replaces the whole "Yb" with "Q".
    EXPECT_EQ(fUtils->WriteResultText(t, start, range.first + 2, kFalse, W("Q")), kSuccess);
    EXPECT_EQ(start, range.first + 1);
    EXPECT_EQ(fx->CellText(0, 0), "XQc");
}

} // namespace

namespace {

TEST_F(FormulaTest, RegistersTheFormulaImplementationsBossesAndServices)
{
    // Each listed implementation must be registered by the plugin; the two data implementations
    // must also have a read/write factory, which makes them persistent.
    const auto impls = ObjectModel::Instance().RegisteredBy(PluginID(kCalcenzaPluginID));
    for (uint32 id : {kCalcenzaInsertFormulaCmdImpl, kCalcenzaFormulaUIDataImpl, kCalcenzaFormulaScriptProviderImpl,
                      kCalcenzaDocObserverImpl, kCalcenzaFormulaDataImpl, kCalcenzaFormulaTextAttrReportImpl,
                      kCalcenzaFormulaTextAttrImportExportImpl, kCalcenzaFormulaTextAdornmentImpl,
                      kCalcenzaUpdateFormulaCmdDataImpl, kCalcenzaUpdateFormulaCmdImpl,
                      kCalcenzaUpdateAllFormulasCmdImpl, kCalcenzaSetFormulaSettingsCmdImpl,
                      kCalcenzaSetFormulaSettingsCmdDataImpl, kCalcenzaFormulaSettingsImpl, kCalcenzaDocResponderImpl})
        EXPECT_NE(std::find(impls.begin(), impls.end(), ImplementationID(id)), impls.end()) << std::hex << id;
    for (uint32 id : {kCalcenzaFormulaDataImpl, kCalcenzaFormulaSettingsImpl}) {
        FactoryInfo info;
        ASSERT_TRUE(ObjectModel::Instance().FindFactory(ImplementationID(id), info));
        EXPECT_NE(info.readWrite, nullptr) << std::hex << id << " is persistent";
    }
    // Each command boss must be creatable through CmdUtils.
    for (uint32 cls : {kCalcenzaInsertFormulaCmdBoss, kCalcenzaUpdateFormulaCmdBoss, kCalcenzaUpdateAllFormulasCmdBoss,
                       kCalcenzaSetFormulaSettingsCmdBoss}) {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
        EXPECT_TRUE(cmd) << std::hex << cls;
    }
    // Each of these three service IDs must have exactly one provider.
    for (uint32 signal : {0xE0Bu, 0xE0Eu, 0xE19u})
        EXPECT_EQ(ObjectModel::Instance().ServiceProviders(ServiceID(signal)).size(), 1u) << std::hex << signal;
}

} // namespace
