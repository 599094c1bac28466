/*
 * Checks that the class constants in AttributeClassIDs.h and the AttributeCatalogue agree. Every
 * k<Name>AttrBoss listed in kNamed must be the class of the catalogue entry named <Name>. Every
 * catalogue entry must appear in the list exactly once. Together the two tests keep the list and
 * the catalogue the same size with the same entries, so a new catalogue entry needs both a
 * constant in the header and a line here.
 */
#include "AttributeCatalogue.h"
#include "AttributeClassIDs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Named
{
    // The class constant as the header defines it.
    uint32 cls;
    // The name as the macro spelled it, which is compared with the catalogue entry's name.
    const char* name;
};

// Ties each k<Name>AttrBoss to the catalogue entry called <Name>.
#define N(name) Named{k##name##AttrBoss, #name}
// N(PointSize) expands to Named{kPointSizeAttrBoss, "PointSize"}, so the constant and its string
// come from one token and cannot differ. The order of the list does not matter.
const Named kNamed[] = {
    N(PointSize), N(AutoLeading), N(Leading), N(SpaceBefore), N(SpaceAfter), N(CJKSetting422D), N(CJKSetting422E),
    N(CJKSetting4231), N(CJKSetting4232), N(CJKSetting4235), N(CJKSetting4238), N(CJKSetting4239),
    N(CJKSetting423A), N(CJKSetting423B), N(CJKSetting423C), N(CJKSetting423E), N(CJKSetting423F),
    N(CJKSetting4247), N(CJKSetting4252), N(CJKSetting4253), N(CJKSetting425E), N(CJKSetting425F),
    N(CJKSetting4260), N(CJKSetting427D), N(CJKSetting427E), N(CJKSetting427F), N(CJKSetting4280),
    N(CJKSetting4281), N(CJKSetting42AD), N(CJKSetting42AE), N(CellStrokeLeftWeight), N(CellStrokeRightWeight),
    N(CellStrokeTopWeight), N(CellStrokeBottomWeight), N(CellStrokeLeftType), N(CellStrokeRightType),
    N(CellStrokeTopType), N(CellStrokeBottomType), N(CellStrokeLeftColor), N(CellStrokeRightColor),
    N(CellStrokeTopColor), N(CellStrokeBottomColor), N(CellStrokeLeftTint), N(CellStrokeRightTint),
    N(CellStrokeTopTint), N(CellStrokeBottomTint), N(CellStrokeLeftOverprint), N(CellStrokeRightOverprint),
    N(CellStrokeTopOverprint), N(CellStrokeBottomOverprint), N(CellStrokeLeftGapColor), N(CellStrokeRightGapColor),
    N(CellStrokeTopGapColor), N(CellStrokeBottomGapColor), N(CellStrokeLeftGapTint), N(CellStrokeRightGapTint),
    N(CellStrokeTopGapTint), N(CellStrokeBottomGapTint), N(CellStrokeLeftGapOverprint),
    N(CellStrokeRightGapOverprint), N(CellStrokeTopGapOverprint), N(CellStrokeBottomGapOverprint),
    N(CellStrokeLeftDrawOrder), N(CellStrokeRightDrawOrder), N(CellStrokeTopDrawOrder),
    N(CellStrokeBottomDrawOrder), N(ColumnWidth), N(RowStrokeCountFirst), N(RowStrokeCountNext),
    N(RowStrokeWeightFirst), N(RowStrokeWeightNext), N(RowStrokeTypeFirst), N(RowStrokeTypeNext),
    N(RowStrokeColorFirst), N(RowStrokeColorNext), N(RowStrokeTintFirst), N(RowStrokeTintNext),
    N(RowStrokeOverprintFirst), N(RowStrokeOverprintNext), N(RowStrokeGapColorFirst), N(RowStrokeGapColorNext),
    N(RowStrokeGapTintFirst), N(RowStrokeGapTintNext), N(RowStrokeGapOverprintFirst), N(RowStrokeGapOverprintNext),
    N(RowStrokeSkipFirst), N(RowStrokeSkipLast), N(RowFillCountFirst), N(RowFillCountNext), N(RowFillColorFirst),
    N(RowFillColorNext), N(RowFillTintFirst), N(RowFillTintNext), N(RowFillOverprintFirst), N(RowFillOverprintNext),
    N(RowFillSkipFirst), N(RowFillSkipLast), N(ColumnStrokeCountFirst), N(ColumnStrokeCountNext),
    N(ColumnStrokeWeightFirst), N(ColumnStrokeWeightNext), N(ColumnStrokeTypeFirst), N(ColumnStrokeTypeNext),
    N(ColumnStrokeColorFirst), N(ColumnStrokeColorNext), N(ColumnStrokeTintFirst), N(ColumnStrokeTintNext),
    N(ColumnStrokeOverprintFirst), N(ColumnStrokeOverprintNext), N(ColumnStrokeGapColorFirst),
    N(ColumnStrokeGapColorNext), N(ColumnStrokeGapTintFirst), N(ColumnStrokeGapTintNext),
    N(ColumnStrokeGapOverprintFirst), N(ColumnStrokeGapOverprintNext), N(ColumnStrokeSkipFirst),
    N(ColumnStrokeSkipLast), N(ColumnFillCountFirst), N(ColumnFillCountNext), N(ColumnFillColorFirst),
    N(ColumnFillColorNext), N(ColumnFillTintFirst), N(ColumnFillTintNext), N(ColumnFillOverprintFirst),
    N(ColumnFillOverprintNext), N(ColumnFillSkipFirst), N(ColumnFillSkipLast),
};
#undef N

} // namespace

TEST(AttributeClassIDsTest, EachNameIsTheClassOfTheCatalogueEntryOfThatName)
{
    for (const Named& n : kNamed) {
        // Looks the class up in the catalogue; a class the catalogue does not know gives null and
        // stops the test with the class printed in hex.
        const AttributeCatalogue::Entry* e = AttributeCatalogue::Find(ClassID(n.cls));
        ASSERT_NE(e, nullptr) << n.name << " names a class outside the catalogue: " << std::hex << n.cls;
        // The entry found for the class must carry exactly the name of its constant.
        EXPECT_STREQ(e->name, n.name) << std::hex << n.cls;
    }
}

TEST(AttributeClassIDsTest, EveryCatalogueEntryHasOneName)
{
    std::set<std::string> named;
    for (const Named& n : kNamed)
        EXPECT_TRUE(named.insert(n.name).second) << n.name << " named twice";
    for (const AttributeCatalogue::Entry& e : AttributeCatalogue::Entries())
        EXPECT_EQ(named.count(e.name), 1u) << e.name << " has no name in AttributeClassIDs.h";
    // With no duplicates and every entry covered, equal sizes also mean the list has no names the
    // catalogue lacks.
    EXPECT_EQ(named.size(), AttributeCatalogue::Entries().size());
}
