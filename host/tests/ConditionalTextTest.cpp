/*
 * Tests how the conditional-text facade sets, adds and clears condition names over a range of a
 * story that covers both a table's cell text and the story's own text. It also tests that bad
 * ranges, a wrong object and an attribute-locked story change nothing and add no undo step. The
 * fixture builds one two-by-two table with story text. Its helpers read a character's conditions
 * back as one joined string and find where a cell's text starts, so each check compares plain
 * strings.
 */
#include "CmdUtils.h"
#include "IConditionalTextFacade.h"
#include "IItemLockData.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TableFixture.h"
#include "TableUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConditionalTextTest : public ::testing::Test
{
protected:
    // Declared first, so the host is built before the table fixture and the facade and is
    // destroyed after them.
    testkit::ScopedHost host;
    // Cells a1, b1 and a2, b2 plus the story's own text, so one story holds text both inside and
    // outside the table.
    std::unique_ptr<testkit::TableFixture> fx =
        testkit::TableFixtureBuilder({{"a1", "b1"}, {"a2", "b2"}}).StoryText("Own text").Build();
    InterfacePtr<IConditionalTextFacade> facade{UtilsBoss::QueryUtils<IConditionalTextFacade>()};
    InterfacePtr<ITextModel> model = fx->Text();

    /// The conditions of a character, joined with "+".
    std::string At(int32 index) const
    {
        // Joins the names in the order the facade returns them: two conditions give "Draft+Print"
        // and none give an empty string.
        std::string out;
        for (const PMString& name : facade->GetConditions(fx->Story(), index))
            out += (out.empty() ? "" : "+") + name.AsWide().GetUTF8String();
        return out;
    }
    static K2Vector<PMString> Names(std::initializer_list<const char*> names)
    {
        K2Vector<PMString> out;
        for (const char* n : names)
            out.push_back(PMString(n));
        return out;
    }
    int32 CellStart() const
    {
        // Only the start is asked for. The value stays -1 if the call does not set it.
        int32 start = -1;
        TableUtils::GetCellTextRange(fx->Table(), GridAddress(1, 1), &start, nullptr);
        return start;
    }
};

TEST_F(ConditionalTextTest, ConditionsAreSetAddedAndRemovedAcrossThreads)
{
    ASSERT_TRUE(facade);
    // Text before this position belongs to the cells, so a range from 0 reaches both CellStart()
    // and own + 3.
    const int32 own = model->GetPrimaryStoryThreadStart();
    const int32 last = model->TotalLength() - 1; // the final CR
    const int32 steps = CmdUtils::CountUndoSteps(fx->DataBase());

    // Over the cells and the story's own text at once; names sorted, each once.
    ASSERT_EQ(facade->ApplyConditionsToText(fx->Story(), 0, last, Names({"Print", "Draft", "Print", ""}), kTrue),
              kSuccess);
    EXPECT_EQ(At(CellStart()), "Draft+Print");
    EXPECT_EQ(At(own + 3), "Draft+Print");
    EXPECT_EQ(At(last), "") << "the end is exclusive";

    // Adding keeps what each character has.
    ASSERT_EQ(facade->ApplyConditionsToText(fx->Story(), own, own + 3, Names({"Web", "Draft"}), kFalse), kSuccess);
    EXPECT_EQ(At(own), "Draft+Print+Web");
    EXPECT_EQ(At(own + 3), "Draft+Print");

    // An empty list with removeExisting clears them; one undo step each.
    ASSERT_EQ(facade->ApplyConditionsToText(fx->Story(), 0, last, K2Vector<PMString>(), kTrue), kSuccess);
    EXPECT_EQ(At(CellStart()), "");
    EXPECT_EQ(At(own), "");
    // Three applications made three undo steps. Undoing the last one brings back what the clear
    // removed, in the cells and in the story text alike.
    EXPECT_EQ(CmdUtils::CountUndoSteps(fx->DataBase()), steps + 3);
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    EXPECT_EQ(At(own), "Draft+Print+Web");
    EXPECT_EQ(At(CellStart()), "Draft+Print");
}

TEST_F(ConditionalTextTest, BadRangesAndLockedStoriesChangeNothing)
{
    const int32 length = model->TotalLength();
    // Marks the first two characters so the checks at the end can show that nothing below touched
    // them.
    ASSERT_EQ(facade->ApplyConditionsToText(fx->Story(), 0, 2, Names({"Keep"}), kTrue), kSuccess);
    const int32 steps = CmdUtils::CountUndoSteps(fx->DataBase());
    struct Case
    {
        UIDRef story;
        int32 start, end;
        ErrorCode expected;
    };
    // Each of these is refused: a start below 0, a start after the end, an end one past the
    // length, no story, and a table instead of a story. An empty range at 1–1 succeeds.
    const Case cases[] = {
        {fx->Story(), -1, 2, kTextRangeError},
        {fx->Story(), 3, 2, kTextRangeError},
        {fx->Story(), 0, length + 1, kTextRangeError},
        {UIDRef::gNull, 0, 1, kTextRangeError},
        {fx->Table(), 0, 1, kTextRangeError},
        {fx->Story(), 1, 1, kSuccess},
    };
    for (const Case& c : cases)
        EXPECT_EQ(facade->ApplyConditionsToText(c.story, c.start, c.end, K2Vector<PMString>(), kTrue), c.expected)
            << c.start << "-" << c.end;

    InterfacePtr<IItemLockData> lock(fx->Story(), PMIID(IID_IITEMLOCKDATA));
    lock->SetAttributeLock(kTrue);
    EXPECT_EQ(facade->ApplyConditionsToText(fx->Story(), 0, 2, K2Vector<PMString>(), kTrue), kItemLockedError);
    lock->SetAttributeLock(kFalse);
    // Neither the refused calls, nor the empty range, nor the locked story removed "Keep" or added
    // an undo step.
    EXPECT_EQ(At(0), "Keep");
    EXPECT_EQ(CmdUtils::CountUndoSteps(fx->DataBase()), steps);
    // Positions before the text and at its length read as having no conditions.
    EXPECT_EQ(At(-1), "");
    EXPECT_EQ(At(length), "");
}

} // namespace
