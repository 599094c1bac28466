/*
 * Tests the story thread interface on a table fixture's story. Key 0 gives the story's own text
 * range: it starts after the cells' threads, ends one past the final CR, and its span equals end
 * minus start. The range is read again after an insert command and after its undo. A key that
 * names no thread reports -1 for start and end and 0 for span.
 */
#include "CmdUtils.h"
#include "ITextModelCmds.h"
#include "ITextStoryThread.h"
#include "InterfacePtr.h"
#include "TableFixture.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

TEST(TextStoryThread, OwnTextFollowsTheTablesAndTracksEdits)
{
    testkit::ScopedHost host;
    auto fx = testkit::TableFixtureBuilder({{"a", "b"}, {"c", "d"}}).StoryText("Intro").Build();
    InterfacePtr<ITextModel> model = fx->Text();
    InterfacePtr<ITextStoryThread> thread(fx->Story(), PMIID(IID_ITEXTSTORYTHREAD));
    ASSERT_TRUE(thread);

    EXPECT_EQ(thread->GetTextStart(0), model->GetPrimaryStoryThreadStart());
    EXPECT_GT(thread->GetTextStart(0), 0) << "the cells' threads come first";
    EXPECT_EQ(thread->GetTextEnd(0), model->TotalLength());
    EXPECT_EQ(thread->GetTextEnd(0) - thread->GetTextStart(0), thread->GetTextSpan(0));
    EXPECT_EQ(model->GetChar(thread->GetTextEnd(0) - 1), kTextChar_CR) << "the end is one past the final CR";

    // Read anew: an edit moves the end, and undo moves it back.
    const int32 end = thread->GetTextEnd(0);
    InterfacePtr<ITextModelCmds> cmds(model, PMIID(IID_ITEXTMODELCMDS));
    // Inserting the five characters of "More " at the thread's start moves the end from the saved
    // value to end + 5. After undo it is back at the saved value, so each call reads the current
    // text.
    InterfacePtr<ICommand> insert(cmds->InsertCmd(thread->GetTextStart(0), boost::make_shared<WideString>("More ")));
    ASSERT_EQ(CmdUtils::ProcessCommand(insert), kSuccess);
    EXPECT_EQ(thread->GetTextEnd(0), end + 5);
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_EQ(thread->GetTextEnd(0), end);
}

TEST(TextStoryThread, UnknownKeyHasNoThread)
{
    testkit::ScopedHost host;
    auto fx = testkit::TableFixtureBuilder({{"a"}}).Build();
    InterfacePtr<ITextStoryThread> thread(fx->Story(), PMIID(IID_ITEXTSTORYTHREAD));
    // The fixture holds a single cell, and key 3 names no thread there.
    EXPECT_EQ(thread->GetTextStart(3), -1);
    EXPECT_EQ(thread->GetTextSpan(3), 0);
    EXPECT_EQ(thread->GetTextEnd(3), -1);
}

} // namespace
