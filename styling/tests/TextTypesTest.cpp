/*
 * Tests the text types of page items and how page items belong to articles. QvTextType pairs a
 * name with a flag; the first test checks how types compare and that the undefined name is
 * recognised in any case. The fixture tests read a type from a frame or its content, map items by
 * type name, expand groups into their leaves, and find articles through nested groups.
 */
#include "ArticleMembers.h"
#include "ArticleUtils.h"
#include "PageItemFixture.h"
#include "TextTypes.h"

namespace {

using TextTypesTest = PageItemStylingTest;

TEST(QvTextTypeTest, OrderNeedsBothPartsAndUndefinedIgnoresCase)
{
    const QvTextType body(W("Body"), kTrue), head(W("Head"), kFalse), bodyOff(W("Body"), kFalse);
    // Body/true and Head/false differ in opposite directions, so neither compares less or greater.
    // Only Body/false against Head/true, lower in both name and flag, is ordered.
    EXPECT_FALSE(body < head);
    EXPECT_FALSE(body > head);
    EXPECT_FALSE(head < body) << "the name is above";
    EXPECT_TRUE(bodyOff < QvTextType(W("Head"), kTrue));
    EXPECT_TRUE(QvTextType(W("Head"), kTrue) > bodyOff);
    EXPECT_FALSE(body == bodyOff);
    // The undefined type equals a type named "Undefined" with the false flag.
    EXPECT_TRUE(QvTextType::Undefined() == QvTextType(W("Undefined"), kFalse));
    for (const char* name : {"Undefined", "undefined", "UNDEFINED"})
        EXPECT_TRUE(QvTextType::IsUndefinedName(W(name))) << name;
    // Only the whole word counts; a prefix of it is not the undefined name.
    EXPECT_FALSE(QvTextType::IsUndefinedName(W("Undefine")));
}

TEST_F(TextTypesTest, TypesComeFromTheItemOrItsTextFrameAndMapByName)
{
    const UIDRef head1 = Frame("Head"), body = Frame("Body"), head2 = Frame("Head"), lower = Frame("undefined"),
                 none = Frame("");
    EXPECT_EQ(TextTypes::GetTextType(head1).GetName(), W("Head")) << "a frame takes its text frame's type";
    EXPECT_EQ(TextTypes::GetTextType(Content(body)).GetName(), W("Body"));
    EXPECT_TRUE(TextTypes::GetTextType(none) == QvTextType::Undefined());
    // A frame with no text frame gets the undefined type.
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(fDb), PMRectUtils::Make(0, 0, 9, 9));
    EXPECT_TRUE(TextTypes::GetTextType(empty) == QvTextType::Undefined()) << "no text frame";

    // Of five items only two keys remain: "undefined" and "" are both undefined and left out, and
    // head2 replaces head1 under "Head".
    const SourceMap map = TextTypes::MapSourcesByTextType(List({head1, body, head2, lower, none}));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(PMString("Head")), head2) << "a later item replaces an earlier one";
    EXPECT_EQ(map.at(PMString("Body")), body);
}

TEST_F(TextTypesTest, GroupsExpandToTheirLeavesInOrder)
{
    const UIDRef a = Frame(""), b = Frame(""), c = Frame(""), d = Frame("");
    const UIDRef g = PageItemUtils::GroupItems(UIDList(a));
    const UIDRef h = PageItemUtils::GroupItems(List({b, c}));
    const UIDRef outer = PageItemUtils::GroupItems(List({h}));
    // g gives a, outer gives b and c through h, then d, then a again; duplicates are kept, in
    // order.
    const UIDList leaves = TextTypes::ExpandGroups(List({g, outer, d, a}));
    ASSERT_EQ(leaves.Length(), 5);
    const UIDRef expected[] = {a, b, c, d, a};
    for (int32 i = 0; i < 5; ++i)
        EXPECT_EQ(leaves.GetRef(i), expected[i]) << i;
}

TEST_F(TextTypesTest, ArticlesHoldingAnItemAreFoundThroughGroupsAtAnyDepth)
{
    const UIDRef x = Frame(""), y = Frame(""), z = Frame("");
    const UIDRef inner = PageItemUtils::GroupItems(UIDList(x));
    const UIDRef outer = PageItemUtils::GroupItems(List({inner, y}));
    const UIDRef first = ArticleUtils::CreateArticle(fDoc, PMString("One"), List({z, outer}));
    const UIDRef second = ArticleUtils::CreateArticle(fDoc, PMString("Two"), UIDList(outer));
    ASSERT_NE(first, UIDRef());
    ASSERT_NE(second, UIDRef());
    EXPECT_TRUE(ArticleMembers::SearchItemInArticle(outer, x.GetUID()));
    EXPECT_FALSE(ArticleMembers::SearchItemInArticle(outer, z.GetUID()));
    // With kFalse both articles are reported, because both hold outer; with kTrue only the first
    // is.
    EXPECT_EQ(ArticleMembers::GetArticleUID(x, kFalse), (K2Vector<UID>{first.GetUID(), second.GetUID()}));
    EXPECT_EQ(ArticleMembers::GetArticleUID(x, kTrue), (K2Vector<UID>{first.GetUID()}));
    EXPECT_TRUE(ArticleMembers::GetArticleUID(Frame(""), kFalse).empty());

    UIDList members(fDb);
    // The first article's members are z, then x and y through outer and inner; counting the two
    // groups as well gives 5.
    EXPECT_EQ(ArticleMembers::GetMembersOfPagemontArticle(first, kFalse, members), 3);
    EXPECT_EQ(members.GetRef(0), z);
    EXPECT_EQ(members.GetRef(1), x);
    EXPECT_EQ(members.GetRef(2), y);
    UIDList withGroups(fDb);
    EXPECT_EQ(ArticleMembers::GetMembersOfPagemontArticle(first, kTrue, withGroups), 5);
}

} // namespace
