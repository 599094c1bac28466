// Step 3 of the sample session: the packages applied in a second document, re-applied, undone and redone.
#include "Session.h"

#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "DragDropIDs.h"
#include "DragDropSession.h"
#include "GildenUIActions.h"
#include "IKeyEventInfo.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SpreadUtils.h"
#include "VirtualKey.h"

#include <string>
#include <vector>

namespace runner {

// Step 3: a second document takes the packages by drop, through the selection suite (text and table
// cells) and by keypad shortcut; then re-apply, undo and redo.
void Session::ApplyStep(StepContext& c)
{
    // fLayout.doc holds the new document; all the page items below live in its database.
    fLayout.doc.reset(DocumentUtils::NewDocument(PMString("Layout", PMString::kDontTranslateDuringCall)));
    IDataBase* db = ::GetDataBase(fLayout.doc);
    const UIDRef root = PageItemUtils::GetDocumentRoot(db);
    // There is a single 600 by 800 spread, and every item rectangle below lies inside it.
    Check(SpreadUtils::AddSpread(fLayout.doc, 1, 600, 800) != UIDRef(), "cannot add a spread");
    const UID plain = MakeParagraphStyle(db, "Plain");
    fLayout.textFrame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 200, 60),
                                                       WideString::FromUTF8("Welcome"), 1, 0);
    fLayout.notes = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 300, 200, 400),
                                                   WideString::FromUTF8("Opening hours\rMonday to Friday"), 1, 0);
    // The graphic frame spans 300,100 to 380,180. Its centre, (340,140), is the point that
    // DropFrameOnGraphic hit-tests.
    fLayout.graphicFrame = PageItemUtils::CreateEmptyFrame(root, PMRectUtils::Make(300, 100, 380, 180));
    Check(fLayout.textFrame != UIDRef::gNull && fLayout.notes != UIDRef::gNull &&
              fLayout.graphicFrame != UIDRef::gNull,
          "cannot make the page items");
    fLayout.tableFrame = MakeTableFrame(root, PMRectUtils::Make(0, 500, 200, 600), 1, 3, 2, fLayout.table);
    InterfacePtr<ITextModel> welcome(QueryStoryOfFrame(fLayout.textFrame)), notes(QueryStoryOfFrame(fLayout.notes));
    Check(welcome && notes, "a text frame has no story");
    StyleWholeStory(welcome, plain);
    StyleWholeStory(notes, plain);
    SetStroke(fLayout.graphicFrame, 1);
    // The history is cleared after setup, so undo starts from the finished layout and
    // ReapplyCard's undo-step count is not mixed with setup steps.
    CmdUtils::ClearHistory(db);
    // Both the layout and the package library are watched, because applying a package may record
    // steps in either database.
    c.undo.Watch(db, "Layout");
    c.undo.Watch(::GetDataBase(fPackages.library), "library");

    InterfacePtr<ISelectionManager> selection = ActiveSelection();
    Check(selection != nullptr, "no active selection");
    IControlView* panel = LibraryPanel(0);
    Check(panel != nullptr, "the package library has no panel");
    // The drop comes first, so the graphic frame is already tagged before text, cells and the
    // keypad are tried.
    DropFrameOnGraphic(c, db);

    // Text: a caret in the notes, "Card" applied by the panel's apply entry through the engine's
    // selection suite.
    const std::vector<std::string> notesBefore = ParagraphStyles(notes);
    // RangeData(3, 3) is an empty range, meaning a caret at offset 3 with no characters selected.
    Check(selection->SelectText(::GetUIDRef(notes), RangeData(3, 3)), "cannot select the text");
    ChooseFromRowMenu(panel, RowOfItem(fPackages.library, fPackages.card), kApplyPackageActionID, "Apply");
    const std::vector<std::string> notesAfter = ParagraphStyles(notes);
    c.Say("\"Card\" to text (a caret in the notes) through the selection suite: paragraph styles " +
          Join(notesBefore) + " -> " + Join(notesAfter));
    // The lists before and after must differ; otherwise the apply entry had no effect on the text.
    Check(notesAfter != notesBefore, "applying \"Card\" to text changed no paragraph style");

    // Table cells: the whole table selected, "Grid" applied the same way.
    const std::vector<std::string> cellsBefore = RowCellStyles(fLayout.table);
    Check(selection->SelectTableCells(fLayout.table, GridArea(0, 0, 4, 2)), "cannot select the table cells");
    ChooseFromRowMenu(panel, RowOfItem(fPackages.library, fPackages.grid), kApplyPackageActionID, "Apply");
    const std::vector<std::string> cellsAfter = RowCellStyles(fLayout.table);
    c.Say("\"Grid\" to a table selection through the selection suite: cell styles by row " + Join(cellsBefore) +
          " -> " + Join(cellsAfter));
    Check(cellsAfter != cellsBefore, "applying \"Grid\" to the table changed no cell style");

    // Page item by keypad shortcut: "Card" has Num 5.
    const std::string welcomeBefore = Join(ParagraphStyles(welcome));
    Check(selection->SelectPageItems(UIDList(fLayout.textFrame)), "cannot select the text frame");
    // Host key actions are counted before the press; an unchanged count means the package, not the
    // host, took Num 5.
    const int32 hostKeys = KeyEvents::CountHostKeyActions();
    // kVirtualKeypadDigit0 + 5 is keypad 5, the shortcut that "Card" holds.
    KeyEvents::PressKey(VirtualKey(kVirtualKeypadDigit0 + 5), 0);
    Check(KeyEvents::CountHostKeyActions() == hostKeys, "the keypad shortcut went to the host, not to a package");
    c.Say("\"Card\" by the keypad shortcut Num 5 to the text frame: styles " + welcomeBefore + " -> " +
          Join(ParagraphStyles(welcome)) + ", tag " + TagOf(fLayout.textFrame));
    Check(TagOf(fLayout.textFrame) == "Style Packages/Card", "the text frame was not tagged");
    // This runs after the keypad step, so the welcome frame carries the "Card" tag that re-apply
    // looks for.
    ReapplyCard(c, db, panel, welcome, notes, plain);
}

