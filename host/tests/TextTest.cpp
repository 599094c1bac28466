/*
 * Tests the text model against a story created from "Hello world\rSecond", whose character and
 * paragraph attribute strands the fixture keeps open. The areas covered are: story and paragraph
 * bounds, the splitting and merging of attribute runs, edits that carry attributes, and commands
 * with undo and redo. A long random edit sequence is checked against a plain model, and the file
 * also covers story locking and per-character language across save and reopen. Attr builds a
 * one-attribute list for ApplyAttributes and the command builders. Runs turns a strand's runs into
 * a string so the expected layouts can be compared in one check.
 */
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttributeStrand.h"
#include "IBoolData.h"
#include "IItemLockData.h"
#include "ITextAttrUtils.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "ISession.h"
#include "IStoryList.h"
#include "PersistUtils.h"
#include "TextRange.h"
#include "TextUtils.h"

#include "TempFolder.h"
#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const ClassID kTestAttrBoss(0x7E301), kOtherAttrBoss(0x7E302);

// Creates a test attribute of class cls holding v and returns it in a list. The model stores a
// copy of the attribute, so later changes to the list's object do not reach the text.
AttributeBossList Attr(ClassID cls, int32 v)
{
    InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(cls));
    attr->Set(v);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    return list;
}

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        testkit::DefineTestValueAttrs({{kTestAttrBoss, "kTestAttrBoss"}, {kOtherAttrBoss, "kOtherAttrBoss"}});
        doc.reset(DocumentUtils::NewDocument());
        db = ::GetDataBase(doc);
        story = TextUtils::CreateStory(db, WideString::FromUTF8("Hello world\rSecond"));
        model.reset(static_cast<ITextModel*>(story.Instantiate(PMIID(IID_ITEXTMODEL))));
        chars.reset(static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        paras.reset(static_cast<IAttributeStrand*>(model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    }
    void TearDown() override
    {
        paras.reset();
        chars.reset();
        model.reset();
        doc.reset();
        Host::Stop();
    }

    std::string Text() const
    {
        WideString w;
        model->GetText(0, model->TotalLength(), w);
        return w.GetUTF8String();
    }
    /// The runs of a strand as "start+length:value" of the test attribute (- when absent).
    std::string Runs(IAttributeStrand* strand, ClassID cls = ClassID(0x7E301)) const
    {
        std::string out;
        for (int32 i = 0; i < strand->CountRuns(); ++i) {
            int32 start = 0, length = 0;
            strand->GetNthRun(i, &start, &length);
            InterfacePtr<ITestValueAttr> attr(static_cast<ITestValueAttr*>(
                strand->QueryAttributeAt(start, cls, PMIID(ITestValueAttr::kDefaultIID))));
            out += (out.empty() ? "" : " ") + std::to_string(start) + "+" + std::to_string(length) + ":" +
                   (attr ? std::to_string(attr->Get()) : "-");
        }
        return out;
    }

    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    UIDRef story;
    InterfacePtr<ITextModel> model;
    InterfacePtr<IAttributeStrand> chars, paras;
};

TEST_F(TextTest, StoryEndsWithItsCRAndParagraphsEndAtCR)
{
    EXPECT_EQ(Text(), "Hello world\rSecond\r");
    EXPECT_EQ(model->TotalLength(), 19);
    EXPECT_EQ(model->GetPrimaryStoryThreadSpan(), 19);
    int32 s = 0, e = 0;
    // Paragraph ends are exclusive and sit one past the CR. Position 3 gives 0 to 12, since the CR
    // is at 11, and position 12 starts the second paragraph, which ends at 19.
    ASSERT_TRUE(model->GetParagraph(3, &s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 12);
    ASSERT_TRUE(model->GetParagraph(12, &s, &e));
    EXPECT_EQ(s, 12);
    EXPECT_EQ(e, 19);
    InterfacePtr<IStoryList> stories(doc, PMIID(IID_ISTORYLIST));
    EXPECT_EQ(stories->GetNthUserAccessibleStoryUID(0), story);
    InterfacePtr<ITextThread> thread(model->QueryThreadAt(5));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->GetTextStart(), 0);
    EXPECT_EQ(thread->GetTextSpan(), 19);
    EXPECT_EQ(thread->GetOwnerRef(), story);
}

TEST_F(TextTest, RunsSplitAtRangeEdgesAndMergeEqualNeighbours)
{
    ASSERT_EQ(model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 2, 3, Attr(kTestAttrBoss, 1)), kSuccess);
    EXPECT_EQ(Runs(chars), "0+2:- 2+3:1 5+14:-");
    int32 count = 0, start = 0;
    // The count runs from position 3 to the run's end at 5, which gives 2, and the start is that
    // of the whole run.
    AttributeBossList at = chars->GetRunAttributes(3, &count, &start);
    EXPECT_TRUE(at.ContainsAttribute(kTestAttrBoss));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(count, 2) << "from the position to the run's end";

    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 5, 2, Attr(kTestAttrBoss, 1));
    EXPECT_EQ(Runs(chars), "0+2:- 2+5:1 7+12:-") << "an equal neighbour merges";
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 4, 1, Attr(kTestAttrBoss, 2));
    EXPECT_EQ(Runs(chars), "0+2:- 2+2:1 4+1:2 5+2:1 7+12:-");
    // A second class on 3 to 5 adds edges at 3 and 6. The edges 0, 2, 3, 4, 5, 6, 7 and 19 make
    // seven runs.
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 3, 3, Attr(kOtherAttrBoss, 9));
    EXPECT_EQ(chars->CountRuns(), 7);

    K2Vector<ClassID> classes;
    classes.push_back(kOtherAttrBoss);
    // Removing kOtherAttrBoss everywhere lets runs that differed only in that class merge back
    // into the five runs from before.
    model->RemoveAttributes(ClassID(kCharAttrStrandBoss), 0, model->TotalLength(), classes);
    EXPECT_EQ(Runs(chars), "0+2:- 2+2:1 4+1:2 5+2:1 7+12:-");
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 4, 1, Attr(kTestAttrBoss, 1));
    EXPECT_EQ(Runs(chars), "0+2:- 2+5:1 7+12:-");
    model->ClearAttributes(ClassID(kCharAttrStrandBoss), 0, model->TotalLength());
    EXPECT_EQ(Runs(chars), "0+19:-");

    // Attributes in the text are copies: changing the applied object changes nothing.
    AttributeBossList list = Attr(kTestAttrBoss, 5);
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 0, 1, list);
    InterfacePtr<ITestValueAttr>(static_cast<ITestValueAttr*>(list.QueryBossN(0, PMIID(ITestValueAttr::kDefaultIID))))->Set(6);
    EXPECT_EQ(Runs(chars), "0+1:5 1+18:-");
}

