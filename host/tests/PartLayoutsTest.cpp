// Undo and redo of data that one part keys by another part's layout (see PartLayouts.h): for each
// dependency, the part the step did not change changes outside the step (without a step, or in a step filed
// in another document's history), and the undo or the redo is refused with nothing changed, until that
// change is taken back; ID counters never go back.
#include "CmdUtils.h"
#include "CreateObject.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "IAttributeStrand.h"
#include "IHierarchy.h"
#include "ITableAttrAccessor.h"
#include "ITableCommands.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PageItemIDs.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableFixture.h"
#include "TableUtils.h"
#include "TextStrandIDs.h"
#include "TextUtils.h"

#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const ClassID kFillAttr(0x7E321);
/// A persistent number that a plug-in might keep beside a table: here, a grid ID.
const ClassID kCellNote(0x7E3A1);

AttributeBossList Fill(int32 value)
{
    InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(kFillAttr));
    attr->Set(value);
    AttributeBossList list;
    list.ApplyAttribute(attr);
    return list;
}

std::string FillOf(const ITableAttrAccessor::AttrList& list)
{
    InterfacePtr<ITestValueAttr> attr(
        list ? static_cast<ITestValueAttr*>(list->QueryByClassID(kFillAttr, ITestValueAttr::kDefaultIID)) : nullptr);
    return attr ? std::to_string(attr->Get()) : "-";
}

