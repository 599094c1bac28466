/*
 * Maps the host application's language IDs, and the language attribute of a text range, onto a
 * fixed table of 135 rows. Each row has an English display key, an ISO language code and a country
 * code, and its index equals its fID because the constructor copies the rows in order. A host ID
 * is split into a language byte and a signed region byte. PlainLanguages gives one row per
 * language; RegionalLanguages picks a row by region, with a fallback. Any ID that neither map
 * holds lands on row 43. A text range is resolved by reading the language attribute at its start
 * and then going through the same ID lookup.
 */
#include "IQvLanguageUtils.h"

#include "CPMUnknown.h"
#include "IAttributeStrand.h"
#include "ILanguage.h"
#include "ITextAttrUID.h"
#include "ITextModel.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "LanguageItem.h"
#include "PersistUtils.h"
#include "TextRange.h"

#include <algorithm>
#include <map>

// The display name is stored as an untranslated key; it stays that way until a caller translates a
// copy.
LanguageItem::LanguageItem(int16 id, const char* displayName, const char* languageCode, const char* countryCode)
    : fID(id), fDisplayName(displayName), fLanguageCode(languageCode), fCountryCode(countryCode)
{
}

namespace {

struct LanguageRow
{
    const char* name;
    const char* language;
    const char* country;
};

// The row order is the index space of fID and of every row number in the maps below. Inserting or
// reordering a row shifts every row those maps name; the static_assert catches a change in count
// but not a reorder.
const LanguageRow kLanguageRows[] = {
    {"Afrikaans", "af", "ZA"},
    {"Albanian", "sq", "AL"},
    {"Amharic", "am", "ET"},
    {"Arabic (Algeria)", "ar", "DZ"},
    {"Arabic (Bahrain)", "ar", "BH"},
    {"Arabic (Egypt)", "ar", "EG"},
    {"Arabic (Iraq)", "ar", "IQ"},
    {"Arabic (Jordan)", "ar", "JO"},
    {"Arabic (Kuwait)", "ar", "KW"},
    {"Arabic (Lebanon)", "ar", "LB"},
    {"Arabic (Libya)", "ar", "LY"},
    {"Arabic (Morocco)", "ar", "MA"},
    {"Arabic (Oman)", "ar", "OM"},
    {"Arabic (Qatar)", "ar", "QA"},
    {"Arabic (Saudi Arabia)", "ar", "SA"},
    {"Arabic (Syria)", "ar", "SY"},
    {"Arabic (Sudan)", "ar", "SD"},
    {"Arabic (Tunisia)", "ar", "TN"},
    {"Arabic (U.A.E)", "ar", "AE"},
    {"Arabic (Yemen)", "ar", "YE"},
    {"Armenian", "hy", "AM"},
    {"Assamese", "as", "IN"},
    {"Basque", "eu", "ES"},
    {"Bengali", "bn", "IN"},
    {"Bulgarian", "bg", "BG"},
    {"Byelorussian (Belarusian)", "be", "BY"},
    {"Catalan", "ca", "ES"},
    {"Chinese", "zh", ""},
    {"Croatian", "hr", "HR"},
    {"Czech", "cs", "CZ"},
    {"Danish", "da", "DK"},
    {"Dutch (Belgian)", "nl", "BE"},
    {"Dutch (Netherlands)", "nl", "NL"},
    {"English (Australian)", "en", "AU"},
    {"English (Canadian)", "en", "CA"},
    {"English (Hong Kong SAR)", "en", "HK"},
    {"English (India)", "en", "IN"},
    {"English (Ireland)", "en", "IE"},
    {"English (New Zealand)", "en", "NZ"},
    {"English (Philippines)", "en", "PH"},
    {"English (Singapore)", "en", "SG"},
    {"English (South Africa)", "en", "ZA"},
    {"English (UK)", "en", "GB"},
    {"English (USA)", "en", "US"},
    {"English (Zimbabwe)", "en", "ZW"},
    {"Estonian", "et", "EE"},
    {"Faeroese", "fo", "FO"},
    {"Finnish", "fi", "FI"},
    {"French (Belgian)", "fr", "BE"},
    {"French (Canadian)", "fr", "CA"},
    {"French (French)", "fr", "FR"},
    {"French (Luxembourg)", "fr", "LU"},
    {"French (Swiss)", "fr", "CH"},
    {"Galician", "gl", "ES"},
    {"German (Austrian)", "de", "AT"},
    {"German (German)", "de", "DE"},
    {"German (Luxembourg)", "de", "LU"},
    {"German (Swiss)", "de", "CH"},
    {"Greek", "el", "GR"},
    {"Gujarati", "gu", "IN"},
    {"Hawaiian", "haw", "US"},
    {"Hebrew", "he", "IL"},
    {"Hindi", "hi", "IN"},
    {"Hungarian", "hu", "HU"},
    {"Icelandic", "is", "IS"},
    {"Indonesian", "id", "ID"},
    {"Irish", "ga", "IE"},
    {"Italian (Italy)", "it", "IT"},
    {"Italian (Swiss)", "it", "CH"},
    {"Japanese", "ja", "JP"},
    {"Kannada", "kn", "IN"},
    {"Kazakh", "kk", "KZ"},
    {"Konkani", "kok", "IN"},
    {"Korean", "ko", "KR"},
    {"Latvian", "lv", "LV"},
    {"Lithuanian", "lt", "LT"},
    {"Macedonian", "mk", "MK"},
    {"Malay", "ms", "MY"},
    {"Malay (Brunei Darussalam)", "ms", "BN"},
    {"Malayalam", "ml", "IN"},
    {"Maltese", "mt", "MT"},
    {"Marathi", "mr", "IN"},
    {"Norwegian (Bokmal)", "nb", "NO"},
    {"Norwegian (Nynorsk)", "nn", "NO"},
    {"Oriya", "or", "IN"},
    {"Oromo (Ethiopia)", "om", "ET"},
    {"Oromo (Kenya)", "om", "KE"},
    {"Pashto", "ps", "AF"},
    {"Persian (Afganistan)", "fa", "AF"},
    {"Persian (Iran)", "fa", "IR"},
    {"Polish", "pl", "PL"},
    {"Portuguese (Brazilian)", "pt", "BR"},
    {"Portuguese (Portugal)", "pt", "PT"},
    {"Punjabi", "pa", "IN"},
    {"Romanian", "ro", "RO"},
    {"Russian (Russian)", "ru", "RU"},
    {"Russian (Ukraine)", "ru", "UA"},
    {"Serbian (Cyrillic)", "sr", "RS"},
    {"Slovak", "sk", "SK"},
    {"Slovenian", "sl", "SI"},
    {"Somali", "so", "SO"},
    {"Spanish (Argentina)", "es", "AR"},
    {"Spanish (Bolivia)", "es", "BO"},
    {"Spanish (Chile)", "es", "CL"},
    {"Spanish (Colombia)", "es", "CO"},
    {"Spanish (Costa Rica)", "es", "CR"},
    {"Spanish (Dominican Republic)", "es", "DO"},
    {"Spanish (Ecuador)", "es", "EC"},
    {"Spanish (El Salvador)", "es", "SV"},
    {"Spanish (Guatemala)", "es", "GT"},
    {"Spanish (Honduras)", "es", "HN"},
    {"Spanish (Mexican)", "es", "MX"},
    {"Spanish (Nicaragua)", "es", "NI"},
    {"Spanish (Panama)", "es", "PA"},
    {"Spanish (Paraguay)", "es", "PY"},
    {"Spanish (Peru)", "es", "PE"},
    {"Spanish (Puerto Rico)", "es", "PR"},
    {"Spanish (Spain)", "es", "ES"},
    {"Spanish (Uruguay)", "es", "UY"},
    {"Spanish (Venezuela)", "es", "VE"},
    {"Swahili", "sw", "KE"},
    {"Swedish (Finland)", "sv", "FI"},
    {"Swedish (Sweden)", "sv", "SE"},
    {"Tamil", "ta", "IN"},
    {"Telugu", "te", "IN"},
    {"Thai", "th", "TH"},
    {"Tigrigna (Eritrea)", "ti", "ER"},
    {"Tigrigna (Ethiopia)", "ti", "ET"},
    {"Turkish", "tr", "TR"},
    {"Ukrainian", "uk", "UA"},
    {"Urdu", "ur", "IN"},
    {"Uzbek (Cyrillic)", "uz", ""},
    {"Uzbek (Latin)", "uz", ""},
    {"Vietnamese", "vi", "VN"},
    {"Welsh", "cy", "GB"},
};

constexpr int16 kLanguageCount = static_cast<int16>(sizeof(kLanguageRows) / sizeof(kLanguageRows[0]));
// The maps below name rows up to 134, and kLanguageCount bounds the constructor's loop, so the
// count is pinned here.
static_assert(kLanguageCount == 135, "the language table has 135 rows");

// Row 43 is en/US. It is used when the language byte is 0, when a language appears in neither map,
// and by GetDefaultLanguage.
constexpr int16 kDefaultLanguageRow = 43;

/// A host language whose rows differ by region: the row of each listed region, and of every other region.
struct RegionalLanguage
{
    std::map<int16, int16> regions;
    int16 otherRegions;
};

/// Host language (low byte) → row, for the languages that map to one row whatever the region.
const std::map<int16, int16>& PlainLanguages()
{
    // Several host languages share a row: 1 and 2 both give row 0, and 33 and 71 both give row 94.
    // A language listed here is never looked up in RegionalLanguages.
    static const std::map<int16, int16> rows = {
        {1, 0},    {2, 0},    {3, 1},    {16, 14},  {87, 20},  {44, 21},  {4, 22},   {46, 23},  {5, 24},
        {6, 25},   {7, 26},   {8, 27},   {9, 28},   {10, 29},  {11, 30},  {14, 45},  {15, 46},  {17, 47},
        {50, 53},  {20, 58},  {52, 59},  {21, 61},  {53, 62},  {22, 63},  {23, 64},  {24, 65},  {26, 69},
        {54, 70},  {56, 71},  {59, 72},  {27, 73},  {28, 74},  {29, 75},  {61, 76},  {62, 77},  {63, 79},
        {64, 80},  {66, 81},  {69, 84},  {31, 90},  {70, 93},  {33, 94},  {71, 94},  {34, 95},  {37, 97},
        {35, 98},  {36, 99},  {76, 120}, {78, 123}, {80, 124}, {40, 125}, {41, 128}, {42, 129}, {85, 130},
        {43, 133}, {88, 134},
    };
    return rows;
}

/// Host language (low byte) → rows by region (high byte, signed).
const std::map<int16, RegionalLanguage>& RegionalLanguages()
{
    // Worked example: host ID 0x020D has language byte 13 and region byte 2, and entry 13's region
    // map gives row 42. The same language with region 9 is not listed, so it falls to
    // otherRegions, which is row 43.
    static const std::map<int16, RegionalLanguage> rows = {
        {12, {{{2, 31}}, 32}},
        {13, {{{3, 33}, {4, 34}, {6, 37}, {5, 38}, {13, 39}, {7, 41}, {2, 42}, {12, 44}}, 43}},
        {18, {{{2, 48}, {3, 49}, {5, 51}, {4, 52}}, 50}},
        {19, {{{3, 54}, {4, 56}, {2, 57}}, 55}},
        {25, {{{2, 68}}, 67}},
        {30, {{{1, 82}}, 83}},
        {32, {{{2, 91}}, 92}},
        {38,
         {{{11, 101}, {16, 102}, {13, 103}, {9, 104}, {5, 105}, {7, 106}, {12, 107}, {17, 108}, {4, 109},
           {18, 110}, {2, 111}, {19, 112}, {6, 113}, {15, 114}, {10, 115}, {20, 116}, {14, 118}, {8, 119}},
          117}},
        {39, {{{2, 121}}, 122}},
    };
    return rows;
}

// Works on a copy, so the untranslated key stored in fItems never changes.
PMString Translated(const PMString& key)
{
    PMString copy(key);
    copy.Translate();
    return copy;
}

} // namespace