// Page items by drop: "Frame" dragged from the panel's item list onto the graphic frame.
void Session::DropFrameOnGraphic(StepContext& c, IDataBase* db)
{
    // The stroke was set to 1 in ApplyStep; the message shows how the drop changes it.
    const std::string strokeBefore = StrokeOf(fLayout.graphicFrame);
    LibraryPanels::SelectItems(fPackages.library, K2Vector<LibraryAssetID>{fPackages.frame});
    DragDropSession drag;
    // The drag starts from the library's item list, with only "Frame" selected, so "Frame" is the
    // package dragged.
    Check(drag.Start(LibraryPanels::GetItemList(fPackages.library), PMPoint()),
          "the library panel offers nothing to drag");
    const PMPoint over(340, 140);
    // This asks the page item under (340,140) for its drag-drop target interface; target is null
    // if nothing there takes drops.
    InterfacePtr<IPMUnknown> target(PageItemHitTest::FindPageItemAt(db, over), PMIID(IID_IDRAGDROPTARGET));
    Check(target != nullptr, "no drop target under the graphic frame's centre");
    Check(drag.MoveTo(target, over).IsAccepted(), "the graphic frame does not accept the package");
    // The code starts as kFailure rather than success, so a code that Drop never writes is not
    // read as a success.
    ErrorCode error = kFailure;
    Check(drag.Drop(&error), "the drop was not taken");
    CheckCode(error, "the drop");
    c.Say("\"Frame\" dropped on the graphic frame: stroke " + strokeBefore + " -> " +
          StrokeOf(fLayout.graphicFrame) + ", tag " + TagOf(fLayout.graphicFrame));
    Check(TagOf(fLayout.graphicFrame) == "Style Packages/Frame", "the dropped-on frame was not tagged");
}

// Re-apply "Card" to every item it tagged, with the panel's re-apply entry, after the welcome text was
// restyled plain; then undo and redo. What the layout holds afterwards is kept for the reopen step.
void Session::ReapplyCard(StepContext& c, IDataBase* db, IControlView* panel, ITextModel* welcome,
                          ITextModel* notes, UID plain)
{
    // The welcome text is restyled plain first, so re-apply has a difference to undo.
    StyleWholeStory(welcome, plain);
    const std::string restyled = Join(ParagraphStyles(welcome));
    // Undo steps are counted before and after re-apply to prove it recorded exactly one step.
    const int32 stepsBefore = CmdUtils::CountUndoSteps(db);
    ChooseFromRowMenu(panel, RowOfItem(fPackages.library, fPackages.card), kReapplyPackageActionID, "Reapply");
    const std::string reapplied = Join(ParagraphStyles(welcome));
    c.Say("re-apply \"Card\" after the text frame was restyled " + restyled + ": styles -> " + reapplied + " (" +
          std::to_string(CmdUtils::CountUndoSteps(db) - stepsBefore) + " undo step)");
    Check(CmdUtils::CountUndoSteps(db) == stepsBefore + 1, "re-apply recorded no single undo step");
    Check(reapplied != restyled, "re-apply changed no style of the tagged text frame");

    // Undo must bring back the plain styles and redo the re-applied ones, each compared as a
    // joined string.
    CheckCode(CmdUtils::Undo(db), "undo");
    const std::string undone = Join(ParagraphStyles(welcome));
    CheckCode(CmdUtils::Redo(db), "redo");
    const std::string redone = Join(ParagraphStyles(welcome));
    c.Say("undo: styles " + undone + "; redo: styles " + redone);
    Check(undone == restyled && redone == reapplied, "undo and redo did not bring back the styles");
    // These values are what the layout holds after redo, stored in fLayoutExpected for the reopen
    // step to compare.
    fLayoutExpected.welcome = ParagraphStyles(welcome);
    fLayoutExpected.notes = ParagraphStyles(notes);
    fLayoutExpected.cells = RowCellStyles(fLayout.table);
    fLayoutExpected.textTag = TagOf(fLayout.textFrame);
    fLayoutExpected.graphicTag = TagOf(fLayout.graphicFrame);
    fLayoutExpected.stroke = StrokeOf(fLayout.graphicFrame);
}

} // namespace runner
