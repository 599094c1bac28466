/*
 * Tests articles, which are named, ordered lists of page items kept in the document's article
 * list. The fixture opens a new document in a scoped host and closes it at the end of the test.
 * Each test makes frames, sometimes groups them, creates an article with ArticleUtils and reads
 * its members back through IArticle and IArticleList. The tests check adding and removing members,
 * deleting a member, undo and redo, and a save and reopen. They also check that bad documents,
 * names or items create nothing and add no undo step.
 */
#include "ArticleUtils.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TextUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ArticlesTest : public ::testing::Test
{
protected:
    // The host is declared first, so it is built before the document and destroyed after it;
    // members are built in declaration order and destroyed in reverse.
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Articles"))};
    // db and root are taken once, when the fixture is built; a test that reopens the document must
    // reassign db itself, as the save test does.
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);

    ~ArticlesTest() override
    {
        // The save test closes the document and puts the reopened one in doc, so this closes
        // whichever document doc holds at the end.
        if (doc)
            DocumentUtils::CloseDocument(doc);
    }

    // Each frame is a 10 by 10 square at x; tests place them 20 apart, so no two frames overlap.
    UIDRef Frame(PMReal x) { return PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(x, 0, x + 10, 10)); }

    // The list belongs to this document's database and keeps the order of the refs, which is the
    // member order the tests expect back.
    UIDList List(std::initializer_list<UIDRef> refs) const
    {
        UIDList list(db);
        for (const UIDRef& r : refs)
            list.Append(r);
        return list;
    }

    static std::vector<UID> Members(const UIDRef& article)
    {
        // If the ref has no IArticle interface, the loop never runs and the result is an empty
        // vector.
        InterfacePtr<IArticle> a(article, PMIID(IID_IARTICLE));
        std::vector<UID> out;
        for (int32 i = 0; a && i < a->GetMemberCount(); ++i)
            out.push_back(a->GetNthMemberUID(i));
        return out;
    }

    int32 ArticleCount() const
    {
        // Assumes the database root carries an IArticleList; both the count and the lookups below
        // read it from the root UID.
        InterfacePtr<IArticleList> list(db, db->GetRootUID(), PMIID(IID_IARTICLELIST));
        return list->GetArticleCount();
    }
};

TEST_F(ArticlesTest, ArticleHoldsPageItemsAndGroupsShowTheirMembers)
{
    const UIDRef f1 = Frame(0), f2 = Frame(20), f3 = Frame(40);
    const UIDRef group = PageItemUtils::GroupItems(List({f2, f3}));
    // The group is passed before f1, so the members keep the order of the list, not the order in
    // which the items were created.
    const UIDRef article = ArticleUtils::CreateArticle(doc, PMString("Story"), List({group, f1}));
    ASSERT_TRUE(article.ExistsInDB());
    ASSERT_EQ(ArticleCount(), 1);
    InterfacePtr<IArticleList> list(db, db->GetRootUID(), PMIID(IID_IARTICLELIST));
    EXPECT_EQ(list->GetNthArticleUID(0), article.GetUID());
    EXPECT_EQ(Members(article), (std::vector<UID>{group.GetUID(), f1.GetUID()}));
    EXPECT_EQ(InterfacePtr<IArticle>(article, PMIID(IID_IARTICLE))->GetName(), PMString("Story"));

    // Only the group has IArticleGroupMember; its children are f2 at index 0 and f3 at index 1,
    // and index 2, past the end, yields kInvalidUID.
    InterfacePtr<IArticleGroupMember> members(group, PMIID(IID_IARTICLEGROUPMEMBER));
    ASSERT_TRUE(members);
    ASSERT_EQ(members->GetChildCount(), 2);
    EXPECT_EQ(members->GetNthChildUID(1), f3.GetUID());
    EXPECT_EQ(members->GetNthChildUID(2), kInvalidUID);
    EXPECT_FALSE(InterfacePtr<IArticleGroupMember>(f1, PMIID(IID_IARTICLEGROUPMEMBER)));

    // Adding and removing are undoable steps; an item already a member is not added twice.
    ASSERT_EQ(ArticleUtils::AddMembers(article, List({f3, f1})), kSuccess);
    // f3 is appended as a member of its own even though it is also inside the group, while f1,
    // already a member, is skipped.
    EXPECT_EQ(Members(article), (std::vector<UID>{group.GetUID(), f1.GetUID(), f3.GetUID()}));
    // Frame(60) is created as its own undoable step before the removal and is not a member, so
    // removing it changes nothing.
    ASSERT_EQ(ArticleUtils::RemoveMembers(article, List({group, Frame(60)})), kSuccess);
    EXPECT_EQ(Members(article), (std::vector<UID>{f1.GetUID(), f3.GetUID()}));
    // This first undo takes back the removal of the group.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess); // the frame made for the removal
    EXPECT_EQ(Members(article), (std::vector<UID>{group.GetUID(), f1.GetUID(), f3.GetUID()}));

    // A deleted member is not reported; undoing the delete brings it back.
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(f1)), kSuccess);
    EXPECT_EQ(Members(article), (std::vector<UID>{group.GetUID(), f3.GetUID()}));
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Members(article), (std::vector<UID>{group.GetUID(), f1.GetUID(), f3.GetUID()}));
}

