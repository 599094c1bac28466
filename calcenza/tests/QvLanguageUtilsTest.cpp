/*
 * Tests the language utilities and how Calcenza registers itself. They check that host language
 * codes map to rows of a language table and that rows map back to locale codes and names. They
 * check that the language list is translated, sorted and appended to what the caller passes in,
 * and that a text's language is read from its language attribute. Each test that reads a row
 * starts it at -1, so a call that writes nothing can be told apart from one that writes.
 */
#include "CalcenzaTestSupport.h"

#include "ObjectModel.h"
#include "TableFixture.h"
#include "TextRange.h"
#include "TextUtils.h"

#include <algorithm>

namespace {

// Packs the region into the high byte and the language into the low byte of a 16-bit code. The
// region passes through int8 and uint8 first, so a negative region keeps only its low byte:
// language 13 with region 2 gives 525, and with region -3 it gives 253 << 8 | 13, read back as an
// int16.
int16 HostLanguage(int language, int region = 0)
{
    return static_cast<int16>(static_cast<uint16>((static_cast<uint8>(static_cast<int8>(region)) << 8) | language));
}

TEST_F(CalcenzaTest, LoadsAndRegistersItsUtilities)
{
    // Exactly one plug-in must be loaded, and both implementations must be registered by it and be
    // the ones bound to the utils boss's two interfaces; a missing ID is printed in hex.
    ASSERT_EQ(Host::LoadedPlugIns().size(), 1u);
    EXPECT_EQ(Host::LoadedPlugIns()[0].name, "Calcenza");
    EXPECT_EQ(Host::LoadedPlugIns()[0].id, PluginID(kCalcenzaPluginID));
    const auto impls = ObjectModel::Instance().RegisteredBy(PluginID(kCalcenzaPluginID));
    for (uint32 id : {kCalcenzaFormulaUtilsImpl, kQvLanguageUtilsImpl})
        EXPECT_NE(std::find(impls.begin(), impls.end(), ImplementationID(id)), impls.end()) << std::hex << id;
    ClassDefinition utils;
    ASSERT_TRUE(ObjectModel::Instance().FindClass(ClassID(kUtilsBoss), utils));
    EXPECT_EQ(utils.interfaces[PMIID(IID_ICALCENZAFORMULAUTILS)], ImplementationID(kCalcenzaFormulaUtilsImpl));
    EXPECT_EQ(utils.interfaces[PMIID(IID_IQVLANGUAGEUTILS)], ImplementationID(kQvLanguageUtilsImpl));
}

TEST_F(CalcenzaTest, HostLanguagesMapToRows)
{
    struct Case
    {
        int language, region, row;
    } cases[] = {
        {13, 2, 42},  {13, 9, 43},  {13, 0, 43},  {13, -3, 43}, {38, 2, 111}, {38, 14, 118}, {38, 99, 117},
        {30, 1, 82},  {30, 0, 83},  {30, -1, 83}, {1, 0, 0},    {2, 5, 0},     {33, 0, 94},   {71, 0, 94},
        {0, 0, 43},   {0, 7, 43},   {250, 0, 43}, {88, 0, 134}, {12, 2, 31},   {12, 0, 32},   {19, 2, 57},
        {18, 5, 51},  {32, 2, 91},  {39, 2, 121}, {25, 2, 68},  {16, 0, 14},   {87, 0, 20},
    };
    // Each case checks the row two ways, through the returned value and through the out-parameter.
    // The cases show that the region changes the row for some languages but not for others, that
    // regions 0 and negative ones fall on the same row as an unmatched region, and that languages
    // 0 and 250 give 43, the row GetDefaultLanguage reports.
    for (const Case& c : cases) {
        int16 row = -1;
        EXPECT_EQ(fLanguages->IndexOfHostLanguage(HostLanguage(c.language, c.region), row), c.row)
            << c.language << "/" << c.region;
        EXPECT_EQ(row, c.row);
    }
    int16 row = -1;
    EXPECT_EQ(fLanguages->GetDefaultLanguage(row), 43);
    EXPECT_EQ(row, 43);
}

TEST_F(CalcenzaTest, RowsGiveCodesAndNamesWithinTheTableOnly)
{
    WideString language(W("xx")), country(W("YY"));
    fLanguages->GetLocaleCodes(27, language, country);
    EXPECT_EQ(U8(language), "zh");
    // The prefilled "YY" is replaced by an empty country, so a row without a country still writes
    // it.
    EXPECT_EQ(U8(country), "");
    fLanguages->GetLocaleCodes(60, language, country);
    EXPECT_EQ(U8(language), "haw");
    EXPECT_EQ(U8(country), "US");

    // Rows -1 and 135 lie outside the table, and the calls must leave all three prefilled "keep"
    // outputs untouched; row 134 is still inside it.
    for (int16 bad : {int16(-1), int16(135)}) {
        WideString l(W("keep")), c(W("keep"));
        PMString name("keep", PMString::kDontTranslateDuringCall);
        fLanguages->GetLocaleCodes(bad, l, c);
        fLanguages->GetLanguageName(bad, name);
        EXPECT_EQ(U8(l) + U8(c) + U8(name), "keepkeepkeep") << bad;
    }
    PMString name;
    fLanguages->GetLanguageName(134, name);
    EXPECT_EQ(U8(name), "Welsh");
}

TEST_F(CalcenzaTest, LanguageListIsTranslatedSortedAndAppended)
{
    AddTranslation("German (German)", "Deutsch");
    AddTranslation("Afrikaans", "Zulu-ish");
    K2Vector<PMString> list{PMString("c"), PMString("b"), PMString("a")};
    fLanguages->FillLanguageList(list);
    // The three entries passed in stay first and unsorted, followed by 135 appended names, one per
    // row 0 to 134, sorted by their translated text, so "Afrikaans" translated as "Zulu-ish" lands
    // last.
    ASSERT_EQ(list.size(), 138u);
    EXPECT_EQ(U8(list[0]) + U8(list[1]) + U8(list[2]), "cba");
    EXPECT_TRUE(std::is_sorted(list.begin() + 3, list.end()));
    EXPECT_EQ(U8(list[3]), "Albanian");
    EXPECT_EQ(U8(list.back()), "Zulu-ish");
    EXPECT_NE(std::find(list.begin(), list.end(), PMString("Deutsch")), list.end());

    int16 row = -1;
    fLanguages->IndexOfLanguageName(PMString("Deutsch"), row);
    EXPECT_EQ(row, 55);
    row = -1;
    // Lookup goes by the translated name, so the untranslated one is no longer found and row stays
    // -1; the next call then overwrites it with 134.
    fLanguages->IndexOfLanguageName(PMString("German (German)"), row); // the key is no longer the name
    EXPECT_EQ(row, -1);
    fLanguages->IndexOfLanguageName(PMString("Welsh"), row);
    EXPECT_EQ(row, 134);
}

TEST_F(CalcenzaTest, LanguageOfTextComesFromItsLanguageAttribute)
{
    // Only cell (0,0) gets a language attribute, and it is the same code the case table maps to
    // row 57.
    auto fx = testkit::TableFixtureBuilder(std::vector<std::vector<std::string>>{{"x", "y"}})
                  .CellLanguage(GridAddress(0, 0), HostLanguage(19, 2))
                  .Build();
    InterfacePtr<ITextModel> text = fx->Text();
    int32 start = -1, end = -1;
    fUtils->GetCellTextRange(fx->Table(), GridAddress(0, 0), start, end);
    int16 row = -1;
    EXPECT_TRUE(fLanguages->GetLanguageOfText(TextRange(text, start, 1), row));
    EXPECT_EQ(row, 57);

    fUtils->GetCellTextRange(fx->Table(), GridAddress(0, 1), start, end);
    row = -1;
    EXPECT_FALSE(fLanguages->GetLanguageOfText(TextRange(text, start, 1), row));
    EXPECT_FALSE(fLanguages->GetLanguageOfText(TextRange(text, 1000, 1), row));
    EXPECT_FALSE(fLanguages->GetLanguageOfText(TextRange(), row));
    // After the three failing lookups (a cell without the attribute, an index past the text, an
    // empty range), row is still -1, so none of them wrote it.
    EXPECT_EQ(row, -1);
}

} // namespace
