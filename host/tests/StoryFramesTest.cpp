/*
 * Tests the text utilities that lead from a story to the frames showing it and to the page item of
 * the first such frame. A text frame page item has a multi-column item as its first child, which
 * holds the story UID; Content and StoryOf follow that chain, so they assume a text frame.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "ISession.h"
#include "ITextUtils.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

namespace {

class StoryFramesTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc{DocumentUtils::NewDocument(PMString("Frames"))};
    IDataBase* db = ::GetDataBase(doc);
    UIDRef root = PageItemUtils::GetDocumentRoot(db);
    InterfacePtr<ITextUtils> utils{UtilsBoss::QueryUtils<ITextUtils>()};

    // Closing here runs before the host member is destroyed.
    ~StoryFramesTest() override { DocumentUtils::CloseDocument(doc); }

    /// The multi-column item of a text frame.
    UIDRef Content(const UIDRef& frame) const
    {
        InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
        return UIDRef(db, node->GetChildUID(0));
    }
    UIDRef StoryOf(const UIDRef& frame) const
    {
        InterfacePtr<IMultiColumnTextFrame> text(Content(frame), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        return UIDRef(db, text->GetTextModelUID());
    }
};

TEST_F(StoryFramesTest, StoryLeadsBackToItsFramesAndTheirPageItem)
{
    ASSERT_TRUE(utils);
    const UIDRef a = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 50), WideString("A"));
    const UIDRef b = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 60, 100, 110), WideString("B"));
    const UIDRef story = StoryOf(b);

    UIDList frames = utils->GetStoryFrames(story);
    ASSERT_EQ(frames.Length(), 1);
    // The list holds the multi-column item, not the frame, while GetFirstPageItemOfStory returns
    // the frame page item.
    EXPECT_EQ(frames[0], Content(b).GetUID());
    EXPECT_EQ(utils->GetFirstPageItemOfStory(story), b);

    // A second frame showing the same story comes after the first.
    InterfacePtr<IMultiColumnTextFrame> other(Content(a), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    other->SetTextModelUID(story.GetUID());
    frames = utils->GetStoryFrames(story);
    ASSERT_EQ(frames.Length(), 2);
    // Once a's multi-column item shows the same story, it is listed first and a becomes the first
    // page item, though it was linked second.
    EXPECT_EQ(frames[0], Content(a).GetUID());
    EXPECT_EQ(utils->GetFirstPageItemOfStory(story), a);
}

TEST_F(StoryFramesTest, StoryWithoutFramesAndNonStoriesGiveNothing)
{
    const UIDRef loose = TextUtils::CreateStory(db, WideString("loose"));
    EXPECT_TRUE(utils->GetStoryFrames(loose).IsEmpty());
    EXPECT_EQ(utils->GetFirstPageItemOfStory(loose), UIDRef::gNull);

    const UIDRef frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 10, 10), WideString("x"));
    // Passing the frame instead of a story, or gNull, also gives gNull.
    EXPECT_EQ(utils->GetFirstPageItemOfStory(frame), UIDRef::gNull) << "a frame is no story";
    EXPECT_EQ(utils->GetFirstPageItemOfStory(UIDRef::gNull), UIDRef::gNull);

    // Deleting the frame deletes its story; undo brings both back, and the link with them.
    const UIDRef story = StoryOf(frame);
    ASSERT_EQ(PageItemUtils::DeleteItems(UIDList(frame)), kSuccess);
    // story keeps the deleted story's UID; lookup through it finds nothing until Undo restores
    // frame and story, after which it again returns the frame.
    EXPECT_EQ(utils->GetFirstPageItemOfStory(story), UIDRef::gNull);
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(utils->GetFirstPageItemOfStory(story), frame);
}

} // namespace