/// Document A, with a table of rows "a" to "d" and a story, and document B.
class PartLayoutsTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    std::unique_ptr<testkit::TableFixture> fx;
    InterfacePtr<IDocument> docB;
    IDataBase* a = nullptr;
    IDataBase* b = nullptr;
    UIDRef story;

    void SetUp() override
    {
        testkit::DefineTestValueAttrs({{kFillAttr, "kFillAttr"}, {kCellNote, "kCellNote"}});
        Fresh();
    }
    void TearDown() override
    {
        if (docB)
            DocumentUtils::CloseDocument(docB);
        fx.reset();
    }
    void Fresh()
    {
        TearDown();
        fx = testkit::TableFixtureBuilder({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}).Build();
        a = fx->DataBase();
        docB.reset(DocumentUtils::NewDocument(PMString("B")));
        b = ::GetDataBase(docB);
        story = TextUtils::CreateStory(a, WideString("Hello world"));
        PageItemUtils::CreateEmptyFrame(Root(a), PMRectUtils::Make(0, 0, 10, 10));
        CmdUtils::ClearHistory(a);
        CmdUtils::ClearHistory(b);
    }

    static UIDRef Root(IDataBase* db) { return PageItemUtils::GetDocumentRoot(db); }
    InterfacePtr<ITableCommands> Commands() const
    {
        return InterfacePtr<ITableCommands>(fx->Table(), PMIID(IID_ITABLECOMMANDS));
    }
    InterfacePtr<ITableAttrAccessor> Attrs() const
    {
        return InterfacePtr<ITableAttrAccessor>(fx->Table(), PMIID(IID_ITABLEATTRACCESSOR));
    }
    /// The row whose first cell reads name.
    int32 Row(const std::string& name) const
    {
        for (int32 r = 0; r < fx->Model()->GetTotalRows().count; ++r)
            if (fx->CellText(r, 0) == name)
                return r;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    int32 Frames() const
    {
        InterfacePtr<IHierarchy> root(Root(a), PMIID(IID_IHIERARCHY));
        return root->GetChildCount();
    }
    /// What A shows: each row as name:row override/cell override of the second column/its text, the
    /// story's text and the number of frames.
    std::string Shown() const
    {
        std::string out;
        InterfacePtr<ITableAttrAccessor> attrs = Attrs();
        for (int32 r = 0; r < fx->Model()->GetTotalRows().count; ++r)
            out += fx->CellText(r, 0) + ":" + FillOf(attrs->GetRowOverrides(r, 0)) + "/" +
                   FillOf(attrs->GetCellOverrides(GridAddress(r, 1), nullptr)) + "/" + fx->CellText(r, 1) + " ";
        // The story's text, a filled character in brackets.
        InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
        InterfacePtr<IAttributeStrand> chars(
            static_cast<IAttributeStrand*>(text->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        out += "|";
        for (int32 i = 0; i + 1 < text->TotalLength(); ++i) {
            InterfacePtr<IPMUnknown> fill(chars->QueryAttributeAt(i, kFillAttr, ITestValueAttr::kDefaultIID));
            const std::string c(1, static_cast<char>(text->GetChar(i)));
            out += fill ? "[" + c + "]" : c;
        }
        return out + "| frames " + std::to_string(Frames());
    }
    std::vector<uint8> Bytes() const { return static_cast<DataBase*>(a)->SavedBytes(); }

    /// A step of A made of direct changes.
    static void InStep(const std::function<void()>& body)
    {
        CmdUtils::SequenceContext seq;
        body();
    }
    enum Outside { kNoStep, kOtherHistory };
    /// A change of A made without a step, or in a step of B's history (which also makes a frame in B).
    void MadeOutside(Outside how, const std::function<void()>& body)
    {
        if (how == kNoStep) {
            body();
            return;
        }
        const int32 stepsA = CmdUtils::CountUndoSteps(a), stepsB = CmdUtils::CountUndoSteps(b);
        {
            CmdUtils::SequenceContext seq;
            PageItemUtils::CreateEmptyFrame(Root(b), PMRectUtils::Make(0, 0, 10, 10));
            body();
        }
        ASSERT_EQ(CmdUtils::CountUndoSteps(a), stepsA);
        ASSERT_EQ(CmdUtils::CountUndoSteps(b), stepsB + 1);
    }
};

TEST_F(PartLayoutsTest, AnUndoOrRedoIsRefusedWhilePartsItsDataIsLaidOutByChangedOutsideItsStep)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp, step, outside;
    };
    const auto rowFill = [this](const char* row, int32 value) {
        Commands()->ApplyRowAttributes(RowRange(Row(row), 1), Fill(value));
    };
    const Case cases[] = {
        {"row overrides by index: a row inserted, then an override set", nullptr,
         [this] { Commands()->InsertRows(RowRange(Row("b"), 1), Tables::eBefore, 0.0); },
         [&] { rowFill("b", 7); }},
        {"row overrides by index: a row deleted, then an override set", nullptr,
         [this] { Commands()->DeleteRows(RowRange(Row("b"), 1)); }, [&] { rowFill("c", 7); }},
        {"row overrides by index: an override cleared, then a row above deleted", [&] { rowFill("c", 5); },
         [this] {
             InterfacePtr<ICommand> clear(TableAttrCmds::ClearRowOverridesCmd(fx->Table(), RowRange(Row("c"), 1),
                                                                              Fill(0)));
             CmdUtils::ProcessCommand(clear);
         },
         [this] { Commands()->DeleteRows(RowRange(Row("a"), 1)); }},
        {"row overrides by index: an override set, then a row above inserted", nullptr, [&] { rowFill("c", 7); },
         [this] { Commands()->InsertRows(RowRange(Row("a"), 1), Tables::eAfter, 0.0); }},
        {"cell overrides by grid ID: an override set, then a row inserted above", nullptr,
         [this] { Commands()->ApplyCellAttributes(GridArea(Row("c"), 1, Row("c") + 1, 2), Fill(6)); },
         [this] { Commands()->InsertRows(RowRange(Row("a"), 1), Tables::eAfter, 0.0); }},
        {"cell overrides by grid ID: a row inserted, then an override set on it", nullptr,
         [this] { Commands()->InsertRows(RowRange(Row("b"), 1), Tables::eAfter, 0.0); },
         [this] { Commands()->ApplyCellAttributes(GridArea(Row("b") + 1, 1, Row("b") + 2, 2), Fill(6)); }},
        {"cell texts by grid ID: a text typed, then a row inserted above", nullptr,
         [this] { TableUtils::SetCellText(fx->Table(), GridAddress(Row("c"), 1), WideString("typed")); },
         [this] { Commands()->InsertRows(RowRange(Row("a"), 1), Tables::eAfter, 0.0); }},
        {"cell texts by grid ID: a row inserted, then a text typed into it", nullptr,
         [this] { Commands()->InsertRows(RowRange(Row("b"), 1), Tables::eAfter, 0.0); },
         [this] { TableUtils::SetCellText(fx->Table(), GridAddress(Row("b") + 1, 1), WideString("typed")); }},
        {"attribute runs by text offset: a text inserted, then an attribute applied", nullptr,
         [this] {
             InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
             text->Insert(0, WideString("Oh, "));
         },
         [this] {
             InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
             text->ApplyAttributes(ClassID(kCharAttrStrandBoss), 4, 5, Fill(3));
         }},
        {"a page item's child list: a frame deleted, then another made", nullptr,
         [this] {
             InterfacePtr<IHierarchy> root(Root(a), PMIID(IID_IHIERARCHY));
             PageItemUtils::DeleteItems(UIDList(UIDRef(a, root->GetChildUID(0))));
         },
         [this] {
             const UID frame = a->NewUID(ClassID(kSplineItemBoss));
             InterfacePtr<IHierarchy> root(Root(a), PMIID(IID_IHIERARCHY));
             root->AddChild(frame, -1);
         }},
    };
    // One case, undone or redone; a failed assertion ends the case alone.
    const auto check = [this](const Case& c, bool undo, Outside how) {
        Fresh();
        if (c.setUp) {
            c.setUp();
            CmdUtils::ClearHistory(a);
        }
        const std::string before = Shown();
        InStep(c.step);
        const std::string after = Shown();
        ASSERT_EQ(CmdUtils::CountUndoSteps(a), 1);
        if (!undo) {
            ASSERT_EQ(CmdUtils::Undo(a), kSuccess);
        }
        MadeOutside(how, c.outside);
        const std::vector<uint8> saved = Bytes();
        const std::string shown = Shown();
        ASSERT_NE(shown, undo ? after : before) << "the change outside the step shows";

        const bool can = undo ? CmdUtils::CanUndo(a) : CmdUtils::CanRedo(a);
        const ErrorCode moved = undo ? CmdUtils::Undo(a) : CmdUtils::Redo(a);
        EXPECT_EQ(can, moved == kSuccess);
        ASSERT_EQ(moved, ErrorCode(kHistoryChangedError)) << "went ahead: " << shown << " became " << Shown();
        EXPECT_EQ(Shown(), shown);
        EXPECT_TRUE(Bytes() == saved) << "a refused move changed nothing";

        // Once B's step is undone, A's step finds what it recorded as it left it and goes ahead.
        if (how == kOtherHistory) {
            ASSERT_EQ(CmdUtils::Undo(b), kSuccess);
            EXPECT_EQ(Shown(), undo ? after : before);
            ASSERT_EQ(undo ? CmdUtils::Undo(a) : CmdUtils::Redo(a), kSuccess);
            EXPECT_EQ(Shown(), undo ? before : after);
        }
    };
    for (const Case& c : cases)
        for (const bool undo : {true, false})
            for (const Outside how : {kNoStep, kOtherHistory}) {
                SCOPED_TRACE(std::string(c.name) + (undo ? ", undo" : ", redo") +
                             (how == kNoStep ? ", changed without a step" : ", changed in B's history"));
                check(c, undo, how);
            }
}

