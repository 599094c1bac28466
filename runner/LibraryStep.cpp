// Step 2 of the sample session: a new package library, items captured into it and their package data.
#include "Session.h"

#include "CAlert.h"
#include "DialogDriver.h"
#include "DocumentUtils.h"
#include "GildenUIActions.h"
#include "GildenUINodeID.h"
#include "IActionManager.h"
#include "ICellStyleUtils.h"
#include "IDialogMgr.h"
#include "ILibraryCmdUtils.h"
#include "ILibraryManager.h"
#include "IPanelControlData.h"
#include "IQvStylingUtils.h"
#include "ISaveFileDialog.h"
#include "ISession.h"
#include "IStyleInfo.h"
#include "ITreeView.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TextStyleUtils.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace runner {

// Step 2: the new-library action, items captured into the library, package data by the package dialog.
void Session::LibraryStep(StepContext& c)
{
    InterfacePtr<IApplication> app = App();
    InterfacePtr<IActionManager> actions(app.get(), PMIID(IID_IACTIONMANAGER));
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    InterfacePtr<ILibraryCmdUtils> libraryCmds(LibraryUtils::QueryLibraryCmdUtils());
    Check(actions && engine && manager && libraryCmds, "QvStyling, GildensUI or the host's libraries are missing");
    NewPackageLibrary(c, actions.get(), engine.get(), manager.get());
    CaptureSources(c, libraryCmds.get());
    EditPackageData(c, app.get());
}

// The new-library action, answered through the save dialog, makes a package library in the folder.
void Session::NewPackageLibrary(StepContext& c, IActionManager* actions, IQvStylingUtils* engine,
                                ILibraryManager* manager)
{
    fPackages.file = fFolder + "/Style Packages.pglb";
    std::error_code ignored;
    // A library left by a previous run is removed first. The error code is passed only so that a
    // file that is not there does not count as a failure.
    fs::remove(fPackages.file, ignored);
    // The save dialog's answer is queued before the action runs, because the action opens that
    // dialog itself. The answer has no extension, but the lookup below expects the file at
    // fPackages.file, which ends in ".pglb".
    SaveFileDialogRecord::QueueFile(IDFile(fFolder + "/Style Packages"));
    Check(actions->PerformAction(nullptr, ActionID(kNewPackageLibraryActionID)),
          "the new package library action did not run");
    // The library is found by the file the dialog was answered with. A null result means the
    // action ran but nothing was made at that path, and the alerts shown so far are added to the
    // failure message.
    fPackages.library.reset(manager->QueryLibraryByFile(IDFile(fPackages.file)));
    Check(fPackages.library != nullptr, "the new package library action made no library " + Quote(fPackages.file) +
                                            Alerts());
    // The library must also be recognised by the styling engine as a package library, not only
    // exist as a file.
    Check(engine->IsGildenFlavor(fPackages.library), "the new library is not marked as a package library");
    c.Say("new package library " + Quote(fs::path(fPackages.file).filename().string()) +
          " through the save dialog, marked as a package library");
    // The library's database is watched by the step's undo counter, so the undo count that Run
    // reports after the step includes changes made to the library.
    IDataBase* libDb = ::GetDataBase(fPackages.library);
    c.undo.Watch(libDb, "library");
}