/// The language table on the utilities boss.
class QvLanguageUtils : public CPMUnknown<IQvLanguageUtils>
{
public:
    explicit QvLanguageUtils(IPMUnknown* boss);

    bool16 GetLanguageOfText(const TextRange& range, int16& row) const override;
    int16 IndexOfHostLanguage(int16 hostLanguageID, int16& row) const override;
    void FillLanguageList(K2Vector<PMString>& list) const override;
    void GetLocaleCodes(int16 row, WideString& languageCode, WideString& countryCode) const override;
    void GetLanguageName(int16 row, PMString& name) const override;
    void IndexOfLanguageName(const PMString& name, int16& row) const override;
    int16 GetDefaultLanguage(int16& row) const override;

private:
    // Guards every getter that indexes by row. An out-of-range row makes those getters leave their
    // outputs untouched.
    bool IsRow(int16 row) const { return row >= 0 && row < fItems.Length(); }

    K2Vector<LanguageItem> fItems;
};

CREATE_PMINTERFACE(QvLanguageUtils, kQvLanguageUtilsImpl);

QvLanguageUtils::QvLanguageUtils(IPMUnknown* boss) : CPMUnknown<IQvLanguageUtils>(boss)
{
    fItems.reserve(kLanguageCount);
    for (int16 i = 0; i < kLanguageCount; ++i)
        fItems.emplace_back(i, kLanguageRows[i].name, kLanguageRows[i].language, kLanguageRows[i].country);
}