TEST_F(TextTest, EditingKeepsRunsAndParagraphsConsistent)
{
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 6, 5, Attr(kTestAttrBoss, 1)); // "world"
    // A zero-length range at 14 still sets the attribute on the whole paragraph around it, which
    // is positions 12 to 18.
    model->ApplyAttributes(ClassID(kParaAttrStrandBoss), 14, 0, Attr(kTestAttrBoss, 7)); // widened to "Second\r"
    EXPECT_EQ(Runs(paras), "0+12:- 12+7:7");

    ASSERT_EQ(model->Insert(11, WideString("!!")), kSuccess); // after "world": takes its attributes
    EXPECT_EQ(Text(), "Hello world!!\rSecond\r");
    EXPECT_EQ(Runs(chars), "0+6:- 6+7:1 13+8:-");
    ASSERT_EQ(model->Replace(6, 5, WideString("there")), kSuccess); // takes the first replaced character's
    EXPECT_EQ(Runs(chars), "0+6:- 6+7:1 13+8:-");
    // After the replace, the text is "Hello there!!\rSecond\r". The CR at 16 splits "Second" into
    // paragraphs 14+3 and 17+5. Both carry 7, so they report as one run, 14+8.
    ASSERT_EQ(model->Insert(16, WideString("\r")), kSuccess); // splits "Second": both halves keep 7
    EXPECT_EQ(Runs(paras), "0+14:- 14+8:7");

    // Deleting the CR between two paragraphs leaves one paragraph with the first one's attributes.
    ASSERT_EQ(model->Delete(13, 1), kSuccess);
    EXPECT_EQ(Text(), "Hello there!!Se\rcond\r");
    EXPECT_EQ(Runs(paras), "0+16:- 16+5:7");

    struct Bad
    {
        int32 start, length;
    };
    // The text is 21 characters long. {20,1} would delete the final CR, {-1,1} starts before the
    // text, {0,22} runs past the end, and {15,7} ends at 22. Inserting at 21 would place text
    // after the final CR.
    for (const Bad& b : {Bad{20, 1}, Bad{-1, 1}, Bad{0, 22}, Bad{15, 7}})
        EXPECT_EQ(model->Delete(b.start, b.length), kTextRangeError) << b.start << "+" << b.length;
    EXPECT_EQ(model->Insert(21, WideString("x")), kTextRangeError);
    EXPECT_EQ(model->Insert(20, WideString("x")), kSuccess) << "before the final CR";
    EXPECT_EQ(model->GetChar(model->TotalLength() - 1), kTextChar_CR);
}