// The sources, made in a scratch layout and captured into the library: a styled text frame, a graphic
// frame and a table with cell styles.
void Session::CaptureSources(StepContext& c, ILibraryCmdUtils* libraryCmds)
{
    // The scratch document only supplies the page items to capture. On success it is closed at the
    // end of this method and never saved.
    InterfacePtr<IDocument> scratch(
        DocumentUtils::NewDocument(PMString("Sources", PMString::kDontTranslateDuringCall)));
    IDataBase* db = ::GetDataBase(scratch);
    const UIDRef root = PageItemUtils::GetDocumentRoot(db);
    // The style is made in the scratch database, so the captured text frame carries a named style
    // that ParagraphStyles can report as "Heading".
    const UID heading = MakeParagraphStyle(db, "Heading");
    const UIDRef text = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 200, 60),
                                                       WideString::FromUTF8("Headline"), 1, 0);
    Check(text != UIDRef::gNull, "cannot make a text frame");
    // The story is reached through the frame's first hierarchy child. StyleWholeStory then applies
    // Heading over its whole length.
    InterfacePtr<ITextModel> story(QueryStoryOfFrame(text));
    Check(story != nullptr, "the text frame has no story");
    StyleWholeStory(story, heading);
    const UIDRef graphic = PageItemUtils::CreateVectorGraphicFrame(root, PMRectUtils::Make(0, 100, 80, 180),
                                                                   PMString("logo.svg"));
    Check(graphic != UIDRef::gNull, "cannot make a graphic frame");
    // A weight of 4 is given so that the Frame item carries a stroke the report shows as "4 pt".
    SetStroke(graphic, 4);

    // Each AddPageItems call writes the new asset's id into the Packages field passed by address.
    // EditPackageData and ReopenStep find the items again through card, frame and grid.
    CheckCode(libraryCmds->AddPageItems(UIDList(text), fPackages.library, PMString("Card"), &fPackages.card),
              "capturing the text frame");
    // The line is built from the story as it stands after the capture, so it shows the style
    // actually applied.
    c.Say("captured \"Card\": a text frame styled " + Join(ParagraphStyles(story)));
    CheckCode(libraryCmds->AddPageItems(UIDList(graphic), fPackages.library, PMString("Frame"), &fPackages.frame),
              "capturing the graphic frame");
    c.Say("captured \"Frame\": a graphic frame with stroke " + StrokeOf(graphic));
    UIDRef sourceTable;
    // The table has one header row, two body rows and two columns. MakeTableFrame writes "Name"
    // into the header and "value" into the body, and returns the table itself through sourceTable.
    const UIDRef tableFrame = MakeTableFrame(root, PMRectUtils::Make(300, 0, 500, 100), 1, 2, 2, sourceTable);
    InterfacePtr<ICellStyleUtils> cellStyles(UtilsBoss::QueryUtils<ICellStyleUtils>());
    Check(cellStyles != nullptr, "no cell style utilities");
    // Both cell styles have no parent and an empty attribute list, so they differ only by name,
    // which is what RowCellStyles reports.
    const UID headCell = TextStyleUtils::CreateStyle(db, kCellStyle, PMString("Head cell"), kInvalidUID,
                                                     AttributeBossList()),
              bodyCell = TextStyleUtils::CreateStyle(db, kCellStyle, PMString("Body cell"), kInvalidUID,
                                                     AttributeBossList());
    Check(headCell != kInvalidUID && bodyCell != kInvalidUID, "cannot make the cell styles");
    // The first area covers the single header row, and the second covers the two body rows below
    // it, each across both columns.
    CheckCode(cellStyles->ApplyCellStyle(UIDRef(db, headCell), sourceTable, GridArea(0, 0, 1, 2), kFalse, kFalse),
              "styling the header cells");
    CheckCode(cellStyles->ApplyCellStyle(UIDRef(db, bodyCell), sourceTable, GridArea(1, 0, 3, 2), kFalse, kFalse),
              "styling the body cells");
    // The frame that holds the table is captured as a whole under the name "Grid".
    CheckCode(libraryCmds->AddPageItems(UIDList(tableFrame), fPackages.library, PMString("Grid"), &fPackages.grid),
              "capturing the table");
    c.Say("captured \"Grid\": a table with cell styles by row " + Join(RowCellStyles(sourceTable)));
    DocumentUtils::CloseDocument(scratch);
}