bool16 QvLanguageUtils::GetLanguageOfText(const TextRange& range, int16& row) const
{
    ITextModel* model = range.GetTextModel();
    // Returns kFalse and leaves row unchanged in any of these cases: there is no model, the range
    // is invalid, the strand or the language attribute is missing, or the attribute's UID does not
    // resolve to a language in the model's database.
    if (!model || !range.IsValid())
        return kFalse;
    InterfacePtr<IAttributeStrand> strand(model, PMIID(IID_ITEXTATTRIBUTES));
    if (!strand)
        return kFalse;
    // Only the attribute at the start of the range is read, so a range spanning several languages
    // reports the first one.
    InterfacePtr<ITextAttrUID> attr(static_cast<ITextAttrUID*>(
        strand->QueryAttributeAt(range.Start(), ClassID(kLanguageAttrBoss), PMIID(IID_ITEXTATTRUID))));
    if (!attr)
        return kFalse;
    const UID languageUID = attr->GetUIDData();
    IDataBase* db = ::GetDataBase(model);
    if (!languageUID.IsValid() || !db)
        return kFalse;
    InterfacePtr<ILanguage> language(db, languageUID, PMIID(IID_ILANGUAGE));
    if (!language)
        return kFalse;
    // The lookup always writes row, falling back to the default. So kTrue means row holds a real
    // row even for a host language the table does not list.
    IndexOfHostLanguage(language->GetLanguageID(), row);
    return kTrue;
}

