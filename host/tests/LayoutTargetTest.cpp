/*
 * Tests how the active selection exposes layout and text targets while a host is running. The
 * fixture starts a host, opens a fresh document and fetches the active selection manager. Tests
 * create frames under the document root, select them through the manager and read them back
 * through ILayoutTarget. Its item list can be filtered to all items or to topmost items, and
 * ordered by selection or by stacking. Other tests show that a refused selection keeps the earlier
 * one, and that deselecting or closing the document ends it. A last test covers a text target's
 * ranges and the range of an index within a story thread.
 */
#include "DocumentUtils.h"
#include "IIntegratorTarget.h"
#include "ILayoutTarget.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "ITextTarget.h"
#include "IViewUtils.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TableUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Copies a UIDList into a vector so that gtest can compare whole lists with EXPECT_EQ and print
// both sides when they differ.
std::vector<UID> UIDs(const UIDList& list)
{
    std::vector<UID> out;
    for (int32 i = 0; i < list.Length(); ++i)
        out.push_back(list[i]);
    return out;
}

// Members are built in declaration order. The host comes first and goes last, so the document,
// database, root and selection manager are all made while the host runs. db, root and manager each
// rely on the members declared before them.
class LayoutTargetTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Layout"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);
    InterfacePtr<ISelectionManager> manager{
        InterfacePtr<ISelectionUtils>(UtilsBoss::QueryUtils<ISelectionUtils>())->QueryActiveSelection()};

    // doc is empty when a test has already closed the document and reset the pointer itself. The
    // destructor body runs before the members are destroyed, so the host is still up here.
    ~LayoutTargetTest() override
    {
        if (doc)
            DocumentUtils::CloseDocument(doc);
    }

    // Makes a 10 by 10 empty frame whose left edge is at x. For example, Frame(20) spans 20 to 30,
    // so frames made at steps of 20 never overlap.
    UIDRef Frame(PMReal x) { return PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(x, 0, x + 10, 10)); }

    UIDList List(std::initializer_list<UIDRef> refs) const
    {
        UIDList list(db);
        for (const UIDRef& r : refs)
            list.Append(r);
        return list;
    }

    // Queries the manager afresh on each call, so the target reflects the selection at that moment
    // rather than one captured earlier.
    InterfacePtr<ILayoutTarget> Target() const
    {
        return InterfacePtr<ILayoutTarget>(
            static_cast<ILayoutTarget*>(manager->QueryConcreteSelection(PMIID(IID_ILAYOUTTARGET))));
    }
};

TEST_F(LayoutTargetTest, SelectedItemsByFilterAndOrder)
{
    // f2 is made but never selected, so it must appear in none of the expected lists.
    const UIDRef f1 = Frame(0), f2 = Frame(20), f3 = Frame(40), f4 = Frame(60);
    // Grouping puts f3 and f4 inside group. Because its parent is also selected, f4 drops out
    // under the topmost filter.
    const UIDRef group = PageItemUtils::GroupItems(List({f3, f4}));
    // The list repeats f4. The expectations keep it once, at its first position, so the selection
    // order is f4, group, f1.
    ASSERT_TRUE(manager->SelectPageItems(List({f4, group, f1, f4})));
    EXPECT_EQ(manager->GetSelectionClass(), ClassID(kLayoutSelectionBoss));

    // Goes through the integrator to collect every ILayoutTarget part. A selection made only of
    // page items is expected to yield exactly one.
    InterfacePtr<IIntegratorTarget> integrator(manager.get(), PMIID(IID_IINTEGRATORTARGET));
    std::unique_ptr<ConcretePartList> parts(integrator->GetTargets(PMIID(IID_ILAYOUTTARGET)));
    ASSERT_EQ(parts->Length(), 1);
    auto* target = static_cast<ILayoutTarget*>((*parts)[0]);

    struct Case
    {
        int32 filter, order;
        std::vector<UID> expected;
    };
    // In stacking order, f1 comes before group and f4 comes after its parent group. The topmost
    // rows match the all-items rows with f4 removed.
    const std::vector<Case> cases = {
        {ILayoutTarget::kAllItems, ILayoutTarget::kSelectionOrder, {f4.GetUID(), group.GetUID(), f1.GetUID()}},
        {ILayoutTarget::kTopmostItems, ILayoutTarget::kSelectionOrder, {group.GetUID(), f1.GetUID()}},
        {ILayoutTarget::kAllItems, ILayoutTarget::kStackingOrder, {f1.GetUID(), group.GetUID(), f4.GetUID()}},
        {ILayoutTarget::kTopmostItems, ILayoutTarget::kStackingOrder, {f1.GetUID(), group.GetUID()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIDs(target->GetItemList(c.filter, c.order)), c.expected) << c.filter << "," << c.order;

    // A deleted item drops out; the others stay selected.
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(f1)), kSuccess);
    // Filter and order are passed as literal zeros here. The expected list is f4 then group, with
    // the deleted f1 gone.
    EXPECT_EQ(UIDs(target->GetItemList(0, 0)), (std::vector<UID>{f4.GetUID(), group.GetUID()}));
    (void)f2;
}