TEST_F(ArticlesTest, ArticlesAreUndoneAndSaved)
{
    const UIDRef f1 = Frame(0);
    const UIDRef article = ArticleUtils::CreateArticle(doc, PMString("Lead"), UIDList(f1));
    // Undo removes the article object from the database, not just its entry in the list.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(ArticleCount(), 0);
    EXPECT_FALSE(article.ExistsInDB());
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    ASSERT_EQ(ArticleCount(), 1);

    const testkit::TempFolder folder("articles");
    const std::string path = folder.File("doc.pgmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess);
    DocumentUtils::CloseDocument(doc);
    // The old database closed with the document, so db is fetched again from the reopened one.
    doc.reset(DocumentUtils::OpenDocument(IDFile(path)));
    ASSERT_TRUE(doc);
    db = ::GetDataBase(doc);
    ASSERT_EQ(ArticleCount(), 1);
    InterfacePtr<IArticleList> list(db, db->GetRootUID(), PMIID(IID_IARTICLELIST));
    // The reopened article is found by its position in the list, since the old ref belongs to the
    // closed database; f1's UID is compared as it was saved.
    const UIDRef reopened(db, list->GetNthArticleUID(0));
    EXPECT_EQ(InterfacePtr<IArticle>(reopened, PMIID(IID_IARTICLE))->GetName(), PMString("Lead"));
    EXPECT_EQ(Members(reopened), std::vector<UID>{f1.GetUID()});
}

TEST_F(ArticlesTest, BadArticlesAndMembersChangeNothing)
{
    const UIDRef f1 = Frame(0);
    const UIDRef story = TextUtils::CreateStory(db, WideString("loose"));
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    const UIDRef foreign =
        PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(other)), PMRectUtils::Make(0, 0, 5, 5));
    // Baseline of the undo history: none of the failing calls below may add a step; only the
    // creation of the empty article adds one.
    const int32 steps = CmdUtils::CountUndoSteps(db);

    // Each of these four calls returns gNull: a null document, an empty name, a story mixed in
    // with the page items, and a frame from another document.
    EXPECT_EQ(ArticleUtils::CreateArticle(nullptr, PMString("A"), UIDList(f1)), UIDRef::gNull);
    EXPECT_EQ(ArticleUtils::CreateArticle(doc, PMString(""), UIDList(f1)), UIDRef::gNull);
    EXPECT_EQ(ArticleUtils::CreateArticle(doc, PMString("A"), List({f1, story})), UIDRef::gNull);
    EXPECT_EQ(ArticleUtils::CreateArticle(doc, PMString("A"), UIDList(foreign)), UIDRef::gNull);
    EXPECT_EQ(ArticleCount(), 0);

    // UIDList(db) is an empty list of this database, so the article is created with no members.
    const UIDRef article = ArticleUtils::CreateArticle(doc, PMString("A"), UIDList(db));
    ASSERT_TRUE(article.ExistsInDB()) << "an article may start empty";
    EXPECT_NE(ArticleUtils::AddMembers(article, List({f1, story})), kSuccess);
    // f1 is a frame, not an article, so adding members to it fails.
    EXPECT_NE(ArticleUtils::AddMembers(UIDRef(db, f1.GetUID()), UIDList(f1)), kSuccess) << "no article";
    EXPECT_TRUE(Members(article).empty());
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    DocumentUtils::CloseDocument(other);
}

} // namespace
