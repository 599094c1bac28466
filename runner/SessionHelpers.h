#pragma once
// What the steps of the sample session share: the report, checks that end a step with its reason, and the
// look-ups and changes of documents, tables, text and the user interface they make.
#include "CmdUtils.h"
#include "IApplication.h"
#include "IControlView.h"
#include "IDataBase.h"
#include "IGraphicsPort.h"
#include "ILibrary.h"
#include "ISelectionManager.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "LibraryIDs.h"
#include "UIDRef.h"
#include "WideString.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner {

/// A step's failure: why, in words.
struct StepFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& why);
void Check(bool ok, const std::string& why);
void CheckCode(ErrorCode code, const std::string& what);
std::string U8(const WideString& s);
std::string Quote(const std::string& s);

/// The report: lines to the output and the report file.
class Report
{
public:
    Report(std::FILE* out, const std::string& file) : fOut(out), fFile(file, std::ios::trunc) {}
    void Line(const std::string& text)
    {
        std::fprintf(fOut, "%s\n", text.c_str());
        std::fflush(fOut);
        fFile << text << '\n';
        fFile.flush();
    }
    bool Good() const { return fFile.good(); }

private:
    std::FILE* fOut;
    std::ofstream fFile;
};

/// Undo steps recorded in databases between two points of the session.
class UndoCounter
{
public:
    void Watch(IDataBase* db, const std::string& name)
    {
        if (db)
            fWatched.push_back({db, name, CmdUtils::CountUndoSteps(db)});
    }
    std::string Describe() const
    {
        std::string out;
        for (const Watched& w : fWatched) {
            const int32 now = CmdUtils::CountUndoSteps(w.db);
            out += (out.empty() ? "" : ", ") + w.name + " " + std::to_string(now - w.before);
        }
        return out.empty() ? "none" : out;
    }

private:
    struct Watched
    {
        IDataBase* db;
        std::string name;
        int32 before;
    };
    std::vector<Watched> fWatched;
};

/// One step: its report lines while it runs, and the databases whose undo steps it reports.
struct StepContext
{
    Report& report;
    UndoCounter undo;
    void Say(const std::string& text) { report.Line("    " + text); }
};

// ---- documents, tables and text ----

std::string CellText(const UIDRef& table, int32 row, int32 col);
std::vector<std::string> Column(const UIDRef& table, int32 col, int32 rows);
/// Parts joined by a separator, each without the trailing spaces of formula results.
std::string Join(const std::vector<std::string>& parts, const char* sep = " | ");
std::string StyleName(IDataBase* db, UID style);
ITextModel* QueryStoryOfFrame(const UIDRef& frame);
/// The paragraph styles of a story, one name per paragraph.
std::vector<std::string> ParagraphStyles(ITextModel* model);
UID MakeParagraphStyle(IDataBase* db, const std::string& name);
void StyleWholeStory(ITextModel* model, UID style);
std::string TagOf(const UIDRef& item);
std::string StrokeOf(const UIDRef& item);
void SetStroke(const UIDRef& item, double weight);
/// A text frame whose story holds a new table, every cell with a word; the table is given back.
UIDRef MakeTableFrame(const UIDRef& root, const PMRect& bounds, int32 header, int32 body, int32 cols, UIDRef& table);
/// The cell style of the first cell of each row.
std::vector<std::string> RowCellStyles(const UIDRef& table);

// ---- the user interface ----

InterfacePtr<IApplication> App();
InterfacePtr<ISelectionManager> ActiveSelection();
/// The panel of the n-th open library (borrowed).
IControlView* LibraryPanel(int32 n);
IControlView* ItemList(IControlView* panel);
IControlView* Row(IControlView* panel, int32 index);
/// Selects a row of a library panel and chooses an entry of the row's context menu, as a user does.
void ChooseFromRowMenu(IControlView* panel, int32 row, uint32 action, const std::string& what);
/// The index of the library item's row in its panel (rows follow the item list).
int32 RowOfItem(ILibrary* library, LibraryAssetID id);
UIDRef ItemRef(ILibrary* library, LibraryAssetID id);
std::string PackageData(ILibrary* library, LibraryAssetID id);

} // namespace runner
