/*
 * Tests the formula plug-in end to end on tables built by a fixture. Typed A1-style formulas are
 * converted to a stored form of relative GRID[row,col] offsets and back. The stored form is then
 * parsed into a postfix list and evaluated against the table's cells. The FormulaTest helpers
 * return either the result text or "error 0x..." with the code that stopped conversion or parsing,
 * so each case compares a single string. Cases cover conversion, translated names, header and
 * footer rows, arithmetic and functions, rounding at every magnitude, self-reference, overflow,
 * formats, range expansion, locale separators, proposals, nesting depth and the largest
 * coordinates.
 */
#include "CalcenzaTestSupport.h"

#include "CalcenzaFormulaParser.h"
#include "FormulaLanguage.h"
#include "TableFixture.h"
#include "TableFormulaCells.h"

#include <limits>

namespace {

/// A formula test on a real table: typed formulas are converted by the plug-in, then parsed and evaluated.
class FormulaTest : public CalcenzaTest
{
protected:
    /// The stored form, or "error 0x..." with the code.
    std::string Stored(const UIDRef& table, const GridAddress& cell, const std::string& typed)
    {
        WideString stored;
        // Conversion is relative to cell, so the same typed reference gives different offsets from
        // different cells.
        const ErrorCode error = fUtils->ToStoredForm(table, cell, W(typed), stored);
        return error == kSuccess ? U8(stored) : Code(error);
    }
    std::string Typed(const UIDRef& table, const GridAddress& cell, const std::string& stored)
    {
        WideString typed;
        // Errors use the same "error 0x..." text as Stored, so a failed round trip shows its code.
        const ErrorCode error = fUtils->ToDisplayForm(table, cell, W(stored), typed);
        return error == kSuccess ? U8(typed) : Code(error);
    }
    /// The result text of a typed formula, or the code that stopped it before evaluation.
    std::string Result(const UIDRef& table, const GridAddress& cell, const std::string& typed,
                       const std::string& format = "")
    {
        WideString stored;
        // A conversion error returns before any evaluation. This keeps a header or syntax error
        // apart from "#error", which only evaluation produces.
        ErrorCode error = fUtils->ToStoredForm(table, cell, W(typed), stored);
        if (error != kSuccess)
            return Code(error);
        return EvaluateStored(table, cell, stored, format);
    }
    std::string EvaluateStored(const UIDRef& table, const GridAddress& cell, const WideString& stored,
                               const std::string& format = "")
    {
        // A fresh cell view and parser are built on each call, both bound to the formula's own
        // cell, against which relative offsets are resolved.
        const TableFormulaCells cells(table);
        CalcenzaFormulaParser parser(fCatalogue, cells, cell);
        FormulaPostfixList postfix;
        // Parse failures such as bad syntax or too deep nesting come back here as a code; only a
        // clean postfix list reaches evaluation.
        const ErrorCode error = parser.Parse(stored, postfix);
        if (error != kSuccess)
            return Code(error);
        WideString result;
        const int32 failed = EvaluateFormula(parser, postfix, W(format), result);
        // A failed evaluation must also leave "#error" as its text. Every case that expects
        // "#error" therefore checks the failure flag and the text together.
        if (failed) {
            EXPECT_EQ(U8(result), "#error");
        }
        return U8(result);
    }
    static std::string Code(ErrorCode error)
    {
        char text[32];
        // %X prints upper-case hex without leading zeros, which is the form the constants below
        // are written in.
        std::snprintf(text, sizeof text, "error 0x%X", static_cast<unsigned>(error));
        return text;
    }

