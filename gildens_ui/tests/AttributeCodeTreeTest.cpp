#include "AttributeCodeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using namespace AttributeCodeTree;

namespace {

K2Vector<int32> V(std::initializer_list<int32> codes)
{
    return K2Vector<int32>(codes);
}

} // namespace

TEST(AttributeCodeTreeTest, HoldsEachOfItsCodesOnceUnderThreeRoots)
{
    std::set<int32> codes;
    std::map<int32, int32> perRoot;
    int32 groups = 0;
    for (int32 i = 0; i < CountNodes(); ++i) {
        const Node& n = Nodes()[i];
        EXPECT_TRUE(codes.insert(n.code).second) << "code " << n.code << " occurs twice";
        EXPECT_EQ(Find(n.code), &n);
        EXPECT_GE(n.code, 0);
        EXPECT_LE(n.code, 604);
        ++perRoot[GetRoot(n.code)];
        groups += IsGroup(n.code) ? 1 : 0;
        if (n.parent != kNoParent) {
            const Node* parent = Find(n.parent);
            ASSERT_NE(parent, nullptr) << n.code;
            EXPECT_LT(parent, &n) << "a parent is shown before its children";
        }
    }
    EXPECT_EQ(codes.size(), 115u);
    EXPECT_EQ(GetRoots(), V({0, 70, 200}));
    EXPECT_EQ(perRoot[0], 85);
    EXPECT_EQ(perRoot[70], 17);
    EXPECT_EQ(perRoot[200], 13);
    EXPECT_EQ(groups, 17);
    EXPECT_EQ(CountNodes() - groups, 98);
}

TEST(AttributeCodeTreeTest, ChildrenKeepTheirShownOrder)
{
    EXPECT_EQ(GetChildren(300), V({311, 301, 310, 302, 303}));
    EXPECT_EQ(GetChildren(70), V({71, 73, 72, 74, 430, 75}));
    EXPECT_EQ(GetChildren(40), V({43, 41, 39, 44, 45, 46, 47, 42, 48, 49}));
    EXPECT_EQ(GetChildren(201), V({202, 204, 205}));
    EXPECT_TRUE(GetChildren(71).empty());
    EXPECT_TRUE(GetChildren(9).empty());
}

TEST(AttributeCodeTreeTest, EffectGroupsShareKeysButNotCodes)
{
    // Each effect group lists the same ten keys; only the codes tell the nodes apart.
    const int32 groupsOfEffects[] = {360, 400, 40, 430};
    const K2Vector<int32> first = GetChildren(360);
    for (int32 group : groupsOfEffects) {
        const K2Vector<int32> children = GetChildren(group);
        ASSERT_EQ(children.size(), 10u) << group;
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_STREQ(Find(children[i])->key, Find(first[i])->key);
            if (group != 360) {
                EXPECT_NE(children[i], first[i]);
            }
        }
    }
    EXPECT_STREQ(Find(361)->key, "Transparency");
    EXPECT_EQ(GetChildren(40).front(), 43) << "object transparency keeps code 43";
    EXPECT_STREQ(Find(2)->key, Find(21)->key);
    EXPECT_STREQ(Find(71)->key, Find(207)->key);
}

TEST(AttributeCodeTreeTest, CodesOutsideTheTreeAreNotFound)
{
    for (int32 code : {-1, 9, 13, 25, 76, 502, 504, 605, 100000}) {
        EXPECT_EQ(Find(code), nullptr) << code;
        EXPECT_FALSE(Contains(code)) << code;
        EXPECT_FALSE(IsGroup(code)) << code;
        EXPECT_TRUE(GetSubtree(code).empty()) << code;
        EXPECT_EQ(GetRoot(code), kNoParent) << code;
    }
}

TEST(AttributeCodeTreeTest, SubtreeIsTheNodeAndEverythingBelowInShownOrder)
{
    EXPECT_EQ(GetSubtree(500), V({500, 501, 503, 505, 506, 507, 508, 550, 551, 552, 553, 300, 311, 301, 310, 302, 303}));
    EXPECT_EQ(GetSubtree(206), V({206, 207, 209, 208, 210}));
    EXPECT_EQ(GetSubtree(75), V({75}));
    EXPECT_EQ(GetSubtree(200).size(), 13u);
    EXPECT_EQ(GetSubtree(0).size(), 85u);
    const K2Vector<int32> text = GetSubtree(70);
    EXPECT_EQ(text.size(), 17u);
    EXPECT_EQ(text.back(), 75);
}
