/*
 * Tests how spreads lay out their pages and which page each page item belongs to, judged by the
 * item's centre, including pasteboard items, groups and moved items. Other tests cover undo, save
 * and reopen of a new spread, refusal of bad spread arguments, and which document and view are in
 * front. The fixture starts a host, creates an empty document and keeps its database and root. Its
 * members must stay in this order because each initializer uses the one above it. Frames are 10 by
 * 10 squares around a given centre, and OnPage copies a spread's item list into a vector so order
 * and content compare in one check.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IControlView.h"
#include "IHierarchy.h"
#include "ISession.h"
#include "IViewUtils.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SpreadUtils.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PMRect Box(PMReal cx, PMReal cy)
{
    // Only the centre is given, e.g. Box(150, 50) spans x 145..155 and y 45..55, wholly inside
    // page 1 of a two-page spread with 100-wide pages.
    return PMRectUtils::Make(cx - 5, cy - 5, cx + 5, cy + 5);
}

class SpreadsTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Spreads"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);

    ~SpreadsTest() override
    {
        // A test may close the document and reset the pointer to a reopened one or to null, so
        // only a document still held is closed.
        if (doc)
            DocumentUtils::CloseDocument(doc);
    }

    UIDRef Frame(PMReal cx, PMReal cy) { return PageItemUtils::CreateEmptyFrame(root, Box(cx, cy)); }

    static std::vector<UID> OnPage(const UIDRef& spread, int32 page, bool16 withPage, bool16 pasteboard,
                                   bool16 topLevel)
    {
        InterfacePtr<ISpread> s(spread, PMIID(IID_ISPREAD));
        UIDList items;
        // withPage puts the page's own UID first, pasteboard adds off-page items nearest this
        // page, and a false topLevel also lists a group's members after the group.
        s->GetItemsOnPage(page, &items, withPage, pasteboard, topLevel);
        std::vector<UID> out;
        for (int32 i = 0; i < items.Length(); ++i)
            out.push_back(items[i]);
        return out;
    }
};

TEST_F(SpreadsTest, ItemsLieOnThePageThatHoldsTheirCentre)
{
    // Spread A: two 100x100 pages side by side; spread B below it, one page.
    const UIDRef a = SpreadUtils::AddSpread(doc, 2, 100, 100);
    const UIDRef b = SpreadUtils::AddSpread(doc, 1, 100, 100);
    ASSERT_TRUE(a.ExistsInDB());
    ASSERT_TRUE(b.ExistsInDB());
    InterfacePtr<ISpread> spreadB(b, PMIID(IID_ISPREAD));
    // Spread A is 100 high and B's page starts at 172, so stacked spreads are 72 units apart.
    EXPECT_TRUE(PMRectUtils::Equal(spreadB->GetPageBounds(0), PMRectUtils::Make(0, 172, 100, 272)));

    const UIDRef f1 = Frame(50, 50);   // A, page 0
    const UIDRef f2 = Frame(150, 50);  // A, page 1
    const UIDRef f3 = Frame(260, 40);  // pasteboard, nearest A page 1
    const UIDRef f4 = Frame(20, 200);  // B, page 0 ...
    const UIDRef f5 = Frame(60, 220);
    UIDList members(db);
    members.Append(f4);
    members.Append(f5);
    const UIDRef group = PageItemUtils::GroupItems(members); // ... grouped
    const UIDRef f6 = Frame(50, 400);  // pasteboard, nearest B page 0
    ASSERT_TRUE(group.ExistsInDB());

    InterfacePtr<ISpread> spreadA(a, PMIID(IID_ISPREAD));
    const UID pageA1 = spreadA->GetNthPageUID(1);
    struct Case
    {
        UIDRef spread;
        int32 page;
        bool16 withPage, pasteboard, topLevel;
        std::vector<UID> expected;
    };
    // Page 1 of one-page spread B and page -1 do not exist and give an empty list rather than an
    // error.
    const std::vector<Case> cases = {
        {a, 0, kFalse, kTrue, kTrue, {f1.GetUID()}},
        {a, 1, kFalse, kFalse, kTrue, {f2.GetUID()}},
        {a, 1, kFalse, kTrue, kTrue, {f2.GetUID(), f3.GetUID()}},
        {a, 1, kTrue, kTrue, kTrue, {pageA1, f2.GetUID(), f3.GetUID()}},
        {b, 0, kFalse, kTrue, kTrue, {group.GetUID(), f6.GetUID()}},
        {b, 0, kFalse, kTrue, kFalse, {group.GetUID(), f4.GetUID(), f5.GetUID(), f6.GetUID()}},
        {b, 0, kFalse, kFalse, kFalse, {group.GetUID(), f4.GetUID(), f5.GetUID()}},
        {b, 1, kTrue, kTrue, kTrue, {}},
        {a, -1, kTrue, kTrue, kTrue, {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(OnPage(c.spread, c.page, c.withPage, c.pasteboard, c.topLevel), c.expected) << "case " << i;
    }

    // Moving an item moves it to another page.
    ASSERT_EQ(PageItemUtils::TransformItems(UIDList(f1), PMMatrix(1, 0, 0, 1, 100, 0)), kSuccess);
    // After a shift of 100 in x, f1's centre is at (150, 50), so page 0 is empty and f1 is listed
    // on page 1 ahead of f2, though it arrived there later.
    EXPECT_EQ(OnPage(a, 0, kFalse, kTrue, kTrue), std::vector<UID>{});
    EXPECT_EQ(OnPage(a, 1, kFalse, kFalse, kTrue), (std::vector<UID>{f1.GetUID(), f2.GetUID()}));
    UIDRef spread;
    int32 page = -1;
    bool16 onPage = kTrue;
    // f6 at y 400 is below every page, yet the nearest page, B page 0, is returned, with onPage
    // cleared to mark it as a pasteboard item.
    ASSERT_TRUE(SpreadUtils::FindPageOfItem(f6, &spread, &page, &onPage));
    EXPECT_EQ(spread, b);
    EXPECT_EQ(page, 0);
    EXPECT_FALSE(onPage);
}

TEST_F(SpreadsTest, NewSpreadIsOneUndoStepAndIsSaved)
{
    InterfacePtr<ISpreadList> spreads(root, PMIID(IID_ISPREADLIST));
    ASSERT_TRUE(spreads);
    EXPECT_EQ(spreads->GetSpreadCount(), 0);
    UIDRef item;
    // With no spread there is no page to find, so the call fails; null is passed for the page and
    // flag outputs.
    EXPECT_FALSE(SpreadUtils::FindPageOfItem(Frame(5, 5), &item, nullptr, nullptr)) << "no page yet";

    const UIDRef spread = SpreadUtils::AddSpread(doc, 3, 200, 300);
    ASSERT_EQ(spreads->GetSpreadCount(), 1);
    EXPECT_EQ(spreads->GetNthSpreadUID(0), spread.GetUID());
    // Adding the spread with its three pages is a single undo step: one Undo removes it entirely.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(spreads->GetSpreadCount(), 0);
    EXPECT_FALSE(spread.ExistsInDB());
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    ASSERT_EQ(spreads->GetSpreadCount(), 1);

    const testkit::TempFolder folder("spreads");
    const std::string path = folder.File("doc.pgmd");
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess);
    DocumentUtils::CloseDocument(doc);
    doc.reset(DocumentUtils::OpenDocument(IDFile(path)));
    ASSERT_TRUE(doc);
    // The old database went with the closed document, so db is refreshed and the root is read from
    // it instead of the stale root member.
    db = ::GetDataBase(doc);
    InterfacePtr<ISpreadList> reopened(db, db->GetRootUID(), PMIID(IID_ISPREADLIST));
    ASSERT_EQ(reopened->GetSpreadCount(), 1);
    InterfacePtr<ISpread> s(db, reopened->GetNthSpreadUID(0), PMIID(IID_ISPREAD));
    ASSERT_EQ(s->GetNumPages(), 3);
    // Pages lie side by side, so page 2 of 200-wide pages starts at 2 * 200 = 400.
    EXPECT_TRUE(PMRectUtils::Equal(s->GetPageBounds(2), PMRectUtils::Make(400, 0, 600, 300)));
}

TEST_F(SpreadsTest, BadSpreadsChangeNothing)
{
    // Each refused call must return gNull without adding a spread or an undo step, as the counts
    // at the end check.
    const int32 steps = CmdUtils::CountUndoSteps(db);
    EXPECT_EQ(SpreadUtils::AddSpread(nullptr, 1, 10, 10), UIDRef::gNull);
    EXPECT_EQ(SpreadUtils::AddSpread(doc, 0, 10, 10), UIDRef::gNull);
    EXPECT_EQ(SpreadUtils::AddSpread(doc, 101, 10, 10), UIDRef::gNull);
    EXPECT_EQ(SpreadUtils::AddSpread(doc, 1, -10, 10), UIDRef::gNull);
    EXPECT_EQ(SpreadUtils::AddSpread(doc, 1, 10, 0), UIDRef::gNull);
    InterfacePtr<ISpreadList> spreads(root, PMIID(IID_ISPREADLIST));
    EXPECT_EQ(spreads->GetSpreadCount(), 0);
    EXPECT_EQ(CmdUtils::CountUndoSteps(db), steps);
}

TEST(LayoutViews, FrontDocumentAndViewFollowTheOpenDocuments)
{
    testkit::ScopedHost host;
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    ASSERT_TRUE(views);
    EXPECT_EQ(views->GetFrontDocument(), nullptr);
    EXPECT_FALSE(InterfacePtr<IControlView>(views->QueryFrontView()));

    InterfacePtr<IDocument> first(DocumentUtils::NewDocument(PMString("First")));
    InterfacePtr<IDocument> second(DocumentUtils::NewDocument(PMString("Second")));
    EXPECT_EQ(views->GetFrontDocument(), second.get());
    InterfacePtr<IControlView> view(views->QueryFrontView());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsVisible());
    // The front view is the active context's view.
    InterfacePtr<IControlView> contextView(GetExecutionContextSession(), PMIID(IID_ICONTROLVIEW));
    EXPECT_EQ(view.get(), contextView.get());

    DocumentUtils::CloseDocument(second);
    // Closing the front document makes the one opened before it the front one.
    EXPECT_EQ(views->GetFrontDocument(), first.get());
    DocumentUtils::CloseDocument(first);
    EXPECT_EQ(views->GetFrontDocument(), nullptr);
    EXPECT_FALSE(InterfacePtr<IControlView>(views->QueryFrontView()));
}

} // namespace