TEST_F(LayoutTargetTest, RefusedSelectionsChangeNothingAndOtherSelectionsEndIt)
{
    const UIDRef frame = Frame(0);
    // An empty list is refused, so nothing is selected yet when frame is selected on the next
    // line.
    EXPECT_FALSE(manager->SelectPageItems(UIDList(db)));
    ASSERT_TRUE(manager->SelectPageItems(UIDList(frame)));

    // Refused: the earlier selection stays.
    UIDList mixed = List({frame});
    // Appends the database root UID to a valid list. The whole list must be refused rather than
    // partly selected.
    mixed.Append(UID(db->GetRootUID()));
    EXPECT_FALSE(manager->SelectPageItems(mixed)) << "the document root is no page item";
    EXPECT_EQ(UIDs(Target()->GetItemList(0, 0)), std::vector<UID>{frame.GetUID()});

    // Deselecting empties the target; closing the document ends the selection.
    InterfacePtr<ILayoutTarget> held = Target();
    manager->DeselectAll(nullptr);
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
    EXPECT_TRUE(held->GetItemList(0, 0).IsEmpty());
    ASSERT_TRUE(manager->SelectPageItems(UIDList(frame)));
    DocumentUtils::CloseDocument(doc);
    doc.reset();
    EXPECT_EQ(manager->GetSelectionClass(), kInvalidClass);
}

// The fixture's story holds the table and then the body text. GetPrimaryStoryThreadStart gives
// where the body text starts, so every range below is an offset from own.
TEST(TextTargetOperations, SelectQueryAndRangeOfIndex)
{
    testkit::ScopedHost host;
    auto fx = testkit::TableFixtureBuilder({{"a1", "b1"}, {"a2", "b2"}}).StoryText("Body text").Build();
    InterfacePtr<ISelectionManager> manager(
        InterfacePtr<ISelectionUtils>(UtilsBoss::QueryUtils<ISelectionUtils>())->QueryActiveSelection());
    InterfacePtr<ITextModel> model = fx->Text();
    const int32 own = model->GetPrimaryStoryThreadStart();
    ASSERT_TRUE(manager->SelectText(fx->Story(), RangeData(own, own + 4)));
    InterfacePtr<ITextTarget> target(static_cast<ITextTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTTARGET))));
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->HasTextSelection());
    EXPECT_EQ(InterfacePtr<ITextModel>(target->QueryTextModel()).get(), model.get());

    // Selecting through the target moves the selection and, when asked, invalidates the document's views.
    const int32 before = DocumentViews::CountInvalidations(fx->DataBase());
    target->SelectText(fx->Story(), RangeData(own + 2, own + 2), kTrue);
    EXPECT_EQ(target->GetRange().Start(), own + 2);
    EXPECT_TRUE(target->GetRange().IsInsertionPoint());
    // The accepted call with the invalidate flag adds exactly one invalidation, and the refused
    // call below must add none.
    EXPECT_EQ(DocumentViews::CountInvalidations(fx->DataBase()), before + 1);
    // The end lies past TotalLength, so the call is refused: the range stays at own + 2 and the
    // count stays the same.
    target->SelectText(fx->Story(), RangeData(own, model->TotalLength() + 5), kTrue); // refused
    EXPECT_EQ(target->GetRange().Start(), own + 2);
    EXPECT_EQ(DocumentViews::CountInvalidations(fx->DataBase()), before + 1);

    // The range of an index is the text of its thread, without the terminator.
    const RangeData storyRange = model->GetRangeOfIndex(own + 2);
    EXPECT_EQ(storyRange.Start(), own);
    EXPECT_EQ(storyRange.End(), model->TotalLength() - 1);
    int32 cellStart = -1, cellEnd = -1;
    // Cell (0, 1) holds b1, so its thread range starts at cellStart and has length 2.
    ASSERT_TRUE(TableUtils::GetCellTextRange(fx->Table(), GridAddress(0, 1), &cellStart, &cellEnd));
    const RangeData cellRange = model->GetRangeOfIndex(cellStart);
    EXPECT_EQ(cellRange.Start(), cellStart);
    EXPECT_EQ(cellRange.Length(), 2) << "\"b1\"";
    // An index past the end gives an insertion point rather than the range of any thread.
    EXPECT_TRUE(model->GetRangeOfIndex(model->TotalLength() + 3).IsInsertionPoint());

    // After deselecting, the held target reports no selection and no text model.
    manager->DeselectAll(nullptr);
    EXPECT_FALSE(target->HasTextSelection());
    EXPECT_FALSE(InterfacePtr<ITextModel>(target->QueryTextModel()));
}

} // namespace