TEST_F(TextTest, TextCommandsAreUndoneWithTheirRuns)
{
    // Within one sequence: "Hello" (value 1) becomes "Bye", which takes the value of the first
    // replaced character. Then "world" at 4 to 8 gets 2, and position 0 loses the attribute. The
    // result is 0+1:-, 1+2:1, the space 3+1:-, 4+5:2 and 9+8:-. The SequenceContext groups the
    // three commands, so one Undo reverts them all.
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 0, 5, Attr(kTestAttrBoss, 1));
    const std::string runsBefore = Runs(chars);
    InterfacePtr<ITextModelCmds> cmds(model, PMIID(IID_ITEXTMODELCMDS));
    InterfacePtr<ITextAttrUtils> attrUtils(UtilsBoss::QueryUtils<ITextAttrUtils>());
    ASSERT_TRUE(cmds && attrUtils);
    {
        CmdUtils::SequenceContext seq;
        InterfacePtr<ICommand> replace(cmds->ReplaceCmd(0, 5, boost::shared_ptr<WideString>(new WideString("Bye"))));
        ASSERT_EQ(CmdUtils::ProcessCommand(replace), kSuccess);
        InterfacePtr<ICommand> apply(attrUtils->BuildApplyTextAttrCmd(model, 4, 5, Attr(kTestAttrBoss, 2), ClassID(kCharAttrStrandBoss)));
        ASSERT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
        K2Vector<ClassID> classes;
        classes.push_back(kTestAttrBoss);
        InterfacePtr<ICommand> remove(attrUtils->BuildRemoveTextAttrCmd(model, 0, 1, classes, ClassID(kCharAttrStrandBoss)));
        ASSERT_EQ(CmdUtils::ProcessCommand(remove), kSuccess);
    }
    EXPECT_EQ(Text(), "Bye world\rSecond\r");
    EXPECT_EQ(Runs(chars), "0+1:- 1+2:1 3+1:- 4+5:2 9+8:-");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(Text(), "Hello world\rSecond\r");
    EXPECT_EQ(Runs(chars), runsBefore);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(Runs(chars), "0+1:- 1+2:1 3+1:- 4+5:2 9+8:-");

    // A failing edit reports the text model's error and changes nothing.
    InterfacePtr<ICommand> bad(cmds->DeleteCmd(0, 100));
    EXPECT_EQ(CmdUtils::ProcessCommand(bad), kTextRangeError);
    EXPECT_EQ(Text(), "Bye world\rSecond\r");
}