    // Function catalogue handed to every parser that EvaluateStored builds.
    FormulaCatalogue fCatalogue;
};

// Expected texts for the codes, in the form Code produces. kHeader is also given for references
// past the table's edge, not only for those into header rows.
const std::string kSyntax = "error 0xE7102";
const std::string kHeader = "error 0xE7104";
const std::string kNoTokens = "error 0xE7101";

TEST_F(FormulaTest, TypedFormulasConvertToStoredFormAndBack)
{
    // Six rows of three cells, so A1 to C6 are valid; A0, D1 and A7 are outside.
    auto fx = testkit::TableFixtureBuilder(std::vector<std::vector<std::string>>(6, {"1", "2", "3"})).Build();
    const UIDRef t = fx->Table();
    // Cells are zero-based (row, column). The stored offset is the target minus the own cell: at
    // (4,2), B2 is row 1 column 1, giving GRID[1-4,1-2] = GRID[-3,-1]. An empty back means no
    // round trip is checked.
    struct Case
    {
        GridAddress cell;
        const char* typed;
        std::string stored;
        std::string back;
    } cases[] = {
        {{4, 2}, "=B2+C2", "=GRID[-3,-1]+GRID[-3,0]", "=B2+C2"},
        {{5, 1}, "=SUM(A1:A3)", "=SUM(GRID[-5,-1]:GRID[-3,-1])", "=SUM(A1:A3)"},
        {{5, 1}, "= sum( a1 , b 1 )*2", "=SUM(GRID[-5,-1],GRID[-5,0])*2", "=SUM(A1,B1)*2"},
        {{5, 1}, "=A 1", "=GRID[-5,-1]", "=A1"},
        {{0, 0}, "round(average(above),2)", "ROUND(AVERAGE(ABOVE),2)", "ROUND(AVERAGE(ABOVE),2)"},
        {{2, 2}, "=A1+A4", "=GRID[-2,-2]+GRID[1,-2]", "=A1+A4"},
        {{0, 0}, "=A0", kHeader, ""},
        {{0, 0}, "=D1", kHeader, ""},
        {{0, 0}, "=A7", kHeader, ""},
        {{0, 0}, "=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1", kHeader, ""},
        {{0, 0}, "=A99999999999999999999999999999999999", kHeader, ""},
        {{0, 0}, "=A1$", "=GRID[0,0]", "=A1"},
        {{0, 0}, "=1A", kSyntax, ""},
        {{0, 0}, "=A1B", kSyntax, ""},
        {{0, 0}, "", kNoTokens, ""},
        {{0, 0}, "   ", kNoTokens, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Stored(t, c.cell, c.typed), c.stored) << c.typed;
        // Only successful conversions are converted back, since an error text is not a stored
        // form.
        if (!c.back.empty()) {
            EXPECT_EQ(Typed(t, c.cell, c.stored), c.back) << c.stored;
        }
    }
    // Offsets that leave the grid show as the first row or column.
    EXPECT_EQ(Typed(t, GridAddress(1, 1), "=GRID[-9,-9]+GRID[99999999999999999999,0]"), "=A1+B2147483647");
}

TEST_F(FormulaTest, ColumnLettersPastZ)
{
    // One row of 703 columns, so the last column index is 702 (AAA).
    auto fx = testkit::TableFixtureBuilder({std::vector<std::string>(703, "")}).Build();
    const UIDRef t = fx->Table();
    struct Case
    {
        const char* a1;
        int32 column;
    } cases[] = {{"Z1", 25}, {"AA1", 26}, {"AZ1", 51}, {"ZA1", 676}, {"ZZ1", 701}, {"AAA1", 702}};
    for (const Case& c : cases) {
        const std::string stored = "=GRID[0," + std::to_string(c.column) + "]";
        EXPECT_EQ(Stored(t, GridAddress(0, 0), std::string("=") + c.a1), stored) << c.a1;
        EXPECT_EQ(Typed(t, GridAddress(0, 0), stored), std::string("=") + c.a1);
    }
    // AAB would be column 703, one past the last, so conversion refuses it.
    EXPECT_EQ(Stored(t, GridAddress(0, 0), "=AAB1"), kHeader);
}

TEST_F(FormulaTest, TranslatedNamesAreTypedAndShown)
{
    // Translations are registered before the fixture is built. Typed names match in either
    // language and in any case, and the stored form always holds the English name.
    AddTranslation("SUM", "SUMME");
    AddTranslation("ABOVE", "DAR\xC3\x9C" "BER");
    auto fx = testkit::TableFixtureBuilder({{"1"}, {"2"}, {""}}).Build();
    const GridAddress cell(2, 0);
    EXPECT_EQ(Stored(fx->Table(), cell, "=summe(darüber)"), "=SUM(ABOVE)");
    EXPECT_EQ(Stored(fx->Table(), cell, "=Sum(Above)"), "=SUM(ABOVE)");
    // The display form shows the translated names in upper case.
    EXPECT_EQ(Typed(fx->Table(), cell, "=SUM(ABOVE)"), "=SUMME(DAR\xC3\x9C" "BER)");
    // 1 + 2 from the two body cells above.
    EXPECT_EQ(Result(fx->Table(), cell, "=summe(darüber)"), "3");
}

TEST_F(FormulaTest, HeaderAndFooterRowsAreOutsideTheBody)
{
    // One header and one footer row leave rows 2 to 4 as the body. A1 lies in the header, B5 in
    // the footer, and column C does not exist, so all three are refused when converting.
    auto fx = testkit::TableFixtureBuilder({{"H", "H"}, {"1", "2"}, {"3", "4"}, {"", ""}, {"F", "9"}})
                  .HeaderRows(1)
                  .FooterRows(1)
                  .Build();
    const UIDRef t = fx->Table();
    const GridAddress cell(3, 0);
    EXPECT_EQ(Stored(t, cell, "=A1"), kHeader);
    EXPECT_EQ(Stored(t, cell, "=B5"), kHeader);
    EXPECT_EQ(Stored(t, cell, "=C2"), kHeader);
    // 1 + 4 read from A2 and B3.
    EXPECT_EQ(Result(t, cell, "=A2+B3"), "5");
    // Only the body cells above count: 1 + 3, with the header's "H" left out.
    EXPECT_EQ(Result(t, cell, "=SUM(ABOVE)"), "4");
    // From A2 downward: 3 and an empty cell, with the footer's "F" left out.
    EXPECT_EQ(Result(t, GridAddress(1, 0), "=SUM(BELOW)"), "3");
    EXPECT_EQ(Result(t, GridAddress(1, 0), "=SUM(RIGHT)"), "2");
    // Stored references into header and footer rows read no value.
    EXPECT_EQ(EvaluateStored(t, cell, W("=GRID[-3,0]")), "#error");
    EXPECT_EQ(EvaluateStored(t, cell, W("=GRID[1,1]")), "#error");

    WideString text;
    icu::Locale locale;
    InterfacePtr<ITableModel> model = fx->Model();
    // The header's "H" is not a number. The empty body cell succeeds with empty text and reports
    // the en_US locale.
    EXPECT_EQ(fUtils->GetCellText(model, text, GridAddress(0, 0), locale), kCalcenzaNotANumberError);
    EXPECT_EQ(fUtils->GetCellText(model, text, GridAddress(3, 1), locale), kSuccess);
    EXPECT_EQ(U8(text), "");
    EXPECT_EQ(locale, icu::Locale("en", "US"));
}

TEST_F(FormulaTest, FormulasEvaluateAgainstTheCells)
{
    auto fx = testkit::TableFixtureBuilder({
                                               {"1", "2", "3"},
                                               {"4", "", "word"},
                                               {"-2.5", "1.126", "-3.7"},
                                               {"1 234", "", "-1.234"},
                                               {"", "", ""},
                                           })
                  .Build();
    const UIDRef t = fx->Table();
    // below is A5 in the empty last row, third is B3 and first is A1.
    const GridAddress below(4, 0), third(2, 1), first(0, 0);
    // Expected texts are traced from the grid. SUM(A1:A3) is 1+4-2.5 = 2.5. SUM(ABOVE) from row 4
    // adds 1+4-2.5+1234, reading "1 234" with a space as grouping. AVERAGE(B1:B4) is (2+1.126)/2 =
    // 1.563, so empty cells are left out of the count. AVERAGE(C1:C2) is 3/2, so the word in C2
    // counts as a zero. ROUND places above 9 or taken from a cell are refused as syntax errors.
    struct Case
    {
        GridAddress cell;
        const char* typed;
        std::string result;
    } cases[] = {
        {below, "=A1+B1*C1", "7"},
        {below, "=(A1+B1)*C1", "9"},
        {below, "=A1-B1-C1", "-4"},
        {below, "=C1/B1/A1", "1.5"},
        {below, "=10/0", "#error"},
        {below, "=10/0.00000001", "1000000000"},
        {below, "=5-", "-5"},
        {below, "=1,2", "2"},
        {below, "=A1:A3", "#error"},
        {below, "=SUM(A1:A3)", "2.5"},
        {below, "=SUM(A1:C1)", "6"},
        {below, "=SUM(B1:B4)", "3.126"},
        {below, "=SUM(A1:A1)", "1"},
        // A range whose corners are given the other way round covers the same cells.
        {below, "=SUM(B1:A1)", "3"},
        {below, "=SUM(A3:A1)", "2.5"},
        {below, "=SUM(C2:A1)", "10"},
        {below, "=SUM(A2:B1)", "7"},
        {below, "=PRODUCT(C1:A1)", "6"},
        {below, "=AVERAGE(B4:B1)", "1.563"},
        {below, "=PRODUCT(A1:C1)", "6"},
        {below, "=PRODUCT(A1,B1,C1,2)", "12"},
        {below, "=SUM(ABOVE)", "1236.5"},
        {below, "=AVERAGE(A1+A2,A3)", "0.83"},
        {below, "=AVERAGE(ABS(A1),2)", "3"},
        {below, "=AVERAGE(B1:B4)", "1.563"},
        {below, "=AVERAGE(C1:C2)", "1.5"},
        {below, "=ABS(C3)", "3.7"},
        {below, "=INT(C3)", "-3"},
        {below, "=ROUND(2.5,0)", "3"},
        {below, "=ROUND(A3,0)", "-3"},
        {below, "=ROUND(C4,2)", "-1.23"},
        {below, "=ROUND(1234,-2)", "1200"},
        {below, "=ROUND(A1+A2,2)", "5"},
        {below, "=ROUND(1.23456,9)", "1.23"},
        {below, "=1.126+1", "2.13"},
        // A zero, negative or too small to show, shows without a sign.
        {below, "=0*C3", "0"},
        {below, "=1-0.9-0.1", "0"},
        {below, "=C4*1.000000000001-C4", "0"},
        {below, "=B3+1", "2.126"},
        {below, "=A4", "1234"},
        {below, "=C2+1", "1"},
        {below, "=SUM(ROUND(B3,1),1)", "2.1"},
        {below, "=ROUND(ROUND(C4,2),1)", "-1.2"},
        {below, "=SUM(ABS(C3:C4),AVERAGE(A1,B1))", "6.434"},
        {first, "=SUM(ABOVE)", "0"},
        {first, "=PRODUCT(LEFT)", "0"},
        {third, "=SUM(LEFT)", "-2.5"},
        {below, "=ROUND(3000000000,0)", "3000000000"},
        {below, "=INT(5000000000)", "5000000000"},
        {below, "=INT(16777217)", "16777217"},
        // Syntax errors
        {below, "=-5", kSyntax},
        {below, "=2*-3", kSyntax},
        {below, "=INT(-3.7)", kSyntax},
        {below, "=ROUND(-2.5,0)", kSyntax},
        {below, "=ABS(1,2)", kSyntax},
        {below, "=INT(1,2)", kSyntax},
        {below, "=ROUND(A1)", kSyntax},
        {below, "=ROUND(A1,2,3)", kSyntax},
        {below, "=ROUND(A1,10)", kSyntax},
        {below, "=ROUND(A1,A2)", kSyntax},
        {below, "==1", kSyntax},
        {below, "=(1+2", kSyntax},
        {below, "=1+2)", kSyntax},
        {below, "=SUM", kSyntax},
        {below, "=SUM(1", kSyntax},
        {below, "=1$", kSyntax},
        {below, "=A1:", kNoTokens},
        {below, "=INF", kSyntax},
        {below, "=NAN+1", kSyntax},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Result(t, c.cell, c.typed), c.result) << c.typed;

    // Stored references that leave the grid
    EXPECT_EQ(EvaluateStored(t, third, W("=GRID[-9,0]")), "#error");
    EXPECT_EQ(EvaluateStored(t, third, W("=GRID[3,0]")), "#error");
    EXPECT_EQ(EvaluateStored(t, third, W("=GRID[0,99999999999999999999]")), "#error");
    EXPECT_EQ(EvaluateStored(t, third, W("=GRID[1E400,0]")), "#error");
    EXPECT_EQ(EvaluateStored(t, third, W("=GRID[NAN,0]")), kSyntax);
    // Reads A3: -2.5 + 1 = -1.5.
    EXPECT_EQ(EvaluateStored(t, third, W("=GRID[0,-1]+1")), "-1.5");
}

TEST_F(FormulaTest, RoundGoesHalfAwayFromZeroAndIntTruncatesAtEveryMagnitude)
{
    // Negative numbers come from cells: the language has no unary minus.
    auto fx = testkit::TableFixtureBuilder({
                                               {"-1.234", "-3.333", "-2.5", "3000000000"},
                                               {"16777217.5", "2.675", "-1250", "1250"},
                                               {"-0.004", "-0.5", "-16777217.5", "1.005"},
                                               {"", "", "", ""},
                                           })
                  .Build();
    const UIDRef t = fx->Table();
    const GridAddress cell(3, 0);
    // Traced cases: ROUND(C2,-2) divides -1250 by 100 to get -12.5, rounds away from zero to -13
    // and multiplies back to -1300. INT(C1) truncates -2.5 toward zero to -2. INT(C3) keeps
    // -16777217, which a 32-bit float could not hold exactly.
    const struct
    {
        const char* typed;
        const char* result;
    } cases[] = {
        {"=ROUND(A1,2)", "-1.23"},
        {"=ROUND(B1,1)", "-3.3"},
        {"=ROUND((290-300)/300*100,1)", "-3.3"},
        {"=ROUND(C1,0)", "-3"},
        {"=ROUND(2.5,0)", "3"},
        {"=ROUND(D1,0)", "3000000000"},
        {"=ROUND(D1*1000000,9)", "3000000000000000"},
        {"=ROUND(A1,9)", "-1.234"},
        // Negative places divide by the factor ("/" joiner), round there and multiply back.
        {"=ROUND(C2,-2)", "-1300"},
        {"=ROUND(D2,-2)", "1300"},
        {"=ROUND(C2,-1)", "-1250"},
        {"=ROUND(D1+500000000,-9)", "4000000000"},
        {"=ROUND(C1*1000,-3)", "-3000"},
        // Halves written in decimal round away although their binary value lies just below the half.
        {"=ROUND(B2,2)", "2.68"},
        {"=ROUND(D3,2)", "1.01"},
        {"=ROUND(1.005,2)", "1.01"},
        {"=ROUND(1.00499999999,2)", "1"},
        // A negative value that rounds to zero shows no sign.
        {"=ROUND(A3,2)", "0"},
        {"=INT(B3)", "0"},
        {"=INT(A2)", "16777217"},
        {"=INT(C3)", "-16777217"},
        {"=INT(C1)", "-2"},
        {"=INT(D1*10)", "30000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result(t, cell, c.typed), c.result) << c.typed;
}

TEST_F(FormulaTest, RoundMovesOnlyDigitsBelowItsPlaceAtEveryMagnitude)
{
    // Values near 2^49, 2^52 and 2^53 and small ones, each its shortest decimal text, in cells (the
    // language has no unary minus). Expected results are the exact decimal rounding of that text, halves
    // away from zero, shown as the nearest double.
    const std::vector<std::string> values = {
        "562949953421312", "562949953421311.5", "562949953421312.5", "562949953421311.94", "562949953421.3125",
        "56294995342.13125", "4503599627370495.5", "4503599627370496", "4503599627370497", "-4503599627370495.5",
        "9007199254740992", "9007199254740994", "1000000000000000", "6000000000000", "100000000000.1234", "2.675",
        "1.005", "0.125", "87.625", "-2.5", "-1250", "0.1234567895", "1.0000000005", "3500000000", "-0.004",
    };
    std::vector<std::vector<std::string>> grid;
    for (const std::string& v : values)
        grid.push_back({v, ""});
    auto fx = testkit::TableFixtureBuilder(grid).Build();
    const UIDRef t = fx->Table();
    // B1 is empty and outside column A, so no formula reads its own cell. Row index i is read as
    // A(i+1).
    const GridAddress cell(0, 1);
    auto round = [&](size_t row, int32 places) {
        return Result(t, cell, "=ROUND(A" + std::to_string(row + 1) + "," + std::to_string(places) + ")");
    };

    // At its own decimals and beyond, a value stays what it is.
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t dot = values[i].find('.');
        // "562949953421311.5" has 17 characters with the dot at index 15, giving 17-15-1 = 1
        // decimal. Places 1 to 9 must then return the text unchanged.
        const int32 decimals = dot == std::string::npos ? 0 : static_cast<int32>(values[i].size() - dot - 1);
        for (int32 places = decimals; places <= 9; ++places)
            EXPECT_EQ(round(i, places), values[i]) << values[i] << " at " << places;
    }

    // Cases cover a half at 2^52 rounding away (row 6 at 0 gives ...496) and a value vanishing at
    // coarse places: row 18, 87.625, is 100 at -2 but 0 at -3.
    const struct
    {
        size_t row;
        int32 places;
        const char* result;
    } cases[] = {
        {0, -1, "562949953421310"}, {0, -2, "562949953421300"}, {0, -3, "562949953421000"}, {0, -9, "562950000000000"},
        {1, 0, "562949953421312"}, {1, -1, "562949953421310"}, {1, -9, "562950000000000"},
        {2, 0, "562949953421313"}, {2, -2, "562949953421300"},
        {3, 0, "562949953421312"}, {3, 1, "562949953421311.9"}, {3, -3, "562949953421000"},
        {4, 0, "562949953421"}, {4, 1, "562949953421.3"}, {4, 2, "562949953421.31"}, {4, 3, "562949953421.313"},
        {4, -1, "562949953420"}, {4, -9, "563000000000"},
        {5, 0, "56294995342"}, {5, 2, "56294995342.13"}, {5, 3, "56294995342.131"}, {5, 4, "56294995342.1313"},
        {5, -3, "56294995000"}, {5, -9, "56000000000"},
        {6, 0, "4503599627370496"}, {6, -1, "4503599627370500"}, {6, -3, "4503599627370000"},
        {6, -9, "4503600000000000"},
        {7, -1, "4503599627370500"}, {7, -2, "4503599627370500"}, {7, -3, "4503599627370000"},
        {8, -1, "4503599627370500"}, {8, -9, "4503600000000000"},
        {9, 0, "-4503599627370496"}, {9, -1, "-4503599627370500"}, {9, -3, "-4503599627370000"},
        {10, -1, "9007199254740990"}, {10, -2, "9007199254741000"}, {10, -3, "9007199254741000"},
        {10, -9, "9007199000000000"},
        {11, -1, "9007199254740990"}, {11, -2, "9007199254741000"},
        {12, -1, "1000000000000000"}, {12, -9, "1000000000000000"},
        {13, -3, "6000000000000"}, {13, -9, "6000000000000"},
        {14, 0, "100000000000"}, {14, 1, "100000000000.1"}, {14, 2, "100000000000.12"}, {14, 3, "100000000000.123"},
        {14, -9, "100000000000"},
        {15, 0, "3"}, {15, 1, "2.7"}, {15, 2, "2.68"}, {15, -1, "0"},
        {16, 1, "1"}, {16, 2, "1.01"},
        {17, 0, "0"}, {17, 1, "0.1"}, {17, 2, "0.13"},
        {18, 0, "88"}, {18, 1, "87.6"}, {18, 2, "87.63"}, {18, -1, "90"}, {18, -2, "100"}, {18, -3, "0"},
        {19, 0, "-3"}, {19, -1, "0"},
        {20, -1, "-1250"}, {20, -2, "-1300"}, {20, -3, "-1000"}, {20, -9, "0"},
        {21, 0, "0"}, {21, 4, "0.1235"}, {21, 5, "0.12346"}, {21, 8, "0.12345679"}, {21, 9, "0.12345679"},
        {22, 8, "1"}, {22, 9, "1.000000001"},
        {23, -3, "3500000000"}, {23, -9, "4000000000"},
        {24, 2, "0"}, {24, -9, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(round(c.row, c.places), c.result) << values[c.row] << " at " << c.places;
}

TEST_F(FormulaTest, AFormulaThatReadsItsOwnCellOrOverflowsIsAnError)
{
    auto fx = testkit::TableFixtureBuilder({
                                               {"1", "2"},
                                               {"2", ""},
                                               {"3", ""},
                                               {"6", ""},
                                           })
                  .Merge(GridArea(1, 1, 3, 2))
                  .Build();
    const UIDRef t = fx->Table();
    // last is A4, which holds its previous result "6". merged is B2, merged with B3, so B3 and any
    // range over B2 or B3 read the formula's own cell. From B2, SUM(A1:A4) is 1+2+3+6 = 12.
    // AVERAGE(A1:B3) is (1+2+2+3)/4 = 2 with the merged cell left out. PRODUCT(1E300,1E300,0)
    // fails even though it ends in 0: the overflow to infinity times 0 is not a number.
    const GridAddress last(3, 0), merged(1, 1);
    const struct
    {
        GridAddress cell;
        const char* typed;
        const char* result;
    } cases[] = {
        // The formula's cell holds its last result ("6"): reading it is refused, whatever it holds.
        {last, "=A4", "#error"},
        {last, "=A4+1", "#error"},
        {last, "=SUM(A1:A4)", "#error"},
        {last, "=SUM(A4:A4)", "#error"},
        {last, "=AVERAGE(A3:B4)", "#error"},
        {last, "=ROUND(A4,0)", "#error"},
        {merged, "=B3", "#error"}, // the merged cell's other row
        {merged, "=SUM(B1:B4)", "#error"},
        // Cells around it read as ever.
        {last, "=SUM(A1:A3)", "6"},
        {last, "=SUM(ABOVE)", "6"},
        {last, "=AVERAGE(A1:B3)", "2"},
        {merged, "=SUM(A1:A4)", "12"},
        // A value that is not finite is no result.
        {last, "=1E300*1E300", "#error"},
        {last, "=PRODUCT(1E300,1E300)", "#error"},
        {last, "=PRODUCT(1E300,1E300,0)", "#error"},
        {last, "=1/(1E300*1E300)", "#error"},
        {last, "=1E308+1E308-1E308", "#error"},
        {last, "=ROUND(1E300*1E300,2)", "#error"},
        {last, "=ABS(1E300*1E300)/2", "#error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Result(t, c.cell, c.typed), c.result) << c.typed;
}

TEST_F(FormulaTest, ResultsTakeTheirFormat)
{
    auto fx = testkit::TableFixtureBuilder({{"1234.5"}, {"-1234.567"}, {""}}).Build();
    const UIDRef t = fx->Table();
    const GridAddress cell(2, 0);
    // A sample format sets grouping and two decimals: 1234.5 becomes 1,234.50.
    EXPECT_EQ(Result(t, cell, "=A1", "1,234.10"), "1,234.50");
    // In a two-part sample the second part shapes negatives, here in parentheses with the sign
    // dropped.
    EXPECT_EQ(Result(t, cell, "=A2", "$ 1,234.10;($ 1,234.10)"), "($\xC2\xA0" "1,234.57)");
    // With no format the full value is shown.
    EXPECT_EQ(Result(t, cell, "=A2"), "-1234.567");
    EXPECT_EQ(Result(t, cell, "=A1/0", "1,234.10"), "#error");
    // An unreadable sample fails as "#error" at evaluation.
    EXPECT_EQ(Result(t, cell, "=A1", "bad sample"), "#error");
}

TEST_F(FormulaTest, RangesAndKeywordsExpandIntoCountingCells)
{
    // A1 is merged over B1, and C1 holds a word.
    auto fx = testkit::TableFixtureBuilder({{"5", "", "x"}, {"1", "2", ""}, {"", "", ""}})
                  .Merge(GridArea(0, 0, 1, 2))
                  .Build();
    const UIDRef t = fx->Table();
    const GridAddress cell(2, 0);
    WideString out;
    // The range A1:C2 expands to each counting cell joined by "+" for SUM. B1 is left out because
    // A1's merge covers it, and the empty C2 is left out too, but the word in C1 is kept.
    EXPECT_EQ(fUtils->ExpandRangeArgument(t, cell, W("SUM"), W("GRID[-2,0]"), W("GRID[-1,2]"), out), kSuccess);
    EXPECT_EQ(U8(out), "GRID[-2,0]+GRID[-2,2]+GRID[-1,0]+GRID[-1,1]");
    out.Clear();
    // Only the empty C2 is in range, so nothing is written; PRODUCT joins with "*".
    EXPECT_EQ(fUtils->ExpandRangeArgument(t, cell, W("PRODUCT"), W("GRID[-1,2]"), W("GRID[-1,2]"), out), kSuccess);
    EXPECT_EQ(U8(out), "");
    // Corners the other way round: the first reference still comes first.
    EXPECT_EQ(fUtils->ExpandRangeArgument(t, cell, W("SUM"), W("GRID[-1,1]"), W("GRID[-2,0]"), out), kSuccess);
    // With the corners reversed, B2 comes first and the rest of A1:B2 follows in row order without
    // repeating it.
    EXPECT_EQ(U8(out), "GRID[-1,1]+GRID[-2,0]+GRID[-1,0]");
    out.Clear();
    // A corner off the grid gives the not-a-number code.
    EXPECT_EQ(fUtils->ExpandRangeArgument(t, cell, W("SUM"), W("GRID[-9,0]"), W("GRID[0,0]"), out),
              kCalcenzaNotANumberError);
    out.Clear();
    EXPECT_EQ(fUtils->ExpandKeywordArgument(t, cell, W("PRODUCT"), W("ABOVE"), out), kSuccess);
    EXPECT_EQ(U8(out), "GRID[-2,0]*GRID[-1,0]");
    // Expanding a keyword needs a real table; with the null ref it reports a syntax error.
    EXPECT_EQ(fUtils->ExpandKeywordArgument(UIDRef::gNull, cell, W("SUM"), W("ABOVE"), out),
              kCalcenzaFormulaSyntaxError);

    // 5 + 0 + 1 + 2, and AVERAGE divides that 8 by the four counting cells.
    EXPECT_EQ(Result(t, cell, "=SUM(A1:C2)"), "8"); // the merged cell counts once, the word as 0
    EXPECT_EQ(Result(t, cell, "=AVERAGE(A1:C2)"), "2");
    // 5 from the merged A1 plus 2 from B2.
    EXPECT_EQ(Result(t, GridAddress(2, 1), "=SUM(ABOVE)"), "7"); // B1 is covered by the merged A1
    EXPECT_EQ(Result(t, cell, "=SUM(C2:C2)"), "0");
    // C3 is empty and not the formula's cell (A3), so this reads 0 + 1.
    EXPECT_EQ(Result(t, cell, "=SUM(C2:C3)+1"), "1");
}

TEST_F(FormulaTest, CellTextsReadWithTheirLocaleSeparator)
{
    // The language settings on A1 and B1 decide which separators their texts are read with.
    auto fx = testkit::TableFixtureBuilder({{"1.234,5", "1,234.5", "2,5"}, {"", "", ""}})
                  .CellLanguage(GridAddress(0, 0), 19)
                  .CellLanguage(GridAddress(0, 1), static_cast<int16>(13 | (2 << 8)))
                  .Build();
    const UIDRef t = fx->Table();
    InterfacePtr<ITableModel> model = fx->Model();
    WideString text;
    icu::Locale locale("xx");
    // The German-read cell reports de_DE. The cell without a setting reports en_US, overwriting
    // the locale passed in.
    EXPECT_EQ(fUtils->GetCellText(model, text, GridAddress(0, 0), locale), kSuccess);
    EXPECT_EQ(U8(text), "1.234,5");
    EXPECT_EQ(locale, icu::Locale("de", "DE"));
    EXPECT_EQ(fUtils->GetCellText(model, text, GridAddress(0, 2), locale), kSuccess);
    EXPECT_EQ(locale, icu::Locale("en", "US"));

    const GridAddress cell(1, 0);
    // "1.234,5" is read with "," as the decimal mark and "." as grouping.
    EXPECT_EQ(Result(t, cell, "=A1"), "1234.5");
    EXPECT_EQ(Result(t, cell, "=B1"), "1234.5");
    EXPECT_EQ(Result(t, cell, "=C1"), "25"); // English reads "," as grouping
}

TEST_F(FormulaTest, ProposesASumOfTheNumbersAboveOrLeft)
{
    auto fx = testkit::TableFixtureBuilder({{"1", "2", "x"}, {"3", "", "y"}, {"", "", ""}}).Build();
    const UIDRef t = fx->Table();
    auto proposal = [&](int32 row, int32 col) {
        // GetCellTextRange gives the cell's text index. ProposeFormula appends a proposal to "="
        // or leaves it unchanged.
        int32 start = -1, end = -1;
        fUtils->GetCellTextRange(t, GridAddress(row, col), start, end);
        WideString text(W("="));
        fUtils->ProposeFormula(t, start, text);
        return U8(text);
    };
    // Numbers above A3 are 1 and 3. C1 has nothing to its left in that column of the test, so it
    // proposes LEFT from A1 and B1. A1 has nothing above or left and stays "=".
    EXPECT_EQ(proposal(2, 0), "=SUM(ABOVE)");
    EXPECT_EQ(proposal(2, 2), "=SUM(ABOVE)"); // words read as 0
    EXPECT_EQ(proposal(0, 2), "=SUM(LEFT)");
    EXPECT_EQ(proposal(0, 0), "=");

    WideString text(W("="));
    // An index past the story proposes nothing and maps to no cell.
    fUtils->ProposeFormula(t, 100000, text);
    EXPECT_EQ(U8(text), "=");
    GridAddress cell;
    EXPECT_EQ(fUtils->GetCellOfTextIndex(t, 100000, cell), kFailure);
}

TEST_F(FormulaTest, LongRangesEvaluateWithoutDeepRecursion)
{
    std::vector<std::vector<std::string>> rows(3000, {"1"});
    rows.push_back({""});
    auto fx = testkit::TableFixtureBuilder(rows).Build();
    // 3000 - 3000 + 3000/3000 = 1. A range of 3000 cells must not overflow the stack.
    EXPECT_EQ(Result(fx->Table(), GridAddress(3000, 0), "=SUM(A1:A3000)-SUM(ABOVE)+AVERAGE(ABOVE)"), "1");
}

TEST_F(FormulaTest, NestingIsReadOnceAndLimited)
{
    auto fx = testkit::TableFixtureBuilder({{"1"}, {"2"}, {"3.5"}, {""}}).Build();
    const UIDRef t = fx->Table();
    const GridAddress cell(3, 0);
    // For example nested("SUM", 2, "1") gives "=SUM(SUM(1))".
    auto nested = [](const std::string& function, int32 depth, const std::string& inner) {
        std::string formula = "=";
        for (int32 i = 0; i < depth; ++i)
            formula += function + "(";
        formula += inner;
        return formula + std::string(static_cast<size_t>(depth), ')');
    };
    const int32 limit = CalcenzaFormulaParser::kMaxFunctionNesting;
    EXPECT_EQ(Result(t, cell, nested("SUM", limit, "A1:A3")), "6.5");
    // ROUND, limit-2 ABS calls and the inner SUM make exactly limit levels. substr(1) drops the
    // inner "=". SUM(ABOVE) is 6.5, which rounds away from zero to 7.
    EXPECT_EQ(Result(t, cell, nested("ROUND", 1, nested("ABS", limit - 2, "SUM(ABOVE)").substr(1) + ",0")), "7");
    EXPECT_EQ(Result(t, cell, nested("AVERAGE", limit - 1, "A1,A2,PRODUCT(A2:A3)")), "5"); // (1+2+7)/2: a nested call counts as nothing
    // One level past the limit is refused, whether the nesting stands alone or sits inside a
    // larger expression.
    EXPECT_EQ(Result(t, cell, nested("SUM", limit + 1, "1")), kSyntax);
    EXPECT_EQ(Result(t, cell, "=1+" + nested("SUM", limit + 1, "1").substr(1) + "+1"), kSyntax);
    // Far deeper than the limit, and wide at every level: refused, without a cost that grows with the
    // square of the depth.
    std::string wide = "1";
    for (int32 i = 0; i < 2000; ++i)
        wide += ",A1";
    // Only the innermost call is wide; it holds 1 plus 2000 copies of A1.
    EXPECT_EQ(Result(t, cell, nested("SUM", 40000, wide)), kSyntax);
    // 1 + 2000*1 = 2001 at the deepest allowed level.
    EXPECT_EQ(Result(t, cell, nested("SUM", limit, wide)), "2001");
}

TEST_F(FormulaTest, RangesMayEndAtTheLargestCoordinate)
{
    auto fx = testkit::TableFixtureBuilder({{"1000", "1"}, {"300", "2"}, {"12", "4"}, {"x", ""}, {"", ""}}).Build();
    const UIDRef t = fx->Table();
    // The formula sits in A5 (row 4).
    const GridAddress cell(4, 0);
    // Column B down to the last row: column A's would hold the formula's own cell.
    const WideString lastRow = W("=SUM(GRID[-4,1]:GRID[2147483643,1])");
    const WideString lastColumn = W("=SUM(GRID[-4,0]:GRID[-2,2147483647])");
    const WideString both = W("=PRODUCT(GRID[-4,1]:GRID[2147483643,2147483647])");
    EXPECT_EQ(EvaluateStored(t, cell, lastRow), "7");
    // Rows 1 to 3 across every column: 1000+1+300+2+12+4 = 1319.
    EXPECT_EQ(EvaluateStored(t, cell, lastColumn), "1319");
    EXPECT_EQ(EvaluateStored(t, cell, both), "8"); // empty cells are left out
}

} // namespace
