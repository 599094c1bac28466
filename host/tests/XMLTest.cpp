/*
 * Tests for tagging page items into a document's XML structure and deleting elements through the
 * XML utilities and element commands. Each test gets a fresh fixture: a scoped host, a new
 * document whose root holds the structure, and the two utility interfaces. The destructor closes
 * the document. Tree renders the whole structure as one string so that each expectation is a
 * single comparison, and ElementOf maps a page item back to its element. The tests check element
 * lookup, the effect of DeleteElement's flags, undo of a delete, and that rejected tags and
 * deletes leave both the structure and the undo history unchanged.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IHierarchy.h"
#include "IIDXMLElement.h"
#include "ISession.h"
#include "IXMLElementCommands.h"
#include "IXMLStructure.h"
#include "IXMLUtils.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class XMLTest : public ::testing::Test
{
protected:
    // Declared first, so it is built before and destroyed after the members below that need the
    // host.
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Structure"))};
    // db and root are initialised from doc and rely on being declared after it, because members
    // initialise in declaration order.
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);
    InterfacePtr<IXMLUtils> utils{UtilsBoss::QueryUtils<IXMLUtils>()};
    InterfacePtr<IXMLElementCommands> commands{UtilsBoss::QueryUtils<IXMLElementCommands>()};

    // The body runs before any member is destroyed, so the document closes while host and the
    // interfaces still exist.
    ~XMLTest() override { DocumentUtils::CloseDocument(doc); }

    // A 10 by 10 frame with its left edge at x; the tests space frames 20 apart, e.g. Frame(20)
    // spans 20 to 30, so they do not overlap.
    UIDRef Frame(PMReal x) { return PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(x, 0, x + 10, 10)); }

    /// The structure as text: tag[children], with "*" after elements tagged to an existing item.
    std::string Tree(const XMLReference& ref) const
    {
        InterfacePtr<IIDXMLElement> e(ref.Instantiate());
        // An element that does not instantiate prints as "-", which is what the root gives before
        // anything is tagged.
        if (!e)
            return "-";
        // The tag name in UTF-8, plus "*" when the element has a valid content item; e.g. a tagged
        // frame "story" prints "story*".
        std::string out = e->GetTagName().AsWide().GetUTF8String() + (e->GetContentItem().IsValid() ? "*" : "");
        if (e->GetChildCount() > 0) {
            out += "[";
            for (int32 i = 0; i < e->GetChildCount(); ++i)
                out += (i ? "," : "") + Tree(e->GetNthChild(i));
            out += "]";
        }
        return out;
    }
    std::string Tree() const
    {
        InterfacePtr<IXMLStructure> structure(root, PMIID(IID_IXMLSTRUCTURE));
        return Tree(structure->GetRootElement());
    }
    // kItemOnly looks at the item alone; the first test shows that kIncludeContent also finds the
    // element of a text frame's content item.
    XMLReference ElementOf(const UIDRef& item, int32 flags = IXMLUtils::kItemOnly) const
    {
        InterfacePtr<IIDXMLElement> e(utils->QueryElement(item, flags));
        // Yields kInvalidXMLReference when no element is found, so tests can compare the result
        // directly.
        return e ? e->GetXMLReference() : kInvalidXMLReference;
    }
};

TEST_F(XMLTest, TaggedItemsFindTheirElementsAndDeletingOneLeavesTheItems)
{
    ASSERT_TRUE(utils);
    ASSERT_TRUE(commands);
    EXPECT_EQ(Tree(), "-");
    // a is tagged under the root element by default; b and c are tagged under ea, which gives the
    // nested tree checked next.
    const UIDRef a = Frame(0), b = Frame(20), c = Frame(40);
    const XMLReference ea = utils->TagItem(a, PMString("story"));
    ASSERT_NE(ea, kInvalidXMLReference);
    const XMLReference eb = utils->TagItem(b, PMString("head"), ea);
    utils->TagItem(c, PMString("body"), ea);
    EXPECT_EQ(Tree(), "Root[story*[head*,body*]]");
    EXPECT_EQ(ElementOf(b), eb);

    // A text frame's content item, found from the frame only when asked to look there.
    const UIDRef text = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 50, 30, 60), WideString("t"));
    InterfacePtr<IHierarchy> node(text, PMIID(IID_IHIERARCHY));
    // Tags the frame's first hierarchy child, its content item, not the frame itself.
    const XMLReference content = utils->TagItem(UIDRef(db, node->GetChildUID(0)), PMString("text"));
    // The frame itself carries no element, so the default flag finds nothing.
    EXPECT_EQ(ElementOf(text), kInvalidXMLReference);
    EXPECT_EQ(ElementOf(text, IXMLUtils::kIncludeContent), content);

    // Deleting a's element with its children (as the engine does before deleting its source) is one undo
    // step; the page items stay, untagged.
    const int32 steps = CmdUtils::CountUndoSteps(db);
    // With these flags the element goes together with its children, while the tagged page items
    // stay in the database.
    ASSERT_EQ(commands->DeleteElement(ea, kTrue, kFalse, kFalse, kTrue), kSuccess);
    // text* remains because it was tagged under the root, not under a.
    EXPECT_EQ(Tree(), "Root[text*]");
    EXPECT_TRUE(a.ExistsInDB() && b.ExistsInDB());
    EXPECT_EQ(ElementOf(b), kInvalidXMLReference);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    // Undo restores the removed subtree in its old place, before text.
    EXPECT_EQ(Tree(), "Root[story*[head*,body*],text*]");
    EXPECT_EQ(ElementOf(b), eb);
}

TEST_F(XMLTest, ChildrenMoveUpContentGoesAndEmptyParentsFollow)
{
    const UIDRef a = Frame(0), b = Frame(20), c = Frame(40);
    const XMLReference ea = utils->TagItem(a, PMString("a"));
    const XMLReference eb = utils->TagItem(b, PMString("b"), ea);
    utils->TagItem(c, PMString("c"), eb);
    utils->TagItem(Frame(60), PMString("d"));

    // Children take the element's place; its page item is deleted.
    ASSERT_EQ(commands->DeleteElement(eb, kFalse, kTrue, kFalse, kTrue), kSuccess);
    EXPECT_EQ(Tree(), "Root[a*[c*],d*]");
    EXPECT_FALSE(b.ExistsInDB());

    // With its content gone a parent counts as empty: deleting c takes the emptied a with it.
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(a)), kSuccess);
    // a loses its "*" because its item is gone, yet the element stays in the tree with its child.
    EXPECT_EQ(Tree(), "Root[a[c*],d*]");
    ASSERT_EQ(commands->DeleteElement(ElementOf(c), kTrue, kFalse, kTrue, kFalse), kSuccess);
    // Deleting c leaves a with no children and no content, so a is removed with it; d is
    // untouched.
    EXPECT_EQ(Tree(), "Root[d*]");
}

TEST_F(XMLTest, BadTagsAndDeletesChangeNothing)
{
    const UIDRef a = Frame(0);
    const XMLReference ea = utils->TagItem(a, PMString("a"));
    const int32 steps = CmdUtils::CountUndoSteps(db);
    // Each rejected tag returns kInvalidXMLReference and is expected to add no undo step.
    EXPECT_EQ(utils->TagItem(a, PMString("again")), kInvalidXMLReference) << "tagged already";
    EXPECT_EQ(utils->TagItem(Frame(20), PMString("")), kInvalidXMLReference);
    EXPECT_EQ(utils->TagItem(root, PMString("root")), kInvalidXMLReference) << "no page item";
    InterfacePtr<IDocument> other(DocumentUtils::NewDocument(PMString("Other")));
    const UIDRef foreign = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(other)),
                                                           PMRectUtils::Make(0, 0, 5, 5));
    EXPECT_EQ(utils->TagItem(foreign, PMString("x"), ea), kInvalidXMLReference) << "parent of another document";
    // The other document is needed only to supply a frame from a different database.
    DocumentUtils::CloseDocument(other);

    InterfacePtr<IXMLStructure> structure(root, PMIID(IID_IXMLSTRUCTURE));
    // The root element cannot be deleted with either value of the last flag, and an invalid
    // reference cannot be deleted at all.
    EXPECT_NE(commands->DeleteElement(structure->GetRootElement(), kTrue, kFalse, kFalse, kTrue), kSuccess);
    EXPECT_NE(commands->DeleteElement(kInvalidXMLReference, kTrue, kFalse, kFalse, kTrue), kSuccess);
    EXPECT_NE(commands->DeleteElement(structure->GetRootElement(), kTrue, kFalse, kFalse, kFalse), kSuccess);
    EXPECT_EQ(Tree(), "Root[a*]");
    // The one new step is Frame(20); the foreign frame lives in the other document's database.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps + 1) << "only the frame made for the test";
}

} // namespace
