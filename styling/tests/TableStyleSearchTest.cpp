/*
 * Tests the repeating-block search and its layout on strings of letters, one letter per record,
 * where records match when they are equal. Find turns a string into a Split: the number of leading
 * records, the length of the repeating block, and where the trailing records start. Lay spreads
 * that split over a target count of positions, records which record lands where, and checks that
 * positions arrive in order.
 */
#include "TableStyleSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TableStyleSearch::Split;

std::vector<char> Records(const std::string& letters)
{
    return std::vector<char>(letters.begin(), letters.end());
}

Split Find(const std::string& letters)
{
    // The matcher gets a later record and an earlier one, and two letters match only when they are
    // equal.
    return RepeatingBlock::Find(Records(letters), [](char later, char earlier) { return later == earlier; });
}

std::string Lay(const std::string& letters, int32 count)
{
    const std::vector<char> records = Records(letters);
    // Every position starts as '.', so any position the layout never visits shows as '.' in the
    // result.
    std::string out(static_cast<size_t>(count), '.');
    int32 expected = 0;
    TableStyleSearch::LayRepeatingBlock(records, Find(letters), count, [&](int32 position, char record) {
        // The expected position counts up from 0, so a skipped, repeated or out-of-order position
        // fails the test.
        EXPECT_EQ(position, expected++) << "positions in order, each once";
        out[static_cast<size_t>(position)] = record;
    });
    return out;
}

TEST(TableStyleSearch, FindsTheLongestPrimitiveBlockEndingFurthestRight)
{
    struct Case
    {
        const char* records;
        int32 leading, length, trailingStart;
    };
    // For example, "HABABF" gives 1 leading record (H), a block of 2 (AB) and trailing records
    // from index 5 (F), while in "HBF" the block is the F itself and nothing trails.
    const Case cases[] = {
        {"HABABF", 1, 2, 5}, {"ABCD", 3, 1, 4},   {"AAAA", 0, 2, 4},    {"HAAA", 1, 1, 4},
        {"ABABAB", 0, 2, 6}, {"HAAAAAF", 2, 2, 6}, {"AABAAB", 0, 3, 6}, {"ABCABCX", 0, 3, 6},
        {"A", 0, 1, 1},      {"AB", 1, 1, 2},      {"HBF", 2, 1, 3},     {"HAAF", 1, 1, 3},
    };
    for (const Case& c : cases) {
        const Split found = Find(c.records);
        EXPECT_EQ(found.leading, c.leading) << c.records;
        EXPECT_EQ(found.length, c.length) << c.records;
        EXPECT_EQ(found.trailingStart, c.trailingStart) << c.records;
    }
}

TEST(TableStyleSearch, LaysLeadingBlockAndTrailingRecordsOntoAnyCount)
{
    struct Case
    {
        const char* records;
        int32 count;
        const char* laid;
    };
    // For example, "HABABF" onto 8 keeps H, repeats AB to fill and ends with F; onto 2 only H and
    // F fit; "HBF" onto 6 repeats its block F.
    const Case cases[] = {
        {"HABABF", 8, "HABABABF"}, {"HABABF", 9, "HABABABAF"}, {"HABABF", 2, "HF"}, {"HABABF", 1, "H"},
        {"AB", 5, "ABBBB"},        {"HAAAAAF", 2, "HA"},       {"HBF", 6, "HBFFFF"}, {"HAAF", 6, "HAAAAF"},
        {"A", 4, "AAAA"},          {"HABABF", 0, ""},          {"HABABF", 6, "HABABF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lay(c.records, c.count), c.laid) << c.records << " onto " << c.count;
}

} // namespace
