/*
 * Tests the formula utilities' catalogue and number handling. This covers function, range-keyword
 * and format lookup with and without translations, parsing format samples into print patterns,
 * formatting results including rounding of halves, normalising number texts for a locale, and
 * reading numbers while the process locale uses a decimal comma. Most tests are tables of cases,
 * each run through one call, with the input printed on failure. GermanProcessLocale switches the
 * process locale for one test and restores it when destroyed.
 */
#include "CalcenzaTestSupport.h"

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::string kNbsp = "\xC2\xA0";
const std::string kEuro = "\xE2\x82\xAC";

std::string Formatted(ICalcenzaFormulaUtils* utils, const std::string& format, int32 decimals, double value)
{
    // Starting from a known text makes a call that writes nothing show as stale.
    WideString text(W("stale"));
    utils->FormatResult(W(format), decimals, value, text);
    return U8(text);
}

TEST_F(CalcenzaTest, CatalogueNamesAreFoundTranslatedOrNot)
{
    // The registered translations let lookups succeed on either the translated or the untranslated
    // name.
    AddTranslation("SUM", "SUMME");
    AddTranslation("FormatNone", "Kein Format");
    AddTranslation("E 1234", "\xE2\x82\xAC 1234");

    EXPECT_EQ(fUtils->FindFunction(PMString("SUMME")), 5);
    EXPECT_EQ(fUtils->FindFunction(PMString("SUM")), 5);
    // Lookup is case-sensitive, so lowercase sum finds nothing and returns -1.
    EXPECT_EQ(fUtils->FindFunction(PMString("sum")), -1);
    EXPECT_EQ(fUtils->FindRangeKeyword(PMString("RIGHT")), 3);
    EXPECT_EQ(fUtils->FindFormat(PMString("FormatNone")), 0);
    EXPECT_EQ(fUtils->FindFormat(PMString("Kein Format")), 0);
    EXPECT_EQ(fUtils->FindFormat(PMString(W(kEuro + " 1234"))), 5);
    EXPECT_EQ(fUtils->FindFormat(PMString("1.10%")), 25);
    EXPECT_EQ(fUtils->FindFormat(PMString("no such format")), -1);

    WideString name;
    fUtils->GetFunctionName(name, 5, kTrue);
    EXPECT_EQ(U8(name), "SUMME");
    fUtils->GetFunctionName(name, 5, kFalse);
    EXPECT_EQ(U8(name), "SUM");
    // Index 6 is past the six functions, so the name comes back empty.
    fUtils->GetFunctionName(name, 6, kTrue);
    EXPECT_EQ(U8(name), "");
    EXPECT_EQ(fUtils->GetFunctionTokenType(0), 2);
    EXPECT_EQ(fUtils->GetFunctionPrecedence(-1), -1);

    PMString formatName;
    // With translation on, format 0 gives its translated name while format 5 still gives its key.
    // Index 36 is past the 36 formats.
    fUtils->GetFormatName(formatName, 0, kTrue);
    EXPECT_EQ(U8(formatName), "Kein Format");
    fUtils->GetFormatName(formatName, 5, kTrue);
    EXPECT_EQ(U8(formatName), "E 1234");
    fUtils->GetFormatName(formatName, 36, kFalse);
    EXPECT_EQ(U8(formatName), "");

    K2Vector<PMString> formats, functions;
    fUtils->FillFormatList(formats);
    fUtils->FillFunctionList(functions);
    ASSERT_EQ(formats.size(), 36u);
    // The filled lists carry translated names, so entry 5 of each holds the translation.
    EXPECT_EQ(U8(formats[5]), kEuro + " 1234");
    ASSERT_EQ(functions.size(), 6u);
    EXPECT_EQ(U8(functions[1]) + U8(functions[5]), "AVERAGESUMME");

    // The buffer is prefilled with x, so STREQ only passes if the call writes its 11 characters
    // and a terminator.
    char chars[12];
    std::memset(chars, 'x', sizeof chars);
    EXPECT_EQ(fUtils->GetOperatorChars(chars), 11);
    EXPECT_STREQ(chars, "+-*/():,=[]");
}