TEST_F(TextTest, LongStoriesEditUndoAndRollBackLikeAPlainModel)
{
    // A story of many chunks of text and runs, edited at random through commands; a plain model of its
    // text and of each character's attribute value says what the story must hold.
    std::string initial;
    for (int i = 0; i < 300; ++i)
        initial += "Line " + std::to_string(i) + " of text\r";
    // The last CR is dropped because the story adds its own closing CR. This keeps text, built
    // from the full string, equal to the story's text.
    InterfacePtr<ITextModel> big(static_cast<ITextModel*>(
        TextUtils::CreateStory(db, WideString::FromUTF8(initial.substr(0, initial.size() - 1).c_str()))
            .Instantiate(PMIID(IID_ITEXTMODEL))));
    InterfacePtr<IAttributeStrand> bigChars(static_cast<IAttributeStrand*>(
        big->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    InterfacePtr<ITextModelCmds> cmds(big, PMIID(IID_ITEXTMODELCMDS));
    ASSERT_TRUE(big && bigChars && cmds);
    std::u16string text = WideString::FromUTF8(initial.c_str()).UTF16();
    // Each entry holds one character's test attribute value, with -1 meaning none.
    std::vector<int> values(text.size(), -1);
    // Groups equal neighbouring values into "start+length:value" pieces, in the same format Runs
    // produces from the strand.
    auto expectedRuns = [&] {
        std::string out;
        for (size_t i = 0, start = 0; i <= values.size(); ++i)
            if (i == values.size() || (i > start && values[i] != values[start])) {
                out += (out.empty() ? "" : " ") + std::to_string(start) + "+" + std::to_string(i - start) + ":" +
                       (values[start] < 0 ? "-" : std::to_string(values[start]));
                start = i;
            }
        return out;
    };
    auto storyText = [&] {
        WideString w;
        big->GetText(0, big->TotalLength(), w);
        return w.UTF16();
    };
    // Clearing the history first makes the single Undo after the sequence return to exactly the
    // bytes captured in before.
    CmdUtils::ClearHistory(db);
    const std::vector<uint8> before = PersistUtils::WriteBoss(big);

    // The fixed seed gives the same edit sequence on every run with a given C library.
    srand(11);
    {
        CmdUtils::SequenceContext seq;
        CmdUtils::ContainNestedSequenceFailures();
        for (int step = 0; step < 400; ++step) {
            const int32 total = static_cast<int32>(text.size());
            // start lies in 0 to total-2, and length is capped at total-1-start. So no edit ever
            // reaches the final CR.
            const int32 start = rand() % (total - 1);
            const int32 length = std::min(rand() % 40, total - 1 - start);
            if (step % 50 == 25) {
                // A nested sequence that is given up leaves the story as it was.
                ICommandSequence* inner = CmdUtils::BeginCommandSequence();
                InterfacePtr<ICommand> gone(cmds->DeleteCmd(start, length));
                CmdUtils::ProcessCommand(gone);
                InterfacePtr<ICommand> more(
                    cmds->ApplyOverridesCmd(0, total - 1, Attr(kTestAttrBoss, 99), ClassID(kCharAttrStrandBoss)));
                CmdUtils::ProcessCommand(more);
                CmdUtils::AbortCommandSequence(inner);
            } else if (step % 3 == 0) {
                // Odd steps insert "xy", and even steps only delete. Step 75 takes the
                // nested-sequence branch above instead.
                const std::u16string with = step % 2 ? u"xy" : u"";
                // New characters take the first replaced character's value. A pure insert takes
                // the previous character's value, or the first character's value at position 0.
                // For example, with start 10 and length 0, "xy" gets values[9].
                const int32 from = length > 0 || start == 0 ? start : start - 1;
                const int value = values[static_cast<size_t>(from)];
                InterfacePtr<ICommand> replace(
                    cmds->ReplaceCmd(start, length, boost::shared_ptr<WideString>(new WideString(with))));
                ASSERT_EQ(CmdUtils::ProcessCommand(replace), kSuccess);
                text.replace(static_cast<size_t>(start), static_cast<size_t>(length), with);
                values.erase(values.begin() + start, values.begin() + start + length);
                values.insert(values.begin() + start, with.size(), value);
            } else if (length > 0) {
                const int value = rand() % 4;
                InterfacePtr<ICommand> apply(
                    cmds->ApplyOverridesCmd(start, length, Attr(kTestAttrBoss, value), ClassID(kCharAttrStrandBoss)));
                ASSERT_EQ(CmdUtils::ProcessCommand(apply), kSuccess) << "step " << step;
                std::fill(values.begin() + start, values.begin() + start + length, value);
            }
            ASSERT_EQ(storyText(), text) << "step " << step;
        }
    }
    EXPECT_EQ(Runs(bigChars), expectedRuns());
    const std::vector<uint8> after = PersistUtils::WriteBoss(big);
    // Undo reverts the whole outer sequence, including the aborted inner sequences, which left
    // nothing behind.
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_EQ(PersistUtils::WriteBoss(big), before);
    ASSERT_EQ(CmdUtils::Redo(db), kSuccess);
    EXPECT_EQ(PersistUtils::WriteBoss(big), after);
    EXPECT_EQ(storyText(), text);
    EXPECT_EQ(Runs(bigChars), expectedRuns());

    // Saved and read back, the story writes the same bytes and undo starts afresh from them.
    const testkit::TempFolder folder("text");
    const IDFile file(folder.File("long.pmd"));
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    InterfacePtr<ITextModel> reread(::GetDataBase(again), ::GetUID(big), PMIID(IID_ITEXTMODEL));
    ASSERT_TRUE(reread);
    // The reopened story writes the same bytes as before the save.
    EXPECT_EQ(PersistUtils::WriteBoss(reread), after);
    InterfacePtr<ITextModelCmds> rereadCmds(reread, PMIID(IID_ITEXTMODELCMDS));
    InterfacePtr<ICommand> edit(rereadCmds->ReplaceCmd(0, 4, boost::shared_ptr<WideString>(new WideString("LINE"))));
    ASSERT_EQ(CmdUtils::ProcessCommand(edit), kSuccess);
    // Undo on the reopened document only reverts the new edit, which gives the saved state back
    // byte for byte.
    ASSERT_EQ(CmdUtils::Undo(::GetDataBase(again)), kSuccess);
    EXPECT_EQ(PersistUtils::WriteBoss(reread), after);
}

TEST_F(TextTest, LockedStoryRefusesChanges)
{
    // A lock command with kTrue on the story. Undoing it later unlocks the story, so the text and
    // attribute edits in between are refused with kItemLockedError and leave the text unchanged.
    InterfacePtr<ICommand> lock(CmdUtils::CreateCommand(ClassID(kSetItemLockDataCmdBoss)));
    InterfacePtr<IBoolData>(lock, PMIID(IID_IBOOLDATA))->Set(kTrue);
    lock->SetItemList(UIDList(story));
    ASSERT_EQ(CmdUtils::ProcessCommand(lock), kSuccess);
    InterfacePtr<IItemLockData> data(model, PMIID(IID_IITEMLOCKDATA));
    EXPECT_TRUE(data->IsLocked(kTrue));
    EXPECT_EQ(model->Insert(0, WideString("x")), kItemLockedError);
    EXPECT_EQ(model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 0, 1, Attr(kTestAttrBoss, 1)), kItemLockedError);
    EXPECT_EQ(Text(), "Hello world\rSecond\r");
    ASSERT_EQ(CmdUtils::Undo(db), kSuccess);
    EXPECT_FALSE(data->IsLocked(kTrue));
    EXPECT_EQ(model->Insert(0, WideString("x")), kSuccess);
}

TEST_F(TextTest, LanguagePerCharacterSurvivesSaveAndReopen)
{
    ASSERT_EQ(TextUtils::SetLanguage(model, 0, 5, 0x0409), kSuccess);
    ASSERT_EQ(TextUtils::SetLanguage(model, 6, 5, 0x0407), kSuccess);
    // Value 3 on positions 2 to 7 overlaps both language ranges. The saved runs therefore mix the
    // test attribute with the language settings.
    model->ApplyAttributes(ClassID(kCharAttrStrandBoss), 2, 6, Attr(kTestAttrBoss, 3));
    int16 id = 0;
    EXPECT_TRUE(TextUtils::GetLanguage(model, 4, &id));
    EXPECT_EQ(id, 0x0409);
    // Position 5 is the space between the two language ranges, so no language was set there.
    EXPECT_FALSE(TextUtils::GetLanguage(model, 5, &id));
    EXPECT_EQ(TextUtils::GetLanguageUID(db, 0x0409), TextUtils::GetLanguageUID(db, 0x0409)) << "one object per ID";

    const testkit::TempFolder folder("text");
    const IDFile file(folder.File("story.pmd"));
    ASSERT_EQ(DocumentUtils::SaveDocument(doc, file), kSuccess);
    InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
    ASSERT_TRUE(again);
    InterfacePtr<ITextModel> model2(::GetDataBase(again), story.GetUID(), PMIID(IID_ITEXTMODEL));
    ASSERT_TRUE(model2);
    WideString text;
    model2->GetText(0, model2->TotalLength(), text);
    EXPECT_EQ(text.GetUTF8String(), "Hello world\rSecond\r");
    EXPECT_TRUE(TextUtils::GetLanguage(model2, 7, &id));
    EXPECT_EQ(id, 0x0407);
    // The reopened character runs are compared with the open story's runs through the same Runs
    // rendering.
    InterfacePtr<IAttributeStrand> chars2(model2, PMIID(IID_ITEXTATTRIBUTES));
    EXPECT_EQ(Runs(chars2), Runs(chars));
    TextRange range(model2, 0, model2->TotalLength());
    EXPECT_TRUE(range.IsValid());
    // Starting at 1 with the full length would end at 20, one past the 19-character story.
    EXPECT_FALSE(TextRange(model2, 1, model2->TotalLength()).IsValid());
}

} // namespace
