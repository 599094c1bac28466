#include "CmdUtils.h"
#include "CommandIDs.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IStyleInfo.h"
#include "IStyleTable.h"
#include "ITextModel.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SavedDatabase.h"
#include "TableFixture.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

PMRect Box()
{
    return PMRectUtils::Make(0, 0, 100, 40);
}

/// The text of a story, without its final CR; "<none>" when the UID is no story.
std::string StoryText(const UIDRef& story)
{
    InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
    WideString out;
    if (!model || !model->GetText(0, model->TotalLength() - 1, out))
        return "<none>";
    return out.GetUTF8String();
}

/// The story of a text frame.
UIDRef StoryOf(const UIDRef& frame)
{
    InterfacePtr<IHierarchy> node(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> text(node ? UIDRef(frame.GetDataBase(), node->GetChildUID(0)) : UIDRef(),
                                             PMIID(IID_IMULTICOLUMNTEXTFRAME));
    return text ? UIDRef(frame.GetDataBase(), text->GetTextModelUID()) : UIDRef::gNull;
}

/// What an object is, in words: its class and, for a story, a text frame or a style, what it holds, and
/// whether its document lists a style.
std::string Describe(const UIDRef& ref)
{
    IDataBase* db = ref.GetDataBase();
    if (!db->IsValidUID(ref.GetUID()))
        return "nothing";
    std::string out = "class " + std::to_string(db->GetClass(ref.GetUID()).Get());
    // A story's listing is left out: the redo puts back the document's story list as the step left it.
    if (InterfacePtr<ITextModel>(ref, PMIID(IID_ITEXTMODEL)))
        return out + " story \"" + StoryText(ref) + "\"";
    if (InterfacePtr<IStyleInfo> style{ref, PMIID(IID_ISTYLEINFO)}) {
        InterfacePtr<IStyleTable> table(TextStyleUtils::QueryStyleTable(db));
        const bool listed = table->FindByName(style->GetKind(), style->GetName()) == ref.GetUID();
        return out + " style \"" + style->GetName().GetUTF8String() + (listed ? "\" listed" : "\" not listed");
    }
    if (InterfacePtr<IHierarchy>(ref, PMIID(IID_IHIERARCHY)))
        return out + " frame of \"" + StoryText(StoryOf(ref)) + "\"";
    return out;
}

class RedoTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"redo"};
    InterfacePtr<IDocument> docA{DocumentUtils::NewDocument(PMString("A"))};
    InterfacePtr<IDocument> docB{DocumentUtils::NewDocument(PMString("B"))};
    IDataBase* a = ::GetDataBase(docA);
    IDataBase* b = ::GetDataBase(docB);

    ~RedoTest() override
    {
        DocumentUtils::CloseDocument(docB);
        DocumentUtils::CloseDocument(docA);
    }

    /// Saves a document and gives the saved next UID.
    uint32 SaveNext(IDocument* doc, const char* name)
    {
        const std::string path = temp.Path() + "/" + name;
        EXPECT_EQ(DocumentUtils::SaveDocument(doc, IDFile(path)), kSuccess);
        return testkit::SavedNextUID(testkit::FileBytes(path));
    }
};

TEST_F(RedoTest, ARedoNeverTakesTheUIDsOfObjectsMadeAfterTheUndo)
{
    struct Case
    {
        const char* name;
        /// Makes an object between the undo and the redo.
        std::function<UIDRef()> make;
        /// Whether the redo goes ahead: it is refused when making the object changed what the step changed
        /// (a story list, a page list).
        bool redoes;
    };
    const Case cases[] = {
        {"a story made directly in the step's document", [&] { return TextUtils::CreateStory(a, WideString("mine")); }, false},
        {"a story made directly in the other document", [&] { return TextUtils::CreateStory(b, WideString("mine")); }, false},
        {"a style made by a command recorded nowhere",
         [&] {
             InterfacePtr<ICommand> cmd(
                 TextStyleUtils::CreateStyleCmd(a, kParagraphStyle, PMString("Mine"), kInvalidUID, AttributeBossList()));
             cmd->SetUndoability(ICommand::kUndoNotRequired);
             EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess);
             return InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->GetRef();
         },
         true},
        {"a frame made by the other document's own command",
         [&] { return PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(b), Box(), WideString("mine")); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One step of A that makes a frame in A and one in B.
        UIDRef inA, inB;
        {
            CmdUtils::SequenceContext step;
            inA = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(a), Box(), WideString("A's"));
            inB = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(b), Box(), WideString("A's in B"));
        }
        ASSERT_EQ(CmdUtils::CountUndoSteps(a), 1);
        const uint32 savedA = SaveNext(docA, "a.pmd"), savedB = SaveNext(docB, "b.pmd");

        ASSERT_EQ(CmdUtils::Undo(a), kSuccess);
        const UIDRef mine = c.make();
        const std::string made = Describe(mine);
        ASSERT_NE(made, "nothing");
        EXPECT_EQ(CmdUtils::CanRedo(a), c.redoes);
        const ErrorCode redo = CmdUtils::Redo(a);

        EXPECT_EQ(Describe(mine), made) << "what was made between the undo and the redo";
        if (c.redoes) {
            ASSERT_EQ(redo, kSuccess);
            EXPECT_EQ(StoryText(StoryOf(inA)), "A's");
            EXPECT_EQ(StoryText(StoryOf(inB)), "A's in B");
        } else {
            // Refused, it changes nothing: the step's frames stay undone.
            EXPECT_EQ(redo, ErrorCode(kHistoryChangedError));
            EXPECT_FALSE(a->IsValidUID(inA.GetUID()));
            EXPECT_FALSE(b->IsValidUID(inB.GetUID()));
        }
        EXPECT_GE(SaveNext(docA, "a.pmd"), savedA);
        EXPECT_GE(SaveNext(docB, "b.pmd"), savedB);
        // The other document's own step takes back its own frame alone.
        if (CmdUtils::CanUndo(b)) {
            ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
            EXPECT_EQ(Describe(mine), "nothing");
            EXPECT_EQ(StoryText(StoryOf(inB)), c.redoes ? "A's in B" : "<none>");
        }
        CmdUtils::ClearHistory(a);
        CmdUtils::ClearHistory(b);
    }
}

TEST_F(RedoTest, UndoingEveryStepKeepsTheSavedNextUIDAndNewObjectsTakeNewUIDs)
{
    const uint32 first = SaveNext(docA, "a.pmd");
    const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(a), Box(), WideString("x"));
    const uint32 made = SaveNext(docA, "a.pmd");
    EXPECT_GT(made, first);
    ASSERT_EQ(CmdUtils::Undo(a), kSuccess);
    EXPECT_EQ(SaveNext(docA, "a.pmd"), made) << "an undo hands no UID back";
    // Failed work hands none back either.
    {
        CmdUtils::SequenceContext failing;
        PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(a), Box(), WideString("y"));
        ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
    const uint32 afterFailure = SaveNext(docA, "a.pmd");
    EXPECT_GT(afterFailure, made);

    // Reopened, the document goes on from the saved next UID.
    DocumentUtils::CloseDocument(docA);
    docA.reset(DocumentUtils::OpenDocument(IDFile(temp.Path() + "/a.pmd")));
    ASSERT_TRUE(docA);
    a = ::GetDataBase(docA);
    const UIDRef story = TextUtils::CreateStory(a, WideString("z"));
    EXPECT_GE(story.GetUID().Get(), afterFailure);
    EXPECT_NE(story.GetUID(), frame.GetUID());
}

} // namespace
