/*
 * Holds what the session keeps between its steps: the figures document and its table, the package
 * library with the ids of its captured items, and the layout document with its frames. Each step
 * reads what earlier steps stored in these members. ReopenStep keeps the UIDs, closes everything,
 * and pairs those UIDs with the reopened databases. Run calls the steps in order, and Close
 * releases whatever documents and library are still open, whether the run passed or failed.
 */
#pragma once
// The sample session: what it keeps from step to step, and its steps, one source each (FiguresStep.cpp,
// LibraryStep.cpp, ApplyStep.cpp, ReopenStep.cpp).
#include "SessionHelpers.h"

#include "IDocument.h"

#include <string>
#include <vector>

class IActionManager;
class ICalcenzaFormulaUtils;
class ICalcenzaSortUtils;
class ILibraryCmdUtils;
class ILibraryManager;
class IQvLanguageUtils;
class IQvStylingUtils;

namespace runner {

// rows and cols give the extent that Grid reads. Both start at 0, so Grid returns an empty grid
// until they are set.
struct Figures
{
    InterfacePtr<IDocument> doc;
    UIDRef story, table;
    int32 rows = 0, cols = 0;
};

struct Packages
{
    std::string file;
    InterfacePtr<ILibrary> library;
    // kInvalidLibraryAssetID marks an item not yet captured. CaptureSources sets each id through
    // the out-parameter of AddPageItems, and EditPackageData and ReopenStep look the items up by
    // these ids.
    LibraryAssetID card = kInvalidLibraryAssetID, frame = kInvalidLibraryAssetID, grid = kInvalidLibraryAssetID;
};

struct Layout
{
    InterfacePtr<IDocument> doc;
    // Each UIDRef holds its document's database, so ReopenStep rebuilds each one after reopening
    // instead of reusing it.
    UIDRef textFrame, graphicFrame, notes, tableFrame, table;
};

class Session
{
public:
    Session(const std::string& folder, Report& report) : fFolder(folder), fReport(report) {}

    /// Runs the steps in turn until one fails; 0 when every step passed, 1 otherwise.
    int Run();

private:
    void FiguresStep(StepContext& c);
    void MakeFiguresTable(StepContext& c);
    void InsertFormulas(StepContext& c, ICalcenzaFormulaUtils* formulas);
    void UpdateAllFormulas(StepContext& c, ICalcenzaFormulaUtils* formulas);
    void SortByItemInGerman(StepContext& c, ICalcenzaSortUtils* sorting, IQvLanguageUtils* languages);

    void LibraryStep(StepContext& c);
    void NewPackageLibrary(StepContext& c, IActionManager* actions, IQvStylingUtils* engine,
                           ILibraryManager* manager);
    void CaptureSources(StepContext& c, ILibraryCmdUtils* libraryCmds);
    void EditPackageData(StepContext& c, IApplication* app);
    static std::string Alerts();

    void ApplyStep(StepContext& c);
    void DropFrameOnGraphic(StepContext& c, IDataBase* db);
    void ReapplyCard(StepContext& c, IDataBase* db, IControlView* panel, ITextModel* welcome, ITextModel* notes,
                     UID plain);

    void ReopenStep(StepContext& c);
    std::vector<std::vector<std::string>> Grid(const UIDRef& table) const;

    void Close();

    std::string fFolder;
    // This is a reference, so the Report must outlive the Session. RunSampleSession keeps both on
    // its own stack, with the report made first.
    Report& fReport;
    Figures fFigures;
    Packages fPackages;
    Layout fLayout;
    // What the layout must show after reopening, compared field by field in ReopenStep. The
    // strings take the forms that ParagraphStyles, RowCellStyles, TagOf and StrokeOf produce, for
    // example "4 pt" for a stroke.
    struct
    {
        std::vector<std::string> welcome, notes, cells;
        std::string textTag, graphicTag, stroke;
    } fLayoutExpected;
};

} // namespace runner