TEST_F(CalcenzaTest, FormatSamplesGivePatternsAndKinds)
{
    // Parsed patterns put an ordinary space after a currency sign, and every kind is negative. A
    // trailing sign, as in 1234$, moves to the front, and the grouped sample 1,234 gives the plain
    // %.0f pattern.
    struct Case
    {
        const char* sample;
        bool valid;
        std::string pattern;
        int32 kind;
    } cases[] = {
        {"1234", true, "%.0f", -1},
        {"12%", true, "%.0f%%", -5},
        {"12.5%", true, "%.1f%%", -5},
        {"$ 1,234", true, "$ %.0f", -4},
        {"$1,234.10", true, "$ %.2f", -9},
        {"$12.5", true, "$ %.1f", -8},
        {"\xE2\x82\xAC" "12", true, "\xE2\x82\xAC %.0f", -3},
        {"1,234.5", true, "%.1f", -7},
        {"12.50", true, "%.2f", -6},
        {"1,234", true, "%.0f", -2},
        {"1234$", true, "$ %.0f", -3},
        {".5", false, "", 0},
        {"5.", false, "", 0},
        {"1,234%", false, "", 0},
        {"1,234,567", false, "", 0},
        {"1.2.3", false, "", 0},
        {"12%%", false, "", 0},
        {"$%5", false, "", 0},
        {"US$5", false, "", 0},
        {"$5E", false, "", 0},
        {"", false, "", 0},
    };
    // ParseFormatSample and IsValidFormatSample must agree on every sample. An invalid sample
    // leaves the pattern as it was, and its kind is not checked.
    for (const Case& c : cases) {
        WideString pattern(W("unchanged"));
        int32 kind = 99;
        EXPECT_EQ(fUtils->ParseFormatSample(W(c.sample), pattern, kind) != 0, c.valid) << c.sample;
        EXPECT_EQ(fUtils->IsValidFormatSample(W(c.sample)) != 0, c.valid) << c.sample;
        if (c.valid) {
            EXPECT_EQ(U8(pattern), c.pattern) << c.sample;
            EXPECT_EQ(kind, c.kind) << c.sample;
        } else {
            EXPECT_EQ(U8(pattern), "unchanged") << c.sample;
        }
    }
    WideString pattern;
    // The catalogue's own pattern for format 4 joins the sign and the number with kNbsp, unlike
    // patterns parsed from samples. Format 0 has an empty pattern.
    fUtils->GetFormatPattern(pattern, 4);
    EXPECT_EQ(U8(pattern), "$" + kNbsp + "%.2f");
    fUtils->GetFormatPattern(pattern, 0);
    EXPECT_EQ(U8(pattern), "");
}

