/*
 * Tests page item creation, grouping, deletion, transforms, saving and copying between documents
 * through PageItemUtils, plus the PMMatrix arithmetic underneath. The fixture holds a ScopedHost
 * and a new document; members are initialised in declaration order (host, document, database,
 * root), and the destructor closes the document before the host member goes away. Each change is
 * checked against undo: one step per operation, no step for a failure, and Undo or Redo restoring
 * hierarchy, stories and geometry. Helpers read a frame's story text, a node's child UIDs and the
 * document's user-accessible story count.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IGeometry.h"
#include "IHierarchy.h"
#include "IImageData.h"
#include "IMultiColumnTextFrame.h"
#include "IPageItemTypeUtils.h"
#include "IStoryList.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "Host.h"
#include "HostIDs.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "PageItemUtils.h"
#include "TableFixture.h"
#include "TableUtils.h"
#include "TextStyleUtils.h"
#include "IAttributeStrand.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Shorthand taking left, top, right and bottom in that order.
PMRect Rect(PMReal l, PMReal t, PMReal r, PMReal b)
{
    return PMRectUtils::Make(l, t, r, b);
}

// Compares within 1e-9 and puts the four actual edges in the failure message.
void ExpectRect(const PMRect& r, PMReal l, PMReal t, PMReal rt, PMReal b)
{
    EXPECT_TRUE(PMRectUtils::Equal(r, Rect(l, t, rt, b), 1e-9))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

std::string StoryText(const UIDRef& frame)
{
    InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<ITextFrameUtils> utils(Host::UtilsBossObject(), PMIID(IID_ITEXTFRAMEUTILS));
    const UID content = utils ? utils->GetTextFrameUID(node) : kInvalidUID;
    InterfacePtr<IMultiColumnTextFrame> text(frame.GetDataBase(), content, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> model(text ? text->QueryTextModel() : nullptr);
    WideString out;
    if (!model || !model->GetText(0, model->TotalLength(), out))
        return "<none>";
    return out.GetUTF8String();
}

class PageItemsTest : public ::testing::Test
{
protected:
    // Declaration order matters here: each initialiser below uses the member above it, so host
    // must come first.
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Pages"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);

    // The destructor body runs before members are destroyed, so the host is still running when the
    // document closes.
    ~PageItemsTest() override { DocumentUtils::CloseDocument(doc); }

    // Gives an empty list when the parent has no hierarchy interface.
    std::vector<UID> Children(const UIDRef& parent) const
    {
        InterfacePtr<IHierarchy> node(parent, PMIID(IID_IHIERARCHY));
        std::vector<UID> out;
        for (int32 i = 0; node && i < node->GetChildCount(); ++i)
            out.push_back(node->GetChildUID(i));
        return out;
    }
    // Counts only user-accessible stories from the root's story list, which the tests expect the
    // root to carry.
    int32 StoryCount() const
    {
        InterfacePtr<IStoryList> stories(root, PMIID(IID_ISTORYLIST));
        return stories->GetUserAccessibleStoryCount();
    }
    UIDList List(std::initializer_list<UIDRef> refs) const
    {
        UIDList list(db);
        for (const UIDRef& r : refs)
            list.Append(r);
        return list;
    }
};

TEST(PMMatrixTest, TransformsInvertsAndConcatenates)
{
    struct Case
    {
        const char* name;
        PMMatrix m;
        PMPoint in, out;
    };
    PMMatrix rotated;
    rotated.Rotate(90);
    PMMatrix sheared;
    sheared.SkewHorizontal(45);
    PMMatrix scaledThenMoved;
    scaledThenMoved.Scale(2, 3);
    scaledThenMoved.Translate(10, 20);
    // Worked values: scale (2,3) then translate (10,20) maps (1,1) to (2,3) and then to (12,23),
    // so the translation is applied after the scale. Rotating by 90 sends (1,0) to (0,-1). The 45
    // degree horizontal skew sends (0,2) to (2,2).
    const Case cases[] = {
        {"identity", PMMatrix(), {3, 4}, {3, 4}},
        {"translate", PMMatrix(1, 0, 0, 1, 5, -2), {3, 4}, {8, 2}},
        {"scale then move", scaledThenMoved, {1, 1}, {12, 23}},
        {"rotate 90", rotated, {1, 0}, {0, -1}},
        {"shear 45", sheared, {0, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        const PMPoint p = c.m.Transform(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.name;
        // Each case also round-trips through its inverse to within 1e-9.
        PMMatrix inv = c.m;
        ASSERT_TRUE(inv.Invert()) << c.name;
        const PMPoint back = inv.Transform(p);
        EXPECT_NEAR(back.x, c.in.x, 1e-9) << c.name;
        EXPECT_NEAR(back.y, c.in.y, 1e-9) << c.name;
    }
    // Determinant 1*4 - 2*2 = 0, so Invert fails and must leave the matrix as it was.
    PMMatrix singular(1, 2, 2, 4, 0, 0);
    EXPECT_FALSE(singular.Invert());
    EXPECT_EQ(singular, PMMatrix(1, 2, 2, 4, 0, 0));
    // Rotating the 10 by 20 rectangle by 90 degrees gives corner bounds 20 wide and 10 high:
    // (0,-10) to (20,0).
    ExpectRect(PMRectUtils::Transform(Rect(0, 0, 10, 20), rotated), 0, -10, 20, 0);
}

TEST_F(PageItemsTest, CreateMakesFramesWithTheirContent)
{
    const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(10, 10, 230, 110), WideString("Hello"), 3, 10);
    const UIDRef image = PageItemUtils::CreateImageFrame(root, Rect(0, 200, 50, 250), PMString("a.png"), 640, 480);
    const UIDRef empty = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 5, 5));
    ASSERT_TRUE(text.ExistsInDB() && image.ExistsInDB() && empty.ExistsInDB());
    // Children are listed in creation order.
    EXPECT_EQ(Children(root), (std::vector<UID>{text.GetUID(), image.GetUID(), empty.GetUID()}));
    EXPECT_EQ(StoryText(text), "Hello\r");
    EXPECT_EQ(StoryCount(), 1);

    InterfacePtr<ITextFrameUtils> frames(Host::UtilsBossObject(), PMIID(IID_ITEXTFRAMEUTILS));
    InterfacePtr<IHierarchy> textNode(text, PMIID(IID_IHIERARCHY));
    ASSERT_EQ(textNode->GetChildCount(), 1);
    const UID content = textNode->GetChildUID(0);
    // A text frame's single child is the multi-column item that holds the story, and
    // GetTextFrameUID finds it both from the frame and from that child.
    EXPECT_EQ(db->GetClass(content), ClassID(kMultiColumnItemBoss));
    EXPECT_EQ(frames->GetTextFrameUID(textNode), content);
    InterfacePtr<IHierarchy> contentNode(textNode->QueryChild(0));
    EXPECT_EQ(frames->GetTextFrameUID(contentNode), content);
    EXPECT_EQ(contentNode->GetRootUID(), root.GetUID());
    InterfacePtr<IHierarchy> imageNode(image, PMIID(IID_IHIERARCHY));
    EXPECT_FALSE(frames->IsTextFrame(imageNode));

    InterfacePtr<IMultiColumnTextFrame> columns(contentNode.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    EXPECT_EQ(columns->GetNumberOfColumns(), 3);
    // Frame width 220 minus two gutters of 10, shared by three columns: (220 - 20) / 3, about
    // 66.67.
    EXPECT_DOUBLE_EQ(columns->GetColumnWidth(), (220.0 - 2 * 10) / 3);

    InterfacePtr<IImageData> picture(db, imageNode->GetChildUID(0), PMIID(IID_IIMAGEDATA));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetLinkName().AsWide().GetUTF8String(), "a.png");
    EXPECT_EQ(picture->GetPixelWidth(), 640);

    InterfacePtr<IPageItemTypeUtils> kinds(Host::UtilsBossObject(), PMIID(IID_IPAGEITEMTYPEUTILS));
    EXPECT_TRUE(kinds->IsTextFrame(text));
    EXPECT_TRUE(kinds->IsGraphicFrame(image));
    EXPECT_FALSE(kinds->IsGraphicFrame(empty));
    EXPECT_TRUE(kinds->IsPageItem(empty));
    // The document root is not a page item, although items are created under it.
    EXPECT_FALSE(kinds->IsPageItem(root));
}

TEST_F(PageItemsTest, ColumnWidthsShareTheFrameLessTheGutters)
{
    struct Case
    {
        int32 columns;
        PMReal gutter;
        int32 expectColumns;
        PMReal expectWidth;
    };
    // The frame is 200 wide. Two columns with gutter 20 give (200 - 20) / 2 = 90. Four columns
    // with no gutter give 50. A count of 0 with a negative gutter falls back to one column of 200.
    // Five columns with gutter 60 need 4 * 60 = 240 > 200, so the width is 0.
    const Case cases[] = {
        {1, 12, 1, 200}, {2, 20, 2, 90}, {4, 0, 4, 50}, {0, -5, 1, 200}, {5, 60, 5, 0},
    };
    for (const Case& c : cases) {
        const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 200, 10), WideString("x"), c.columns,
                                                            c.gutter);
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        InterfacePtr<IHierarchy> content(node->QueryChild(0));
        InterfacePtr<IMultiColumnTextFrame> text(content.get(), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        ASSERT_TRUE(text) << c.columns;
        EXPECT_EQ(text->GetNumberOfColumns(), c.expectColumns) << c.columns;
        EXPECT_DOUBLE_EQ(text->GetColumnWidth(), c.expectWidth) << c.columns << " " << c.gutter;
    }
}

TEST_F(PageItemsTest, CreateIsOneUndoStepWithItsStory)
{
    const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 100), WideString("Body"));
    ASSERT_TRUE(text.ExistsInDB());
    // The frame, its content and its story form one undo step: a single Undo removes them all, and
    // Redo brings the text back.
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 1);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_FALSE(text.ExistsInDB());
    EXPECT_TRUE(Children(root).empty());
    EXPECT_EQ(StoryCount(), 0);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(StoryText(text), "Body\r");
    EXPECT_EQ(Children(root), std::vector<UID>{text.GetUID()});
}

TEST_F(PageItemsTest, CreateUnderANonItemFails)
{
    // Neither a UID with no object nor the null ref is a valid parent, and the failed calls add no
    // undo step.
    EXPECT_EQ(PageItemUtils::CreateEmptyFrame(UIDRef(db, UID(9999)), Rect(0, 0, 1, 1)), UIDRef::gNull);
    EXPECT_EQ(PageItemUtils::CreateEmptyFrame(UIDRef::gNull, Rect(0, 0, 1, 1)), UIDRef::gNull);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), 0);
}

TEST_F(PageItemsTest, GroupKeepsStackingPlaceAndBoundsAndUndoes)
{
    const UIDRef a = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef b = PageItemUtils::CreateEmptyFrame(root, Rect(50, 50, 60, 70));
    const UIDRef c = PageItemUtils::CreateEmptyFrame(root, Rect(5, 5, 6, 6));
    // The list gives c before b. The group is placed after a, and its members keep their stacking
    // order b then c.
    const UIDRef group = PageItemUtils::GroupItems(List({c, b}));
    ASSERT_TRUE(group.ExistsInDB());
    EXPECT_EQ(Children(root), (std::vector<UID>{a.GetUID(), group.GetUID()}));
    EXPECT_EQ(Children(group), (std::vector<UID>{b.GetUID(), c.GetUID()})); // stacking order kept
    InterfacePtr<IGeometry> geo(group, PMIID(IID_IGEOMETRY));
    // Group bounds are the union of its members: (50,50)-(60,70) and (5,5)-(6,6) give
    // (5,5)-(60,70).
    ExpectRect(geo->GetPathBoundingBox(), 5, 5, 60, 70);

    // Moving the group moves its members on the page.
    ASSERT_EQ(PageItemUtils::TransformItems(UIDList(group), PMMatrix(1, 0, 0, 1, 100, 0)), kSuccess);
    InterfacePtr<IGeometry> bGeo(b, PMIID(IID_IGEOMETRY));
    // Root bounds move by 100 in x, while the bounds b reports in its own terms stay at 50..60.
    ExpectRect(bGeo->GetRootBoundingBox(), 150, 50, 160, 70);
    ExpectRect(bGeo->GetBoundingBox(), 50, 50, 60, 70);
    PMRect all;
    ASSERT_TRUE(PageItemUtils::GetItemsBounds(List({a, group}), &all));
    // a at (0,0)-(10,10) and the moved group at (105,5)-(160,70) together give (0,0)-(160,70).
    ExpectRect(all, 0, 0, 160, 70);

    ASSERT_EQ(CmdUtils::Undo(db), kSuccess); // the move
    ExpectRect(bGeo->GetRootBoundingBox(), 50, 50, 60, 70);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess); // the group
    EXPECT_FALSE(group.ExistsInDB());
    // Undoing the group puts b and c back under the root, after a, in their old order.
    EXPECT_EQ(Children(root), (std::vector<UID>{a.GetUID(), b.GetUID(), c.GetUID()}));
    InterfacePtr<IHierarchy> bNode(b, PMIID(IID_IHIERARCHY));
    EXPECT_EQ(bNode->GetParentUID(), root.GetUID());
}

TEST_F(PageItemsTest, GroupRefusesBadLists)
{
    const UIDRef a = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef b = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef inner = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 1, 1));
    const UIDRef g = PageItemUtils::GroupItems(List({inner}));
    ASSERT_TRUE(g.ExistsInDB());
    // Every case below must fail and leave the root's children and this undo count unchanged.
    const int32 steps = CmdUtils::CountUndoSteps(db);
    struct Case
    {
        const char* name;
        UIDList items;
    };
    // For "two parents", a is under the root and inner is under g; "listed twice" repeats a; UID
    // 9999 has no object.
    const Case cases[] = {
        {"empty", UIDList(db)},
        {"two parents", List({a, inner})},
        {"listed twice", List({a, b, a})},
        {"the root", List({root})},
        {"no object", List({UIDRef(db, UID(9999))})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageItemUtils::GroupItems(c.items), UIDRef::gNull) << c.name;
        EXPECT_EQ(Children(root), (std::vector<UID>{a.GetUID(), b.GetUID(), g.GetUID()})) << c.name;
    }
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps);
}

TEST_F(PageItemsTest, DeleteTakesContentStoriesAndEmptiedGroupsAndUndoes)
{
    const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 100), WideString("Gone"));
    const UIDRef a = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef b = PageItemUtils::CreateImageFrame(root, Rect(0, 0, 10, 10), PMString("b.tif"), 1, 1);
    const UIDRef group = PageItemUtils::GroupItems(List({a, b}));
    InterfacePtr<IHierarchy> textNode(text, PMIID(IID_IHIERARCHY));
    const UID content = textNode->GetChildUID(0);
    InterfacePtr<IHierarchy> bNode(b, PMIID(IID_IHIERARCHY));
    const UID picture = bNode->GetChildUID(0);

    // Deleting a and b empties the group, so it goes too. The text frame takes its content item
    // and story with it, and b takes its image child.
    ASSERT_EQ(PageItemUtils::DeleteItems(List({text, a, b})), kSuccess);
    EXPECT_FALSE(text.ExistsInDB());
    EXPECT_FALSE(db->IsValidUID(content));
    EXPECT_FALSE(db->IsValidUID(picture));
    EXPECT_FALSE(group.ExistsInDB()); // its last members went
    EXPECT_TRUE(Children(root).empty());
    EXPECT_EQ(StoryCount(), 0);

    // One Undo restores everything, including the group and its member order.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Children(root), (std::vector<UID>{text.GetUID(), group.GetUID()}));
    EXPECT_EQ(Children(group), (std::vector<UID>{a.GetUID(), b.GetUID()}));
    EXPECT_EQ(StoryText(text), "Gone\r");
    EXPECT_EQ(StoryCount(), 1);
}

TEST_F(PageItemsTest, DeleteOfAGroupAndItsMemberAndFailures)
{
    const UIDRef a = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef b = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef group = PageItemUtils::GroupItems(List({a, b}));
    // A member listed after its group is already gone: no failure.
    ASSERT_EQ(PageItemUtils::DeleteItems(List({group, a})), kSuccess);
    EXPECT_FALSE(a.ExistsInDB());
    // Undo restores the group, so the failure cases start from two members.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);

    const int32 steps = CmdUtils::CountUndoSteps(db);
    // A list containing an invalid entry fails, and so does deleting the root. Any partial change
    // is rolled back and no undo step is added.
    EXPECT_NE(PageItemUtils::DeleteItems(List({a, UIDRef(db, UID(9999))})), kSuccess);
    EXPECT_NE(PageItemUtils::DeleteItems(List({root})), kSuccess);
    EXPECT_TRUE(a.ExistsInDB()); // rolled back
    EXPECT_EQ(Children(group), (std::vector<UID>{a.GetUID(), b.GetUID()}));
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps);
}

TEST_F(PageItemsTest, PageItemsSurviveSaveAndReopen)
{
    const UIDRef text = PageItemUtils::CreateTextFrame(root, Rect(1, 2, 3, 4), WideString("Kept"), 2, 6);
    const UIDRef a = PageItemUtils::CreateEmptyFrame(root, Rect(0, 0, 10, 10));
    const UIDRef group = PageItemUtils::GroupItems(List({text, a}));
    // Only a is transformed, by scale 2 and offset (1,1); the test expects that exact matrix after
    // reopening.
    ASSERT_EQ(PageItemUtils::TransformItems(UIDList(a), PMMatrix(2, 0, 0, 2, 1, 1)), kSuccess);
    const testkit::TempFolder folder("pageitems");
    const IDFile file(folder.File("items.pmd"));
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    // The reopened document has its own database, and the tests look items up in it by their
    // original UIDs.
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    IDataBase* db2 = ::GetDataBase(again);
    const UIDRef root2 = PageItemUtils::GetDocumentRoot(db2);
    InterfacePtr<IHierarchy> top(root2, PMIID(IID_IHIERARCHY));
    ASSERT_EQ(top->GetChildCount(), 1);
    // The group is the only top-level item, because text and a moved into it.
    EXPECT_EQ(top->GetChildUID(0), group.GetUID());
    EXPECT_EQ(StoryText(UIDRef(db2, text.GetUID())), "Kept\r");
    InterfacePtr<IGeometry> geo(db2, a.GetUID(), PMIID(IID_IGEOMETRY));
    EXPECT_EQ(geo->GetInnerToParentMatrix(), PMMatrix(2, 0, 0, 2, 1, 1));
    DocumentUtils::CloseDocument(again);
}

TEST_F(PageItemsTest, DeletingATextFrameTakesItsStorysTablesAndUndoes)
{
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 100), WideString("Above"));
    InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> content(db, node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    const UIDRef story(db, content->GetTextModelUID());
    // Builds a 2 by 2 table in the frame's story; cell (0,1) holds "y".
    const UIDRef table = testkit::TableFixtureBuilder({{"x", "y"}, {"z", "w"}}).BuildIn(story);
    ASSERT_TRUE(table.ExistsInDB());

    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(frame)), kSuccess);
    // Deleting the frame removes its story and the table inside it, and Undo brings the table back
    // with its cell text.
    EXPECT_FALSE(story.ExistsInDB());
    EXPECT_FALSE(table.ExistsInDB());
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    WideString cell;
    EXPECT_TRUE(TableUtils::GetCellText(table, GridAddress(0, 1), cell));
    EXPECT_EQ(cell.GetUTF8String(), "y");
}

TEST_F(PageItemsTest, CopiesToAnotherDocumentMatchStylesAndAFailedCopyLeavesNothing)
{
    // Quote is based on Body. Extra stands alone and exists only in the source document.
    const UID body = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Body"), kInvalidUID, AttributeBossList());
    const UID quote = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Quote"), body, AttributeBossList());
    const UID extra = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString("Extra"), kInvalidUID, AttributeBossList());
    auto styled = [&](UID style) {
        const UIDRef frame = PageItemUtils::CreateTextFrame(root, Rect(0, 0, 100, 100), WideString("Said"));
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        InterfacePtr<IMultiColumnTextFrame> content(db, node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        InterfacePtr<ITextModel> model(content->QueryTextModel());
        // Applies the paragraph style to the range starting at 0 with length 1 through a command,
        // so the change goes through command processing.
        InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(model, 0, 1, style, ClassID(kParaAttrStrandBoss),
                                                                 kFalse, kFalse, kTrue));
        EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
        return frame;
    };
    const UIDRef quoted = styled(quote);
    const UIDRef other = styled(extra);

    InterfacePtr<IDocument> doc2(DocumentUtils::NewDocument(PMString("Other")));
    IDataBase* db2 = ::GetDataBase(doc2);
    // The target already has a Body style, which the copied Quote must end up based on.
    const UID body2 = TextStyleUtils::CreateStyle(db2, kParagraphStyle, PMString("Body"), kInvalidUID, AttributeBossList());
    InterfacePtr<IStyleTable> styles2(TextStyleUtils::QueryStyleTable(db2));
    const UIDRef root2 = PageItemUtils::GetDocumentRoot(db2);

    UIDList copies;
    ASSERT_EQ(PageItemUtils::CopyPageItems(UIDList(quoted), root2, copies), kSuccess);
    ASSERT_EQ(copies.Length(), 1);
    InterfacePtr<IHierarchy> node(copies.GetRef(0), PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> content(db2, node->GetChildUID(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> model(content->QueryTextModel());
    InterfacePtr<IAttributeStrand> paras(
        static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    const UID quote2 = paras->GetStyleUID(0);
    // The copied paragraph uses a Quote style found in the target, and its based-on style is the
    // target's own Body (body2).
    EXPECT_EQ(quote2, styles2->FindByName(kParagraphStyle, PMString("Quote")));
    InterfacePtr<IStyleInfo> info(db2, quote2, PMIID(IID_ISTYLEINFO));
    EXPECT_EQ(info->GetBasedOn(), body2);
    EXPECT_EQ(styles2->CountStyles(kParagraphStyle), 3);

    // A copy that fails half-way (an item listed twice) leaves the target as it was: no frame, no style.
    const std::vector<UID> before = db2->GetUIDs();
    UIDList twice(db);
    twice.Append(other.GetUID());
    twice.Append(other.GetUID());
    EXPECT_EQ(PageItemUtils::CopyPageItems(twice, root2, copies), kFailure);
    // copies still holds only the earlier result; the failed call adds nothing to it.
    EXPECT_EQ(copies.Length(), 1);
    EXPECT_EQ(db2->GetUIDs(), before);
    EXPECT_FALSE(styles2->FindByName(kParagraphStyle, PMString("Extra")).IsValid());
    EXPECT_EQ(Children(root2), std::vector<UID>{copies[0]});
    DocumentUtils::CloseDocument(doc2);
}

} // namespace
