// Step 4 of the sample session: both documents and the library saved, closed, reopened and compared.
#include "Session.h"

#include "DocumentUtils.h"
#include "ICalcenzaFormulaUtils.h"
#include "ILibraryManager.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "LibraryUtils.h"
#include "PersistUtils.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace runner {

// Step 4: both documents and the library saved, closed, reopened and compared.
void Session::ReopenStep(StepContext& c)
{
    const std::string figuresFile = fFolder + "/Figures.pgdoc", layoutFile = fFolder + "/Layout.pgdoc";
    // The cells are read before saving, so the reopened table is compared with exactly what was
    // saved.
    const std::vector<std::vector<std::string>> figures = Grid(fFigures.table);
    CheckCode(DocumentUtils::SaveDocument(fFigures.doc, IDFile(figuresFile)), "saving the figures");
    // Only the UIDs are kept. The UIDRefs carry the databases of documents about to close, so each
    // UID is paired again with the reopened database below.
    const UID textFrame = fLayout.textFrame.GetUID(), graphicFrame = fLayout.graphicFrame.GetUID(),
              notes = fLayout.notes.GetUID(), layoutTable = fLayout.table.GetUID();
    CheckCode(DocumentUtils::SaveDocument(fLayout.doc, IDFile(layoutFile)), "saving the layout");
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    // The package data strings are taken before the library is saved and closed, and the reopened
    // library must reproduce them exactly.
    const std::string card = PackageData(fPackages.library, fPackages.card),
                      frame = PackageData(fPackages.library, fPackages.frame),
                      grid = PackageData(fPackages.library, fPackages.grid);
    CheckCode(manager->SaveLibrary(fPackages.library), "saving the library");
    c.Say("saved " + fs::path(figuresFile).filename().string() + ", " + fs::path(layoutFile).filename().string() +
          " and " + fs::path(fPackages.file).filename().string());

    const UID table = fFigures.table.GetUID(), story = fFigures.story.GetUID();
    // Each pointer is reset right after its close, so Close, which tests these pointers, does not
    // close the same document or library again if a later check fails.
    DocumentUtils::CloseDocument(fFigures.doc);
    fFigures.doc.reset();
    DocumentUtils::CloseDocument(fLayout.doc);
    fLayout.doc.reset();
    CheckCode(manager->CloseLibrary(fPackages.library), "closing the library");
    fPackages.library.reset();

    ErrorCode error = kSuccess;
    fFigures.doc.reset(DocumentUtils::OpenDocument(IDFile(figuresFile), &error));
    Check(fFigures.doc != nullptr, "reopening the figures gave error " + std::to_string(error));
    // Rebinding assumes the document keeps its objects' UIDs across a save and reopen. The
    // comparisons that follow are what test this.
    fFigures.table = UIDRef(::GetDataBase(fFigures.doc), table);
    fFigures.story = UIDRef(::GetDataBase(fFigures.doc), story);
    Check(Grid(fFigures.table) == figures, "the reopened table differs from the saved one");
    InterfacePtr<ICalcenzaFormulaUtils> formulas(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
    Check(formulas->DocumentHasFormulas(::GetUIDRef(fFigures.doc)), "the reopened figures lost their formulas");
    // Column 3 of the reopened table is listed for every row counted in fFigures.rows.
    c.Say("figures reopened: " + std::to_string(fFigures.rows) + " rows as saved, formulas kept; " +
          Join(Column(fFigures.table, 3, fFigures.rows)));

    fLayout.doc.reset(DocumentUtils::OpenDocument(IDFile(layoutFile), &error));
    Check(fLayout.doc != nullptr, "reopening the layout gave error " + std::to_string(error));
    IDataBase* db = ::GetDataBase(fLayout.doc);
    fLayout.textFrame = UIDRef(db, textFrame);
    fLayout.graphicFrame = UIDRef(db, graphicFrame);
    fLayout.notes = UIDRef(db, notes);
    fLayout.table = UIDRef(db, layoutTable);
    InterfacePtr<ITextModel> welcomeText(QueryStoryOfFrame(fLayout.textFrame)),
        notesText(QueryStoryOfFrame(fLayout.notes));
    // A story that cannot be reached gives an empty style list, and an empty list fails the
    // comparison with the expected styles.
    Check(ParagraphStyles(welcomeText) == fLayoutExpected.welcome &&
              ParagraphStyles(notesText) == fLayoutExpected.notes,
          "the reopened layout's paragraph styles differ from the saved ones");
    Check(TagOf(fLayout.textFrame) == fLayoutExpected.textTag &&
              TagOf(fLayout.graphicFrame) == fLayoutExpected.graphicTag,
          "the reopened layout's package tags differ from the saved ones");
    Check(StrokeOf(fLayout.graphicFrame) == fLayoutExpected.stroke, "the reopened graphic frame's stroke differs");
    Check(RowCellStyles(fLayout.table) == fLayoutExpected.cells, "the reopened table's cell styles differ");
    c.Say("layout reopened: styles " + Join(fLayoutExpected.welcome) + " / " + Join(fLayoutExpected.notes) +
          ", cell styles " + Join(fLayoutExpected.cells) + ", stroke " + fLayoutExpected.stroke + ", tags " +
          fLayoutExpected.textTag + ", " + fLayoutExpected.graphicTag);

    // OpenLibrary returns the library through its out-parameter. The library is stored in
    // fPackages at once, so Close closes it if a later check throws.
    ILibrary* reopened = nullptr;
    CheckCode(manager->OpenLibrary(IDFile(fPackages.file), &reopened), "reopening the library");
    fPackages.library.reset(reopened);
    InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
    Check(engine->IsGildenFlavor(fPackages.library), "the reopened library is no package library");
    // The three strings must match the ones read before saving, shortcut included.
    Check(PackageData(fPackages.library, fPackages.card) == card &&
              PackageData(fPackages.library, fPackages.frame) == frame &&
              PackageData(fPackages.library, fPackages.grid) == grid,
          "the reopened library's package data differs from the saved data");
    c.Say("library reopened: \"Card\" " + card + "; \"Frame\" " + frame + "; \"Grid\" " + grid);
}

// Reads a grid of cell texts, row by row, sized by fFigures.rows by fFigures.cols whatever table
// is passed. With 0 rows it returns an empty grid.
std::vector<std::vector<std::string>> Session::Grid(const UIDRef& table) const
{
    std::vector<std::vector<std::string>> out;
    for (int32 r = 0; r < fFigures.rows; ++r) {
        out.emplace_back();
        for (int32 col = 0; col < fFigures.cols; ++col)
            out.back().push_back(CellText(table, r, col));
    }
    return out;
}

} // namespace runner
