#include "RepeatingBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The split of a sequence of letters as "leading|block|trailing".
std::string Split(const std::string& items)
{
    const std::vector<char> v(items.begin(), items.end());
    const RepeatingBlock::Split s = RepeatingBlock::Find(v, [](char a, char b) { return a == b; });
    return items.substr(0, static_cast<size_t>(s.leading)) + "|" +
           items.substr(static_cast<size_t>(s.leading), static_cast<size_t>(s.length)) + "|" +
           items.substr(static_cast<size_t>(s.trailingStart));
}

TEST(RepeatingBlockTest, SplitsIntoLeadingBlockAndTrailing)
{
    struct Case
    {
        const char* items;
        const char* split;
    };
    const Case cases[] = {
        {"HBBBF", "H|B|F"},       // the repetition is followed back to its first copy
        {"ABABC", "|AB|C"},
        {"ABC", "AB|C|"},         // no repetition: the last item repeats
        {"BBBB", "|BB|"},         // the longer block wins; a period of 1 is not tested
        {"AAAAAA", "|AAA|"},
        {"A", "|A|"},
        {"ABABAB", "|AB|"},
        {"ABABABAB", "|AB|"},     // ABAB is two copies of AB, so AB is the block
        {"ABCDABCD", "|ABCD|"},
        {"XABABY", "X|AB|Y"},
        {"AABB", "AA|B|"},        // among blocks of one length the latest repetition wins
        {"HABABABF", "H|AB|F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.items), c.split) << c.items;
}

} // namespace