TEST_F(CalcenzaTest, ResultsAreFormattedPerFormat)
{
    const std::string dollar = "$" + kNbsp, euro = kEuro + kNbsp;
    // With an empty format, decimals 0 shows up to two places and drops trailing zeros: 1/3 gives
    // 0.33 and 2.5 stays 2.5. A positive count sets the places, so 1.23456 with 4 gives 1.2346.
    // The part after a semicolon formats negatives, here in parentheses.
    struct Case
    {
        const char* format;
        int32 decimals;
        double value;
        std::string text;
    } cases[] = {
        {"", 0, 1.0 / 3, "0.33"},
        {"FormatNone", 0, 2, "2"},
        {"", 0, 2.5, "2.5"},
        {"", 4, 1.23456, "1.2346"},
        {"", 0, 0.1 + 0.2, "0.3"},
        {"", 0, -1234.5, "-1234.5"},
        {"$ 1234;($ 1234)", 0, 999, dollar + "999"},
        {"$ 1,234;($ 1,234)", 0, -1234567, "(" + dollar + "1,234,567)"},
        {"$ 1,234;($ 1,234)", 0, 999, dollar + "999"},
        {"$ 1234.10;($ 1234.10)", 0, -5, "(" + dollar + "5.00)"},
        {"$ 1,234.10;($ 1,234.10)", 0, -1234.5, "(" + dollar + "1,234.50)"},
        {"$ 1,234.10;($ 1,234.10)", 0, 1234567.891, dollar + "1,234,567.89"},
        {"E 1,234", 0, -1234, euro + "-1,234"},
        {"E 1,234.10", 0, 1234.5, euro + "1,234.50"},
        {"Y 1,234", 0, 123, "\xC2\xA5" + kNbsp + "123"},
        {"1,234", 0, -123, "-123"},
        {"1,234", 0, 1234567, "1,234,567"},
        {"1,234.10", 0, 1234567.891, "1,234,567.89"},
        {"12%", 0, 12.4, "12%"},
        {"1.10%", 0, 3.14159, "3.14%"},
        {"1.234", 0, 1234567, "1.234.567"},
        {"1234,1", 0, 12.34, "12,3"},
        {"1.234,10", 0, 1234567.891, "1.234.567,89"},
        {"E 1.234,10", 0, 1234.5, euro + "1.234,50"},
        {"1,10%", 0, 7.5, "7,50%"},
        {"$1,234.10", 0, 1234567.5, "$ 1,234,567.50"},
        {"#,##", 0, 1, "#error"},
        // A zero, negative or too small to show, shows without a sign.
        {"", 0, -0.0, "0"},
        {"", 0, -2.7755575615628914e-17, "0"},
        {"", 3, -0.0004, "0"},
        {"1234", 0, -0.4, "0"},
        {"E 1,234.10", 0, -0.001, euro + "0.00"},
        {"$ 1234.10;($ 1234.10)", 0, -1e-17, dollar + "0.00"},
        {"$ 1234.10;($ 1234.10)", 0, -0.001, dollar + "0.00"},
        {"$ 1234.10;($ 1234.10)", 0, -0.005, "(" + dollar + "0.01)"},
        {"1.234,10", 0, -0.0001, "0,00"},
        {"", 0, -0.005, "-0.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formatted(fUtils, c.format, c.decimals, c.value), c.text) << c.format << " " << c.value;

    // Texts are as long as the value needs, with every group in place.
    const std::string huge = Formatted(fUtils, "1,234.10", 0, 1e300);
    EXPECT_EQ(huge.size(), 301u + 100u + 3u);
    EXPECT_EQ(std::count(huge.begin(), huge.end(), ','), 100);
    EXPECT_EQ(huge.substr(0, 6), "1,000,");
}

TEST_F(CalcenzaTest, HalvesShowAwayFromZeroInEveryFormat)
{
    // A half is decided on the value's shortest decimal text: exact binary halves (0.125) and decimal
    // halves stored just below (2.675, 127.175) both go away from zero; patterns and decimals stay.
    const std::string dollar = "$" + kNbsp, euro = kEuro + kNbsp;
    // Each half is paired with a value just below it, as 2.675 against 2.674999, so only true
    // halves go up. At one decimal, -0.04 shows without a sign, while -0.05 becomes -0.1.
    struct Case
    {
        const char* format;
        int32 decimals;
        double value;
        std::string text;
    } cases[] = {
        {"", 0, 0.125, "0.13"},
        {"", 0, -0.125, "-0.13"},
        {"", 0, 87.625, "87.63"},
        {"", 3, 0.0625, "0.063"},
        {"", 0, 1.005, "1.01"},
        {"", 0, 0.12499999999999999, "0.12"},
        {"E 1234.10", 0, 87.625, euro + "87.63"},
        {"E 1234.10", 0, 127.175, euro + "127.18"},
        {"E 1234.10", 0, 126.125, euro + "126.13"},
        {"$ 1234;($ 1234)", 0, -2.5, "(" + dollar + "3)"},
        {"$ 1234.10;($ 1234.10)", 0, -0.125, "(" + dollar + "0.13)"},
        {"$ 1,234.10;($ 1,234.10)", 0, 1234567.125, dollar + "1,234,567.13"},
        {"1234", 0, 2.5, "3"},
        {"1234", 0, -2.5, "-3"},
        {"1234", 0, 0.5, "1"},
        {"1234.10", 0, 2.675, "2.68"},
        {"1234.10", 0, 2.674999, "2.67"},
        {"1.1%", 0, 12.25, "12.3%"},
        {"1234,10", 0, 87.625, "87,63"},
        {"1.234,10", 0, 1234.125, "1.234,13"},
        {"1234.1", 0, -0.04, "0.0"},
        {"1234.1", 0, -0.05, "-0.1"},
        // Whole numbers of every size show as they are.
        {"1234", 0, 4503599627370495.5, "4503599627370496"},
        {"", 0, 9007199254740992.0, "9007199254740992"},
        {"1234.10", 0, 1e15, "1000000000000000.00"},
        {"1234", 0, 18014398509481988.0, "18014398509481988"},
    };
    // 18014398509481988 lies beyond 2^53 and must still print digit for digit. 4503599627370495.5
    // is itself a half and goes up to ...496.
    for (const Case& c : cases)
        EXPECT_EQ(Formatted(fUtils, c.format, c.decimals, c.value), c.text) << c.format << " " << c.value;
}

TEST_F(CalcenzaTest, FormatNamesNeverReachAPrintPattern)
{
    // A sample's currency sign and percent sign are literal text around the number.
    struct Case
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"%s1", "S 5%"}, {"%n5", "N 5%"}, {"%99999999f1", "F 5%"}, {"%s%s%n$1", "#error"}, {"5%", "5%"},
    };
    // Each name is formatted with the value 5 and must give exactly the text listed, so percent
    // sequences in a name come out as literal text or #error.
    for (const Case& c : cases)
        EXPECT_EQ(Formatted(fUtils, c.name, 0, 5), c.text) << c.name;
}

