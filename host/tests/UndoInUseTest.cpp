// An undo or redo that would delete an object is refused while something made or changed since its step
// refers to it (a frame filled with a swatch, text or cells given a style), whether that change was made
// without a step or in a step of another document's history; once the change is taken back, it goes ahead.
#include "CmdUtils.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "GraphicAttributeTable.h"
#include "GraphicStyleDescriptor.h"
#include "Host.h"
#include "IAttributeStrand.h"
#include "IGraphicAttributeUtils.h"
#include "ITableAttrAccessor.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SwatchUtils.h"
#include "TableAttrStore.h"
#include "TableFixture.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace GAT = GraphicAttributeTable;

/// Document A, with a frame, a story and a table, and document B.
class UndoInUseTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    testkit::TempFolder temp{"undo-in-use"};
    std::unique_ptr<testkit::TableFixture> fx;
    InterfacePtr<IDocument> docB;
    IDataBase* a = nullptr;
    IDataBase* b = nullptr;
    UIDRef frame, story;
    InterfacePtr<IGraphicAttributeUtils> graphics{Host::UtilsBossObject(), PMIID(IID_IGRAPHICATTRIBUTEUTILS)};

    void Fresh()
    {
        Close();
        fx = testkit::TableFixtureBuilder({{"a", "1"}, {"b", "2"}}).Build();
        a = fx->DataBase();
        docB.reset(DocumentUtils::NewDocument(PMString("B")));
        b = ::GetDataBase(docB);
        frame = PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(a), PMRectUtils::Make(0, 0, 10, 10));
        story = TextUtils::CreateStory(a, WideString("Words"));
        CmdUtils::ClearHistory(a);
    }
    void Close()
    {
        if (docB)
            DocumentUtils::CloseDocument(docB);
        docB.reset();
        fx.reset();
    }
    void TearDown() override { Close(); }

    static ErrorCode Run(ICommand* made, bool recorded)
    {
        InterfacePtr<ICommand> cmd(made);
        if (!cmd)
            return kFailure;
        if (!recorded)
            cmd->SetUndoability(ICommand::kUndoNotRequired);
        return CmdUtils::ProcessCommand(cmd);
    }

    /// The UID each referrer of a document names: the frame's fill, the story's paragraph style, the first
    /// cell's style.
    static UID FillOf(const UIDRef& item)
    {
        InterfacePtr<IGraphicAttributeUtils> graphics(Host::UtilsBossObject(), PMIID(IID_IGRAPHICATTRIBUTEUTILS));
        InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        GraphicValue v;
        return graphics->GetValue(ClassID(GAT::kFillRendering), &v, style) == kSuccess ? v.ref : kInvalidUID;
    }
    static UID ParagraphStyleOf(const UIDRef& text)
    {
        InterfacePtr<ITextModel> model(text, PMIID(IID_ITEXTMODEL));
        InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
            model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        return paras->GetStyleUID(0);
    }
    static UID CellStyleOf(const UIDRef& table)
    {
        InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
        return attrs->GetCellStyle(GridAddress(0, 0));
    }
};

TEST_F(UndoInUseTest, AnUndoThatWouldDeleteWhatWasMadeToReferToItSinceIsRefusedAndTheReferenceSurvivesASave)
{
    struct Case
    {
        const char* name;
        /// Makes the object in a step of A.
        std::function<UID()> make;
        /// Makes A refer to it, the change recorded or not.
        std::function<void(UID, bool recorded)> use;
        /// What A's referrer names, in A or in A saved and opened again.
        std::function<UID(IDataBase*)> named;
    };
    const Case cases[] = {
        {"a swatch that fills a frame",
         [this] { return SwatchUtils::CreateColorSwatch(a, PMString("Teal"), {0, 0.5, 0.5, 0}); },
         [this](UID swatch, bool recorded) {
             const UIDList items(frame);
             Run(graphics->CreateValueCommand(ClassID(GAT::kFillRendering), GraphicValue::Swatch(swatch), &items),
                 recorded);
         },
         [this](IDataBase* db) { return FillOf(UIDRef(db, frame.GetUID())); }},
        {"a paragraph style applied to text",
         [this] {
             return TextStyleUtils::CreateStyle(a, kParagraphStyle, PMString("Body"), kInvalidUID, AttributeBossList());
         },
         [this](UID style, bool recorded) {
             InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
             Run(TextStyleUtils::ApplyStyleCmd(model, 0, 1, style, ClassID(kParaAttrStrandBoss), kFalse, kFalse,
                                               kTrue),
                 recorded);
         },
         [this](IDataBase* db) { return ParagraphStyleOf(UIDRef(db, story.GetUID())); }},
        {"a cell style applied to a cell",
         [this] {
             return TextStyleUtils::CreateStyle(a, kCellStyle, PMString("Shaded"), kInvalidUID, AttributeBossList());
         },
         [this](UID style, bool) {
             InterfacePtr<ITableAttrAccessor> attrs(fx->Table(), PMIID(IID_ITABLEATTRACCESSOR));
             dynamic_cast<TableAttrStore*>(attrs.get())->SetCellStyle(GridArea(0, 0, 1, 1), style);
         },
         [this](IDataBase* db) { return CellStyleOf(UIDRef(db, fx->Table().GetUID())); }},
    };
    // One case; a failed assertion ends the case alone.
    const auto check = [this](const Case& c, bool inOtherHistory) {
        Fresh();
        const UID made = c.make();
        ASSERT_TRUE(made.IsValid());
        ASSERT_EQ(CmdUtils::CountUndoSteps(a), 1);
        if (inOtherHistory) {
            CmdUtils::SequenceContext seq;
            PageItemUtils::CreateEmptyFrame(PageItemUtils::GetDocumentRoot(b), PMRectUtils::Make(0, 0, 10, 10));
            c.use(made, true);
        } else {
            c.use(made, false);
        }
        ASSERT_EQ(CmdUtils::CountUndoSteps(a), 1);
        ASSERT_EQ(c.named(a), made);

        EXPECT_FALSE(CmdUtils::CanUndo(a));
        EXPECT_EQ(CmdUtils::Undo(a), ErrorCode(kHistoryChangedError));
        EXPECT_TRUE(a->IsValidUID(made)) << "the object was deleted while in use";
        EXPECT_EQ(c.named(a), made);

        // Saved and opened again, the referrer still names the object, which is there.
        const IDFile file(temp.File("a.pmd"));
        ASSERT_EQ(DocumentUtils::SaveDocument(fx->Document(), file), kSuccess);
        {
            InterfacePtr<IDocument> again(DocumentUtils::OpenDocument(file));
            ASSERT_TRUE(again);
            IDataBase* reopened = ::GetDataBase(again);
            EXPECT_EQ(c.named(reopened), made);
            EXPECT_TRUE(reopened->IsValidUID(made));
            DocumentUtils::CloseDocument(again);
        }

        // Once B's step is undone nothing refers to the object, and A's undo takes it away.
        if (inOtherHistory && a->IsValidUID(made)) {
            ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
            EXPECT_NE(c.named(a), made);
            EXPECT_TRUE(CmdUtils::CanUndo(a));
            ASSERT_EQ(CmdUtils::Undo(a), kSuccess);
            EXPECT_FALSE(a->IsValidUID(made));
        }
    };
    for (const Case& c : cases)
        for (const bool inOtherHistory : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inOtherHistory ? ", in B's history" : ", without a step"));
            check(c, inOtherHistory);
        }
}

} // namespace