int16 QvLanguageUtils::IndexOfHostLanguage(int16 hostLanguageID, int16& row) const
{
    // Going through uint16 makes the shifts act on the bit pattern. The high byte is then read as
    // int8, so 0xFF becomes region -1 when it is compared with the region keys.
    const uint16 id = static_cast<uint16>(hostLanguageID);
    const int16 language = static_cast<int16>(id & 0xFF);
    const int16 region = static_cast<int8>(static_cast<uint8>(id >> 8));
    // Language byte 0 yields the default row whatever the region byte holds.
    if (language == 0)
        return GetDefaultLanguage(row);

    // Set first, so an ID found in neither map still returns the default row.
    row = kDefaultLanguageRow;
    const auto plain = PlainLanguages().find(language);
    if (plain != PlainLanguages().end()) {
        row = plain->second;
    } else {
        const auto regional = RegionalLanguages().find(language);
        if (regional != RegionalLanguages().end()) {
            const auto inRegion = regional->second.regions.find(region);
            row = inRegion != regional->second.regions.end() ? inRegion->second : regional->second.otherRegions;
        }
    }
    return row;
}

void QvLanguageUtils::FillLanguageList(K2Vector<PMString>& list) const
{
    K2Vector<PMString> names;
    names.reserve(fItems.size());
    for (const LanguageItem& item : fItems)
        names.push_back(Translated(item.fDisplayName));
    // Sorts with PMString's operator< on the translated names; stable_sort keeps table order among
    // equal names. The result is appended, so the caller's existing entries stay in front.
    std::stable_sort(names.begin(), names.end(),
                     [](const PMString& a, const PMString& b) { return a < b; });
    list.insert(list.end(), names.begin(), names.end());
}

void QvLanguageUtils::GetLocaleCodes(int16 row, WideString& languageCode, WideString& countryCode) const
{
    if (!IsRow(row))
        return;
    languageCode = fItems[row].fLanguageCode;
    // Chinese and both Uzbek rows carry an empty country code, which is handed back as it is.
    countryCode = fItems[row].fCountryCode;
}

void QvLanguageUtils::GetLanguageName(int16 row, PMString& name) const
{
    // Hands back the untranslated key, unlike FillLanguageList, which yields translated names.
    if (IsRow(row))
        name = fItems[row].fDisplayName;
}

void QvLanguageUtils::IndexOfLanguageName(const PMString& name, int16& row) const
{
    for (const LanguageItem& item : fItems) {
        // Compares against translated names, the form FillLanguageList produces, so a name picked
        // from that list maps back to its row. The first match wins, and an unmatched name leaves
        // row unchanged.
        if (Translated(item.fDisplayName) == name) {
            row = item.fID;
            return;
        }
    }
}

int16 QvLanguageUtils::GetDefaultLanguage(int16& row) const
{
    row = kDefaultLanguageRow;
    return row;
}