TEST_F(CalcenzaTest, NumberTextsAreNormalisedWithTheLocaleSeparator)
{
    // Dots and commas are read by the locale. In de_DE, 1.5 normalises to 15 because the dot
    // groups, while in fr_FR, 1,5 becomes 1.5. A text with no digits gives an empty string.
    struct Case
    {
        const char* text;
        icu::Locale locale;
        std::string normalised;
    } cases[] = {
        {"1.234,50 \xE2\x82\xAC", icu::Locale("de", "DE"), "1234.50"},
        {"$1,234.50", icu::Locale("en", "US"), "1234.50"},
        {"1,5", icu::Locale("fr", "FR"), "1.5"},
        {"1.5", icu::Locale("de", "DE"), "15"},
        {"n/a", icu::Locale("en", "US"), ""},
        {"-12 345", icu::Locale("en", "US"), "-12345"},
        // A number in parentheses is negative, as formats 1 to 4 write one.
        {"($\xC2\xA0" "5.00)", icu::Locale("en", "US"), "-5.00"},
        {"($ 1,234.50)", icu::Locale("en", "US"), "-1234.50"},
        {" (1.234,50 \xE2\x82\xAC) ", icu::Locale("de", "DE"), "-1234.50"},
        {"(-5)", icu::Locale("en", "US"), "-5"},
        {"(n/a)", icu::Locale("en", "US"), ""},
        {"(5) 3", icu::Locale("en", "US"), "53"},
        {"5 (est.)", icu::Locale("en", "US"), "5."},
    };
    // Parentheses make a number negative only when they enclose it. (5) 3 gives 53, and 5 (est.)
    // gives 5. with the stray dot kept.
    for (const Case& c : cases) {
        WideString text(W(c.text));
        fUtils->NormaliseNumberText(text, c.locale);
        EXPECT_EQ(U8(text), c.normalised) << c.text;
    }
}

/// The process runs in a German locale (decimal comma) while the object lives. When the machine has none
/// installed, one is made with localedef into a temporary folder and found through LOCPATH.
class GermanProcessLocale
{
public:
    GermanProcessLocale()
    {
        // The string setlocale returns may be overwritten by later calls, so it is copied at once.
        // A null result falls back to C.
        const char* previous = std::setlocale(LC_ALL, nullptr);
        fSavedLocale = previous ? previous : "C";
        // An installed locale is used as it is, and nothing is built.
        fActive = std::setlocale(LC_ALL, kName) != nullptr;
        if (fActive)
            return;
        fFolder.reset(new testkit::TempFolder("locale"));
        const std::string target = fFolder->File(kName);
        // Compiles the locale into a file named after it inside the temp folder, which LOCPATH is
        // pointed at next.
        const char* const argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        pid_t child = 0;
        if (::posix_spawnp(&child, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            fProblem = "localedef cannot be started";
            return;
        }
        int status = 0;
        ::waitpid(child, &status, 0); // warnings give a non-zero status with a usable locale
        // LOCPATH is set only after localedef ends, and setlocale is tried once more. If that
        // fails, Problem holds the message the test prints.
        fLocpath = std::make_unique<testkit::ScopedEnv>("LOCPATH", fFolder->Path());
        fActive = std::setlocale(LC_ALL, kName) != nullptr;
        if (!fActive)
            fProblem = "localedef made no usable de_DE.UTF-8 (are the locale sources of the 'locales' package there?)";
    }
    // The saved locale is restored first. Resetting fLocpath here restores LOCPATH before the
    // member destructors remove the temp folder.
    ~GermanProcessLocale()
    {
        std::setlocale(LC_ALL, fSavedLocale.c_str());
        fLocpath.reset();
    }

    bool Active() const { return fActive; }
    const std::string& Problem() const { return fProblem; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";
    std::string fSavedLocale;
    std::unique_ptr<testkit::ScopedEnv> fLocpath;
    std::unique_ptr<testkit::TempFolder> fFolder;
    bool fActive = false;
    std::string fProblem;
};

TEST_F(CalcenzaTest, NumbersReadInTheCLocaleWhateverTheProcessLocale)
{
    const GermanProcessLocale german;
    // The test stops with the reason when no usable locale exists, and checks that the C library
    // really uses a comma.
    ASSERT_TRUE(german.Active()) << german.Problem();
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    double value = 0;
    int32 decimals = -1;
    // ParseNumber accepts the dot whatever the process locale, and reports how many decimals it
    // read, here 2.
    EXPECT_EQ(fUtils->ParseNumber(W("-12.25"), value, &decimals), kSuccess);
    EXPECT_EQ(value, -12.25);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(fUtils->ParseNumber(W("-12,25"), value, &decimals), kCalcenzaNotANumberError);
    // Formatting also keeps the dot under the comma locale.
    EXPECT_EQ(Formatted(fUtils, "1234.10", 0, 2.5), "2.50");
    EXPECT_EQ(Formatted(fUtils, "", 3, 1234.5), "1234.5");
}

} // namespace