TEST_F(PartLayoutsTest, GridIDsAreNeverHandedOutTwiceAcrossUndoAndRedo)
{
    const auto ids = [this](int32 row) {
        return std::vector<int32>{fx->Model()->GetGridID(GridAddress(row, 0)).Get(),
                                  fx->Model()->GetGridID(GridAddress(row, 1)).Get()};
    };
    InterfacePtr<ITableCommands> commands = Commands();
    InStep([&] { commands->InsertRows(RowRange(Row("b"), 1), Tables::eAfter, 0.0); });
    const std::vector<int32> undoneRow = ids(Row("b") + 1);

    // A note kept beside the table, outside any step, on the inserted row's first cell.
    const UID note = a->NewUID(kCellNote);
    InterfacePtr<ITestValueAttr>(a, note, ITestValueAttr::kDefaultIID)->Set(undoneRow[0]);
    const auto noteAt = [&] {
        InterfacePtr<ITestValueAttr> held(a, note, ITestValueAttr::kDefaultIID);
        return fx->Model()->GetGridAddress(GridID(held->Get()));
    };
    ASSERT_EQ(noteAt().row, Row("b") + 1);

    ASSERT_EQ(CmdUtils::Undo(a), kSuccess);
    EXPECT_FALSE(fx->Model()->IsValidGridAddress(noteAt())) << "the note's cell went with its row";
    ASSERT_EQ(CmdUtils::Redo(a), kSuccess);
    EXPECT_EQ(ids(Row("b") + 1), undoneRow) << "a redo brings the row back with its grid IDs";
    ASSERT_EQ(CmdUtils::Undo(a), kSuccess);

    // A new row after the undo gets grid IDs no cell had: the note shows on no cell.
    InStep([&] { commands->InsertRows(RowRange(Row("c"), 1), Tables::eAfter, 0.0); });
    for (int32 id : ids(Row("c") + 1))
        for (int32 gone : undoneRow)
            EXPECT_NE(id, gone);
    EXPECT_FALSE(fx->Model()->IsValidGridAddress(noteAt())) << "the note shows on row " << noteAt().row;
}

} // namespace