// Package data through the library panel's package dialog: the codes, and a keypad shortcut.
void Session::EditPackageData(StepContext& c, IApplication* app)
{
    // Panel 0 is taken to be the new package library's panel. LibraryPanel turns the index into a
    // panel widget id.
    IControlView* panel = LibraryPanel(0);
    Check(panel != nullptr, "the package library has no panel");
    InterfacePtr<IDialogMgr> dialogs(app, PMIID(IID_IDIALOGMGR));
    Check(dialogs != nullptr, "no dialog manager");
    // Each entry describes one captured item: its id, its report name, the shortcut to type (empty
    // for none), the attribute-tree groups to untick, and how the report names what was left out.
    struct Edit
    {
        LibraryAssetID id;
        const char* name;
        const char* shortcut;
        std::vector<int32> untick; // top groups of the attribute tree the item leaves out
        const char* left;
    };
    // 70: text styles, 200: table styles.
    const Edit edits[] = {{fPackages.card, "Card", "Num 5", {200}, "table styles"},
                          {fPackages.frame, "Frame", "", {70, 200}, "text and table styles"},
                          {fPackages.grid, "Grid", "", {}, ""}};
    for (const Edit& e : edits) {
        // Package data is read before and after the dialog, so the report line shows what the
        // dialog changed.
        const std::string before = PackageData(fPackages.library, e.id);
        std::string trouble;
        // shortcut and untick are copied, so the queued script owns its own values. Only trouble
        // is captured by reference, and it must outlive the script; the modal-run check below
        // confirms the dialog ran before the loop moves on.
        const std::string shortcut = e.shortcut;
        const std::vector<int32> untick = e.untick;
        // The script is queued before the menu entry is chosen, so it is waiting when the dialog
        // opens. It records failures in trouble, and they are checked after the dialog returns.
        dialogs->QueueModalScript([&trouble, shortcut, untick](DialogDriver& d) {
            // The engine's default choice, less the groups the item leaves out, and the shortcut.
            InterfacePtr<ITreeViewMgr> tree(d.Find(kGildenUITreeViewWidgetID), PMIID(IID_ITREEVIEWMGR));
            // Each group's row widget is found by its node id, and its widget 1 is clicked to
            // untick it. A missing tree, row or panel data records trouble but the loop continues,
            // so the last failure recorded is the one reported.
            for (int32 code : untick) {
                InterfacePtr<IControlView> row(
                    tree ? tree->QueryWidgetFromNode(GildenUINodeID::Create(PMString(), code)) : nullptr);
                InterfacePtr<IPanelControlData> parts(row.get(), PMIID(IID_IPANELCONTROLDATA));
                if (!parts || !d.Click(parts->GetWidget(1)))
                    trouble = "cannot untick the attribute group " + std::to_string(code);
            }
            // An empty shortcut types nothing, which leaves the shortcut field as the dialog opens
            // it.
            if (!shortcut.empty() && !d.Type(kGildenUIShortcutWidgetID, shortcut))
                trouble = "cannot type the shortcut";
            // OK is pressed even after earlier trouble. If the dialog is still open afterwards it
            // is cancelled, so the modal run always ends.
            if (!d.PressOK())
                trouble = "the package dialog did not accept OK";
            if (d.IsOpen())
                d.PressCancel();
        });
        // Comparing the count of modal runs before and after proves that the menu entry opened the
        // dialog. Without this check, an entry that did nothing would leave the script unused and
        // trouble empty, and the step would pass.
        const int32 runs = dialogs->CountModalRuns();
        ChooseFromRowMenu(panel, RowOfItem(fPackages.library, e.id), kPackageDialogActionID, "Package Options");
        Check(dialogs->CountModalRuns() == runs + 1, "the package dialog did not open for " + Quote(e.name));
        Check(trouble.empty(), trouble);
        const std::string after = PackageData(fPackages.library, e.id);
        // For Card the line reads: package data of "Card" by the package dialog (without table
        // styles): before -> after. Grid unticks nothing, so it gets no parenthesis.
        c.Say(std::string("package data of ") + Quote(e.name) + " by the package dialog" +
              (e.untick.empty() ? std::string() : std::string(" (without ") + e.left + ")") + ": " + before +
              " -> " + after);
    }
    // Only Card is given a shortcut. PackageData renders keypad digit 5 as "Num 5", possibly after
    // a modifiers prefix, so searching for that text finds it either way.
    Check(PackageData(fPackages.library, fPackages.card).find("Num 5") != std::string::npos,
          "the keypad shortcut was not stored");
}

// Lists every alert shown so far, each as " (alert: message)", so the result can be appended
// straight to a failure message. The result is empty when no alert was shown.
std::string Session::Alerts()
{
    std::string out;
    for (const CAlert::Shown& a : CAlert::GetShownAlerts())
        out += " (alert: " + a.message.GetUTF8String() + ")";
    return out;
}

} // namespace runner
