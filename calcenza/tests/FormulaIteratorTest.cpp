/*
 * Tests how the formula utilities find formula runs in table text. ApplyFormulaAttribute puts a
 * formula and a format on a text range, and FindFormulaAt, the range and area queries and
 * CellIsFormula report them back. RunAt renders a found run as an offset from the cell start, a
 * length and the formula, so expectations read per cell. Each test builds its own table fixture in
 * fFx.
 */
#include "FormulaTestSupport.h"

#include "TextUtils.h"

namespace {

/// Formula runs as the utilities' queries report them.
class FormulaRunsTest : public FormulaTest
{
protected:
    void Apply(int32 start, int32 length, const std::string& formula, const std::string& format = "F")
    {
        ASSERT_EQ(fUtils->ApplyFormulaAttribute(fFx->Table(), start, length, W(formula), W(format)), kSuccess);
    }
    /// "start+length:formula" of the run at an index relative to a cell's start, or "none".
    std::string RunAt(int32 row, int32 col, int32 offset)
    {
        // Offsets are taken from the cell's first text index, so expectations do not depend on
        // where the table sits in the story.
        const int32 cellStart = CellRange(fFx->Table(), row, col).first;
        WideString formula, format;
        int32 start = -1, length = -1;
        if (!fUtils->FindFormulaAt(fFx->Table(), cellStart + offset, formula, format, start, length))
            return "none";
        return std::to_string(start - cellStart) + "+" + std::to_string(length) + ":" + U8(formula);
    }
    int32 Start(int32 row, int32 col) { return CellRange(fFx->Table(), row, col).first; }

    std::unique_ptr<testkit::TableFixture> fFx;
};

TEST_F(FormulaRunsTest, RunsJoinEqualNeighboursAndStopAtCellsAndCarriageReturns)
{
    fFx = testkit::TableFixtureBuilder(Grid{{"abcdef", "gh"}, {"12\r34", "xy"}}).Build();
    const int32 a = Start(0, 0);
    Apply(a, 2, "=1");
    Apply(a + 2, 2, "=1", "G"); // another format: another run
    // A language splits the attribute runs under an equal formula: still one formula run.
    Apply(a + 4, 2, "=1", "G");
    ASSERT_EQ(TextUtils::SetLanguage(fFx->Text().get(), a + 4, 2, 0x0407), kSuccess);
    Apply(Start(0, 1), 2, "=1", "G"); // equal data in the next cell
    Apply(Start(1, 0), 5, "=2");      // over a carriage return

    // In cell (0,0), offsets 0 and 1 fall in the F run of length 2, and offsets 2 to 5 form one G
    // run of length 4 across the language change. Cell (0,1) keeps its own run, which does not
    // join the one before it. In 12\r34 the carriage return at offset 2 has no run and splits the
    // text into runs at 0 and 3.
    const struct {
        int32 row, col, offset;
        std::string run;
    } cases[] = {
        {0, 0, 0, "0+2:=1"}, {0, 0, 1, "0+2:=1"}, {0, 0, 2, "2+4:=1"}, {0, 0, 5, "2+4:=1"},
        {0, 1, 0, "0+2:=1"}, {0, 1, 2, "none"},   {1, 0, 0, "0+2:=2"}, {1, 0, 2, "none"},
        {1, 0, 3, "3+2:=2"}, {1, 1, 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunAt(c.row, c.col, c.offset), c.run) << c.row << "," << c.col << "+" << c.offset;

    const UIDRef t = fFx->Table();
    // RangeIsFormula needs the range to lie within one run. a+2 to a+6 does, while a to a+4 and
    // a+1 to a+3 cross the F–G boundary. A range starting on the carriage return fails.
    EXPECT_TRUE(fUtils->RangeIsFormula(t, a + 2, a + 6));
    EXPECT_FALSE(fUtils->RangeIsFormula(t, a, a + 4)) << "two runs";
    EXPECT_FALSE(fUtils->RangeIsFormula(t, a + 1, a + 3)) << "two runs";
    EXPECT_FALSE(fUtils->RangeIsFormula(t, Start(1, 0) + 2, Start(1, 0) + 5)) << "starts before the run";
    EXPECT_TRUE(fUtils->RangeIsFormula(t, a, a + 2));
    // An empty range inside a run still counts as having formulas.
    EXPECT_TRUE(fUtils->RangeHasFormulas(t, a + 5, a + 5));
    EXPECT_TRUE(fUtils->RangeHasNoFormula(t, Start(1, 1), Start(1, 1) + 2));
    EXPECT_TRUE(fUtils->AreaHasFormulas(t, GridArea(1, 0, 2, 1)));
    EXPECT_FALSE(fUtils->AreaHasFormulas(t, GridArea(1, 1, 2, 2)));
    EXPECT_TRUE(fUtils->DocumentHasFormulas(::GetUIDRef(fFx->Document())));
}

TEST_F(FormulaRunsTest, RangesThatGoOnIntoFollowingCellsReportEachCellsRuns)
{
    fFx = testkit::TableFixtureBuilder(Grid{{"ab", "cde"}}).Build();
    Apply(Start(0, 1) + 1, 2, "=7");
    const UIDRef t = fFx->Table();
    EXPECT_TRUE(fUtils->RangeHasFormulas(t, Start(0, 0), Start(0, 1) + 3));
    K2Vector<WideString> list;
    // The range runs from cell (0,0) to the end of cell (0,1)'s text. The list holds the formula
    // and then its format: two entries for the one run found.
    EXPECT_EQ(fUtils->GetFormulaList(t, Start(0, 0), Start(0, 1) + 3 - Start(0, 0), list), kSuccess);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(U8(list[0]), "=7");
    EXPECT_EQ(U8(list[1]), "F");
}

TEST_F(FormulaRunsTest, QueriesWithoutFormulas)
{
    fFx = testkit::TableFixtureBuilder(Grid{{"ab", "cd"}}).Build();
    const UIDRef t = fFx->Table();
    K2Vector<WideString> list;
    // Without formulas, GetFormulaList fails and leaves the list empty.
    EXPECT_EQ(fUtils->GetFormulaList(t, Start(0, 0), 2, list), kFailure);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(fUtils->CellIsFormula(t, GridAddress(0, 0)));
    EXPECT_TRUE(fUtils->CellCanTakeFormula(t, GridAddress(0, 0)));
    EXPECT_FALSE(fUtils->CellCanTakeFormula(t, GridAddress(5, 5))) << "no such cell";
    EXPECT_FALSE(fUtils->AreaHasFormulas(t, GridArea(0, 0, 1, 2)));
    EXPECT_FALSE(fUtils->AreaHasFormulas(UIDRef::gNull, GridArea(0, 0, 1, 2)));

    // A cell that already holds a formula can take no other, while its neighbour still can.
    Apply(Start(0, 1), 1, "=3");
    EXPECT_FALSE(fUtils->CellCanTakeFormula(t, GridAddress(0, 1)));
    EXPECT_TRUE(fUtils->CellCanTakeFormula(t, GridAddress(0, 0)));
}

TEST_F(FormulaRunsTest, AFormulaCellIsOneFormulaRunApartFromTrailingSpaces)
{
    struct Case
    {
        const char* text;
        std::vector<std::pair<int32, int32>> runs; // offset and length of each formula
        bool isFormula;
    } cases[] = {
        {"5 ", {{0, 1}}, true},
        {"5", {{0, 1}}, true},
        {"12   ", {{0, 2}}, true},
        {"5 ", {{0, 2}}, true},
        {"x5 ", {{1, 1}}, false},
        {"5 x", {{0, 1}}, false},
        {" 5", {{1, 1}}, false},
        {"56 ", {{0, 1}, {1, 1}}, false},
        {"12 ", {{0, 1}}, false},
        {"   ", {}, false},
        {"", {}, false},
    };
    // Each case builds a new fixture and numbers its runs =1, =2 and so on, so the check below can
    // tell them apart. A cell counts as a formula only when a single run starts at its first
    // character and any text after the run is spaces, which the run may or may not cover.
    for (const Case& c : cases) {
        fFx = testkit::TableFixtureBuilder(Grid{{c.text}}).Build();
        int n = 0;
        for (const auto& run : c.runs)
            Apply(Start(0, 0) + run.first, run.second, "=" + std::to_string(++n));
        EXPECT_EQ(fUtils->CellIsFormula(fFx->Table(), GridAddress(0, 0)) != 0, c.isFormula) << '"' << c.text << '"';
        // Asking changes no attribute.
        for (size_t i = 0; i < c.runs.size(); ++i)
            EXPECT_EQ(RunAt(0, 0, c.runs[i].first),
                      std::to_string(c.runs[i].first) + "+" + std::to_string(c.runs[i].second) + ":=" +
                          std::to_string(i + 1))
                << c.text;
    }
}

} // namespace
