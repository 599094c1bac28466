#include "SampleSession.h"

#include "CAlert.h"
#include "CEventHandler.h"
#include "CalcenzaID.h"
#include "CmdUtils.h"
#include "DialogDriver.h"
#include "DocumentUtils.h"
#include "DragDropIDs.h"
#include "DragDropSession.h"
#include "GildenUIActions.h"
#include "GildenUINodeID.h"
#include "GraphicAttributeTable.h"
#include "GraphicStyleDescriptor.h"
#include "IActionManager.h"
#include "IApplication.h"
#include "IAttributeStrand.h"
#include "ICellStyleUtils.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "IContextMenuMgr.h"
#include "IControlView.h"
#include "IDialogMgr.h"
#include "IGildenPersistInfo.h"
#include "IGraphicAttributeUtils.h"
#include "IHierarchy.h"
#include "IKeyEventInfo.h"
#include "ILibrary.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItems.h"
#include "IListSelection.h"
#include "IMultiColumnTextFrame.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "IQvLanguageUtils.h"
#include "IQvStylingUtils.h"
#include "ISaveFileDialog.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ITableAttrAccessor.h"
#include "ITableModel.h"
#include "IStyleInfo.h"
#include "ITextModel.h"
#include "ITreeView.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SpreadUtils.h"
#include "TableUtils.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"
#include "VirtualKey.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace runner {
namespace {

/// A step's failure: why, in words.
struct StepFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& why)
{
    throw StepFailure(why);
}

void Check(bool ok, const std::string& why)
{
    if (!ok)
        Fail(why);
}

void CheckCode(ErrorCode code, const std::string& what)
{
    if (code != kSuccess)
        Fail(what + " gave error " + std::to_string(code));
}

std::string U8(const WideString& s)
{
    return s.GetUTF8String();
}

std::string Quote(const std::string& s)
{
    return "\"" + s + "\"";
}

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

std::string CellText(const UIDRef& table, int32 row, int32 col)
{
    WideString text;
    TableUtils::GetCellText(table, GridAddress(row, col), text);
    return U8(text);
}

std::vector<std::string> Column(const UIDRef& table, int32 col, int32 rows)
{
    std::vector<std::string> out;
    for (int32 r = 0; r < rows; ++r)
        out.push_back(CellText(table, r, col));
    return out;
}

/// Parts joined by a separator, each without the trailing spaces of formula results.
std::string Join(const std::vector<std::string>& parts, const char* sep = " | ")
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        out += (i ? sep : "") + part;
    }
    return out;
}

std::string StyleName(IDataBase* db, UID style)
{
    InterfacePtr<IStyleInfo> info(db, style, PMIID(IID_ISTYLEINFO));
    return info ? info->GetName().GetUTF8String() : "(none)";
}

ITextModel* QueryStoryOfFrame(const UIDRef& frame)
{
    InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
    if (!hier || hier->GetChildCount() < 1)
        return nullptr;
    InterfacePtr<IMultiColumnTextFrame> text(UIDRef(frame.GetDataBase(), hier->GetChildUID(0)),
                                             PMIID(IID_IMULTICOLUMNTEXTFRAME));
    return text ? text->QueryTextModel() : nullptr;
}

/// The paragraph styles of a story, one name per paragraph.
std::vector<std::string> ParagraphStyles(ITextModel* model)
{
    std::vector<std::string> out;
    if (!model)
        return out;
    InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
        model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    IDataBase* db = ::GetDataBase(model);
    for (int32 ps = 0, pe = 0; ps < model->TotalLength(); ps = pe) {
        if (!model->GetParagraph(ps, nullptr, &pe) || pe <= ps)
            break;
        out.push_back(paras ? StyleName(db, paras->GetStyleUID(ps)) : "?");
    }
    return out;
}

UID MakeParagraphStyle(IDataBase* db, const std::string& name)
{
    const UID style = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString(name.c_str()), kInvalidUID,
                                                  AttributeBossList());
    Check(style != kInvalidUID, "cannot make the paragraph style " + Quote(name));
    return style;
}

void StyleWholeStory(ITextModel* model, UID style)
{
    InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(model, 0, model->TotalLength(), style,
                                                             ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
    Check(cmd != nullptr, "no command applies a paragraph style");
    CheckCode(CmdUtils::ProcessCommand(cmd), "applying a paragraph style");
}

std::string TagOf(const UIDRef& item)
{
    InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
    if (!tag || tag->GetItemName().IsEmpty())
        return "(untagged)";
    return tag->GetLibraryName().GetUTF8String() + "/" + tag->GetItemName().GetUTF8String();
}

std::string StrokeOf(const UIDRef& item)
{
    InterfacePtr<IGraphicAttributeUtils> attrs(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
    InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    GraphicValue v;
    if (!attrs || attrs->GetValue(ClassID(GraphicAttributeTable::kStrokeWeight), &v, style) != kSuccess)
        return "?";
    std::ostringstream s;
    s << v.x << " pt";
    return s.str();
}

void SetStroke(const UIDRef& item, double weight)
{
    InterfacePtr<IGraphicAttributeUtils> attrs(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
    Check(attrs != nullptr, "no graphic attribute utilities");
    const UIDList items(item);
    InterfacePtr<ICommand> cmd(
        attrs->CreateValueCommand(ClassID(GraphicAttributeTable::kStrokeWeight), GraphicValue::Real(weight), &items));
    Check(cmd != nullptr, "no command sets a stroke weight");
    CheckCode(CmdUtils::ProcessCommand(cmd), "setting a stroke weight");
}

/// A text frame whose story holds a new table, every cell with a word; the table is given back.
UIDRef MakeTableFrame(const UIDRef& root, const PMRect& bounds, int32 header, int32 body, int32 cols, UIDRef& table)
{
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, bounds, WideString::FromUTF8("t"), 1, 0);
    Check(frame != UIDRef::gNull, "cannot make a text frame for a table");
    InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> text(UIDRef(frame.GetDataBase(), hier ? hier->GetChildUID(0) : kInvalidUID),
                                             PMIID(IID_IMULTICOLUMNTEXTFRAME));
    Check(text != nullptr, "the table's text frame has no story");
    table = TableUtils::CreateTable(UIDRef(frame.GetDataBase(), text->GetTextModelUID()), header, body, 0, cols);
    Check(table != UIDRef::gNull, "cannot make a table");
    for (int32 r = 0; r < header + body; ++r)
        for (int32 col = 0; col < cols; ++col)
            CheckCode(TableUtils::SetCellText(table, GridAddress(r, col),
                                              WideString::FromUTF8(r < header ? "Name" : "value")),
                      "writing a cell");
    return frame;
}

/// The cell style of the first cell of each row.
std::vector<std::string> RowCellStyles(const UIDRef& table)
{
    std::vector<std::string> out;
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    if (!model || !attrs)
        return out;
    for (int32 r = 0; r < model->GetTotalRows().count; ++r)
        out.push_back(StyleName(table.GetDataBase(), attrs->GetCellStyle(GridAddress(r, 0))));
    return out;
}

// ---- the user interface ----

InterfacePtr<IApplication> App()
{
    return InterfacePtr<IApplication>(QuerySessionApplication());
}

InterfacePtr<ISelectionManager> ActiveSelection()
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    return InterfacePtr<ISelectionManager>(selection ? selection->QueryActiveSelection() : nullptr);
}

/// The panel of the n-th open library (borrowed).
IControlView* LibraryPanel(int32 n)
{
    InterfacePtr<IApplication> app = App();
    InterfacePtr<IPanelMgr> panels(app ? app->QueryPanelManager() : nullptr);
    return panels ? panels->GetPanelFromWidgetID(WidgetID(0x8665 + uint32(n))) : nullptr;
}

IControlView* ItemList(IControlView* panel)
{
    InterfacePtr<IPanelControlData> data(panel, PMIID(IID_IPANELCONTROLDATA));
    return data ? data->FindWidget(kLibraryItemListWidgetID, 9999) : nullptr;
}

IControlView* Row(IControlView* panel, int32 index)
{
    InterfacePtr<IPanelControlData> rows(ItemList(panel), PMIID(IID_IPANELCONTROLDATA));
    return rows ? rows->GetWidget(index) : nullptr;
}

/// Selects a row of a library panel and chooses an entry of the row's context menu, as a user does.
void ChooseFromRowMenu(IControlView* panel, int32 row, uint32 action, const std::string& what)
{
    InterfacePtr<IListSelection> selection(ItemList(panel), PMIID(IID_ILISTSELECTION));
    Check(selection != nullptr, "the library panel has no item list");
    selection->Select(K2Vector<int32>{row});
    InterfacePtr<IApplication> app = App();
    InterfacePtr<IPMUnknown> menuManager(app->QueryMenuManager());
    InterfacePtr<IContextMenuMgr> menus(menuManager, PMIID(IID_ICONTEXTMENUMGR));
    Check(menus != nullptr, "no context menu manager");
    const size_t shown = menus->GetShownMenus().size();
    EventUtils::RightClick(Row(panel, row), GSysPoint{40, 70});
    Check(menus->GetShownMenus().size() == shown + 1, "right-clicking the panel row showed no menu");
    Check(menus->ChooseEntry(ActionID(action)), "the row menu's entry " + Quote(what) + " is disabled");
}

/// The index of the library item's row in its panel (rows follow the item list).
int32 RowOfItem(ILibrary* library, LibraryAssetID id)
{
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    for (int32 i = 0; items && i < items->CountItems(); ++i)
        if (items->GetNthItemID(i) == id)
            return i;
    Fail("the library item " + std::to_string(id) + " is not in its library");
}

UIDRef ItemRef(ILibrary* library, LibraryAssetID id)
{
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    return UIDRef(::GetDataBase(library), items ? items->GetItemUID(id) : kInvalidUID);
}

std::string PackageData(ILibrary* library, LibraryAssetID id)
{
    InterfacePtr<ILibraryExtension> data(ItemRef(library, id), PMIID(IID_ILIBRARYEXTENSION));
    InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    if (!data || !utils)
        return "no package data";
    int32 enabled = 0;
    for (const AttributeDataEntry& e : data->GetEntries())
        if (e.enabled == 1)
            ++enabled;
    int16 modifiers = 0;
    const int32 key = utils->GetShortcutKey(ItemRef(library, id), &modifiers);
    std::string shortcut = "none";
    if (key >= int32(kVirtualKeypadDigit0) && key <= int32(kVirtualKeypadDigit0 + 9))
        shortcut = std::string(modifiers ? "modifiers " + std::to_string(modifiers) + " + " : "") + "Num " +
                   std::to_string(key - int32(kVirtualKeypadDigit0));
    else if (key)
        shortcut = "key " + std::to_string(key);
    return std::to_string(data->CountEntries()) + " attribute codes (" + std::to_string(enabled) +
           " ticked), shortcut " + shortcut;
}

// ---- the session ----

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
    LibraryAssetID card = kInvalidLibraryAssetID, frame = kInvalidLibraryAssetID, grid = kInvalidLibraryAssetID;
};

struct Layout
{
    InterfacePtr<IDocument> doc;
    UIDRef textFrame, graphicFrame, notes, tableFrame, table;
};

class Session
{
public:
    Session(const std::string& folder, Report& report) : fFolder(folder), fReport(report) {}

    int Run()
    {
        struct Step
        {
            const char* title;
            void (Session::*run)(StepContext&);
        };
        const Step steps[] = {
            {"Figures: formulas, update all and a German sort", &Session::FiguresStep},
            {"A new package library with captured items and package data", &Session::LibraryStep},
            {"Applying the package in a second document", &Session::ApplyStep},
            {"Saving and reopening both documents and the library", &Session::ReopenStep},
        };
        int n = 0;
        for (const Step& step : steps) {
            ++n;
            fReport.Line("Step " + std::to_string(n) + ": " + step.title);
            StepContext context{fReport, UndoCounter()};
            const auto start = std::chrono::steady_clock::now();
            std::string failure;
            try {
                (this->*step.run)(context);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            context.Say("undo steps recorded: " + context.undo.Describe());
            char took[64];
            std::snprintf(took, sizeof took, "%.1f ms", ms);
            context.Say(std::string("time: ") + took);
            if (!failure.empty()) {
                fReport.Line("Step " + std::to_string(n) + " failed: " + failure);
                Close();
                return 1;
            }
        }
        Close();
        fReport.Line("Sample session passed; files in " + fFolder);
        return 0;
    }

private:
    // Step 1: a table of figures; formulas through the insert command, update all, then the sort command.
    void FiguresStep(StepContext& c)
    {
        InterfacePtr<ICalcenzaFormulaUtils> formulas(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        InterfacePtr<ICalcenzaSortUtils> sorting(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        Check(formulas && sorting && languages, "Calcenza is not loaded");
        MakeFiguresTable(c);
        InsertFormulas(c, formulas.get());
        UpdateAllFormulas(c, formulas.get());
        SortByItemInGerman(c, sorting.get(), languages.get());
    }

    // The figures: a story holding a table of quarterly sales, the document's history cleared and watched.
    void MakeFiguresTable(StepContext& c)
    {
        fFigures.doc.reset(DocumentUtils::NewDocument(PMString("Figures", PMString::kDontTranslateDuringCall)));
        Check(fFigures.doc != nullptr, "cannot make a document");
        IDataBase* db = ::GetDataBase(fFigures.doc);
        fFigures.story = TextUtils::CreateStory(db, WideString::FromUTF8("Fruit sales by quarter"));
        const std::vector<std::vector<std::string>> grid = {
            {"Item", "Q1", "Q2", "Total", "Average", "Growth"},
            {"Zitronen", "120", "150", "", "", ""},
            {"\xC3\x84pfel", "310.5", "290", "", "", ""},
            {"Birnen", "80", "95.25", "", "", ""},
            {"\xC3\x96l", "42", "40", "", "", ""},
            {"Apfelsaft", "64", "80", "", "", ""},
            {"Sum", "", "", "", "", ""},
        };
        fFigures.rows = int32(grid.size());
        fFigures.cols = int32(grid[0].size());
        fFigures.table = TableUtils::CreateTable(fFigures.story, 1, fFigures.rows - 1, 0, fFigures.cols);
        Check(fFigures.table != UIDRef::gNull, "cannot make the table");
        for (int32 r = 0; r < fFigures.rows; ++r)
            for (int32 col = 0; col < fFigures.cols; ++col)
                if (!grid[size_t(r)][size_t(col)].empty())
                    CheckCode(TableUtils::SetCellText(fFigures.table, GridAddress(r, col),
                                                      WideString::FromUTF8(grid[size_t(r)][size_t(col)])),
                              "writing a cell");
        CmdUtils::ClearHistory(db);
        c.undo.Watch(db, "Figures");
    }

    // Formulas typed in their A1 form, stored through the plug-in, inserted by its insert command.
    void InsertFormulas(StepContext& c, ICalcenzaFormulaUtils* formulas)
    {
        struct Typed
        {
            int32 row, col;
            const char* typed;
            const char* format;
        };
        std::vector<Typed> typed;
        for (int32 r = 1; r < fFigures.rows - 1; ++r) {
            typed.push_back({r, 3, nullptr, "$ 1,234.10;($ 1,234.10)"});
            typed.push_back({r, 4, nullptr, "E 1,234.10"});
            typed.push_back({r, 5, nullptr, "1.1%"});
        }
        const int32 last = fFigures.rows - 1;
        typed.push_back({last, 1, "=SUM(ABOVE)", "FormatNone"});
        typed.push_back({last, 2, "=SUM(ABOVE)", "FormatNone"});
        typed.push_back({last, 3, "=SUM(ABOVE)", "$ 1,234.10;($ 1,234.10)"});
        typed.push_back({last, 4, "=ROUND(AVERAGE(ABOVE),2)", "E 1,234.10"});
        for (const Typed& t : typed) {
            std::string a1;
            if (t.typed) {
                a1 = t.typed;
            } else {
                const std::string n = std::to_string(t.row + 1);
                if (t.col == 3)
                    a1 = "=SUM(B" + n + ":C" + n + ")";
                else if (t.col == 4)
                    a1 = "=AVERAGE(B" + n + ",C" + n + ")";
                else
                    a1 = "=ROUND((C" + n + "-B" + n + ")/B" + n + "*100,1)";
            }
            const GridAddress cell(t.row, t.col);
            WideString stored;
            CheckCode(formulas->ToStoredForm(fFigures.table, cell, WideString::FromUTF8(a1), stored),
                      "reading the formula " + Quote(a1));
            int32 start = -1, end = -1;
            formulas->GetCellTextRange(fFigures.table, cell, start, end);
            InterfacePtr<ICalcenzaFormulaUIData> data(static_cast<ICalcenzaFormulaUIData*>(
                CreateObject(ClassID(kCalcenzaInsertFormulaCmdBoss), PMIID(IID_ICALCENZAFORMULAUIDATA))));
            Check(data != nullptr, "no insert-formula command");
            data->SetTable(fFigures.table);
            data->SetTextStart(start);
            data->SetTextEnd(end - 1);
            data->SetStoredFormula(stored);
            data->SetFormulaFormat(WideString::FromUTF8(t.format));
            data->SetIsNew(kTrue);
            const std::string before = CellText(fFigures.table, t.row, t.col);
            CheckCode(formulas->ProcessInsertFormulaCmd(data.get()), "inserting " + Quote(a1));
            const std::string after = CellText(fFigures.table, t.row, t.col);
            Check(!after.empty() && after.find("#") == std::string::npos,
                  "the formula " + Quote(a1) + " gave " + Quote(after));
            c.Say("insert " + a1 + " [" + t.format + "] at row " + std::to_string(t.row + 1) + ", column " +
                  std::to_string(t.col + 1) + ": " + Quote(before) + " -> " + Quote(after));
        }
    }

    // A figure changes; update all recomputes every formula of the document.
    void UpdateAllFormulas(StepContext& c, ICalcenzaFormulaUtils* formulas)
    {
        const int32 last = fFigures.rows - 1;
        CheckCode(TableUtils::SetCellText(fFigures.table, GridAddress(2, 1), WideString("300")), "writing a cell");
        const std::vector<std::string> totals = Column(fFigures.table, 3, fFigures.rows);
        const std::string average = CellText(fFigures.table, last, 4);
        CheckCode(formulas->ProcessUpdateAllFormulasCmd(::GetUIDRef(fFigures.doc)), "update all");
        const std::vector<std::string> updated = Column(fFigures.table, 3, fFigures.rows);
        Check(updated[2] != totals[2] && updated.back() != totals.back(),
              "update all did not recompute the row's total and the sum after a figure changed");
        c.Say("update all after Q1 of row 3 became 300: " + Join(totals) + " -> " + Join(updated));
        c.Say("the average of the averages: " + Quote(average) + " -> " + Quote(CellText(fFigures.table, last, 4)));
    }

    // The body sorted by item name with a German collation, through the sorting command.
    void SortByItemInGerman(StepContext& c, ICalcenzaSortUtils* sorting, IQvLanguageUtils* languages)
    {
        int16 german = -1;
        for (int16 row = 0; row < 135 && german < 0; ++row) {
            WideString l, cc;
            languages->GetLocaleCodes(row, l, cc);
            if (U8(l) == "de" && U8(cc) == "DE")
                german = row;
        }
        Check(german >= 0, "no German language in the language table");
        InterfacePtr<ICommand> options(CmdUtils::CreateCommand(ClassID(kCalcenzaSetSortingDataCmdBoss)));
        InterfacePtr<ICalcenzaSortingData> data(options.get(), PMIID(IID_ICALCENZASORTINGDATA));
        Check(options && data, "no set-sorting-data command");
        data->SetKey1Column(1);
        data->SetKey1Type(0);
        data->SetKey1Order(0);
        data->SetKey2Column(0);
        data->SetKey3Column(0);
        data->SetScope(0);
        data->SetCaseSensitive(kFalse);
        data->SetLanguageIndex(german);
        options->SetItemList(UIDList(SessionData::GetSessionWorkSpace()));
        CheckCode(CmdUtils::ProcessCommand(options), "storing the sorting options");
        // The body's rows of items; its last row holds the sums and stays where it is.
        const GridArea body(1, 0, fFigures.rows - 1, fFigures.cols);
        Check(sorting->IsAreaSortable(fFigures.table, body), "the rows of items cannot be sorted");
        const std::vector<std::string> items = Column(fFigures.table, 0, fFigures.rows);
        CheckCode(sorting->ProcessSortingCmd(fFigures.table, body), "sorting");
        const std::vector<std::string> sorted = Column(fFigures.table, 0, fFigures.rows);
        c.Say("sort by Item, German: " + Join(items) + " -> " + Join(sorted));
        Check(sorted[1] == "\xC3\x84pfel" && sorted[2] == "Apfelsaft" && sorted[5] == "Zitronen",
              "the German order puts \xC3\x84pfel first, then Apfelsaft; got " + Join(sorted));
        c.Say("after sorting: " + Join(Column(fFigures.table, 3, fFigures.rows)));
        c.Say("after sorting: " + Join(Column(fFigures.table, 5, fFigures.rows)));
    }

    // Step 2: the new-library action, items captured into the library, package data by the package dialog.
    void LibraryStep(StepContext& c)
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
    void NewPackageLibrary(StepContext& c, IActionManager* actions, IQvStylingUtils* engine, ILibraryManager* manager)
    {
        fPackages.file = fFolder + "/Style Packages.pglb";
        std::error_code ignored;
        fs::remove(fPackages.file, ignored);
        SaveFileDialogRecord::QueueFile(IDFile(fFolder + "/Style Packages"));
        Check(actions->PerformAction(nullptr, ActionID(kNewPackageLibraryActionID)),
              "the new package library action did not run");
        fPackages.library.reset(manager->QueryLibraryByFile(IDFile(fPackages.file)));
        Check(fPackages.library != nullptr, "the new package library action made no library " + Quote(fPackages.file) +
                                                Alerts());
        Check(engine->IsGildenFlavor(fPackages.library), "the new library is not marked as a package library");
        c.Say("new package library " + Quote(fs::path(fPackages.file).filename().string()) +
              " through the save dialog, marked as a package library");
        IDataBase* libDb = ::GetDataBase(fPackages.library);
        c.undo.Watch(libDb, "library");
    }

    // The sources, made in a scratch layout and captured into the library: a styled text frame, a graphic
    // frame and a table with cell styles.
    void CaptureSources(StepContext& c, ILibraryCmdUtils* libraryCmds)
    {
        InterfacePtr<IDocument> scratch(DocumentUtils::NewDocument(PMString("Sources", PMString::kDontTranslateDuringCall)));
        IDataBase* db = ::GetDataBase(scratch);
        const UIDRef root = PageItemUtils::GetDocumentRoot(db);
        const UID heading = MakeParagraphStyle(db, "Heading");
        const UIDRef text = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 200, 60),
                                                           WideString::FromUTF8("Headline"), 1, 0);
        Check(text != UIDRef::gNull, "cannot make a text frame");
        InterfacePtr<ITextModel> story(QueryStoryOfFrame(text));
        Check(story != nullptr, "the text frame has no story");
        StyleWholeStory(story, heading);
        const UIDRef graphic = PageItemUtils::CreateVectorGraphicFrame(root, PMRectUtils::Make(0, 100, 80, 180),
                                                                       PMString("logo.svg"));
        Check(graphic != UIDRef::gNull, "cannot make a graphic frame");
        SetStroke(graphic, 4);

        CheckCode(libraryCmds->AddPageItems(UIDList(text), fPackages.library, PMString("Card"), &fPackages.card),
                  "capturing the text frame");
        c.Say("captured \"Card\": a text frame styled " + Join(ParagraphStyles(story)));
        CheckCode(libraryCmds->AddPageItems(UIDList(graphic), fPackages.library, PMString("Frame"), &fPackages.frame),
                  "capturing the graphic frame");
        c.Say("captured \"Frame\": a graphic frame with stroke " + StrokeOf(graphic));
        UIDRef sourceTable;
        const UIDRef tableFrame = MakeTableFrame(root, PMRectUtils::Make(300, 0, 500, 100), 1, 2, 2, sourceTable);
        InterfacePtr<ICellStyleUtils> cellStyles(UtilsBoss::QueryUtils<ICellStyleUtils>());
        Check(cellStyles != nullptr, "no cell style utilities");
        const UID headCell = TextStyleUtils::CreateStyle(db, kCellStyle, PMString("Head cell"), kInvalidUID,
                                                         AttributeBossList()),
                  bodyCell = TextStyleUtils::CreateStyle(db, kCellStyle, PMString("Body cell"), kInvalidUID,
                                                         AttributeBossList());
        Check(headCell != kInvalidUID && bodyCell != kInvalidUID, "cannot make the cell styles");
        CheckCode(cellStyles->ApplyCellStyle(UIDRef(db, headCell), sourceTable, GridArea(0, 0, 1, 2), kFalse, kFalse),
                  "styling the header cells");
        CheckCode(cellStyles->ApplyCellStyle(UIDRef(db, bodyCell), sourceTable, GridArea(1, 0, 3, 2), kFalse, kFalse),
                  "styling the body cells");
        CheckCode(libraryCmds->AddPageItems(UIDList(tableFrame), fPackages.library, PMString("Grid"), &fPackages.grid),
                  "capturing the table");
        c.Say("captured \"Grid\": a table with cell styles by row " + Join(RowCellStyles(sourceTable)));
        DocumentUtils::CloseDocument(scratch);
    }

    // Package data through the library panel's package dialog: the codes, and a keypad shortcut.
    void EditPackageData(StepContext& c, IApplication* app)
    {
        IControlView* panel = LibraryPanel(0);
        Check(panel != nullptr, "the package library has no panel");
        InterfacePtr<IDialogMgr> dialogs(app, PMIID(IID_IDIALOGMGR));
        Check(dialogs != nullptr, "no dialog manager");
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
            const std::string before = PackageData(fPackages.library, e.id);
            std::string trouble;
            const std::string shortcut = e.shortcut;
            const std::vector<int32> untick = e.untick;
            dialogs->QueueModalScript([&trouble, shortcut, untick](DialogDriver& d) {
                // The engine's default choice, less the groups the item leaves out, and the shortcut.
                InterfacePtr<ITreeViewMgr> tree(d.Find(kGildenUITreeViewWidgetID), PMIID(IID_ITREEVIEWMGR));
                for (int32 code : untick) {
                    InterfacePtr<IControlView> row(
                        tree ? tree->QueryWidgetFromNode(GildenUINodeID::Create(PMString(), code)) : nullptr);
                    InterfacePtr<IPanelControlData> parts(row.get(), PMIID(IID_IPANELCONTROLDATA));
                    if (!parts || !d.Click(parts->GetWidget(1)))
                        trouble = "cannot untick the attribute group " + std::to_string(code);
                }
                if (!shortcut.empty() && !d.Type(kGildenUIShortcutWidgetID, shortcut))
                    trouble = "cannot type the shortcut";
                if (!d.PressOK())
                    trouble = "the package dialog did not accept OK";
                if (d.IsOpen())
                    d.PressCancel();
            });
            const int32 runs = dialogs->CountModalRuns();
            ChooseFromRowMenu(panel, RowOfItem(fPackages.library, e.id), kPackageDialogActionID, "Package Options");
            Check(dialogs->CountModalRuns() == runs + 1, "the package dialog did not open for " + Quote(e.name));
            Check(trouble.empty(), trouble);
            const std::string after = PackageData(fPackages.library, e.id);
            c.Say(std::string("package data of ") + Quote(e.name) + " by the package dialog" +
                  (e.untick.empty() ? std::string() : std::string(" (without ") + e.left + ")") + ": " + before +
                  " -> " + after);
        }
        Check(PackageData(fPackages.library, fPackages.card).find("Num 5") != std::string::npos,
              "the keypad shortcut was not stored");
    }

    // Step 3: a second document takes the packages by drop, through the selection suite (text and table
    // cells) and by keypad shortcut; then re-apply, undo and redo.
    void ApplyStep(StepContext& c)
    {
        fLayout.doc.reset(DocumentUtils::NewDocument(PMString("Layout", PMString::kDontTranslateDuringCall)));
        IDataBase* db = ::GetDataBase(fLayout.doc);
        const UIDRef root = PageItemUtils::GetDocumentRoot(db);
        Check(SpreadUtils::AddSpread(fLayout.doc, 1, 600, 800) != UIDRef(), "cannot add a spread");
        const UID plain = MakeParagraphStyle(db, "Plain");
        fLayout.textFrame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 200, 60),
                                                           WideString::FromUTF8("Welcome"), 1, 0);
        fLayout.notes = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 300, 200, 400),
                                                       WideString::FromUTF8("Opening hours\rMonday to Friday"), 1, 0);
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
        CmdUtils::ClearHistory(db);
        c.undo.Watch(db, "Layout");
        c.undo.Watch(::GetDataBase(fPackages.library), "library");

        InterfacePtr<ISelectionManager> selection = ActiveSelection();
        Check(selection != nullptr, "no active selection");
        IControlView* panel = LibraryPanel(0);
        Check(panel != nullptr, "the package library has no panel");
        DropFrameOnGraphic(c, db);

        // Text: a caret in the notes, "Card" applied by the panel's apply entry through the engine's
        // selection suite.
        const std::vector<std::string> notesBefore = ParagraphStyles(notes);
        Check(selection->SelectText(::GetUIDRef(notes), RangeData(3, 3)), "cannot select the text");
        ChooseFromRowMenu(panel, RowOfItem(fPackages.library, fPackages.card), kApplyPackageActionID, "Apply");
        const std::vector<std::string> notesAfter = ParagraphStyles(notes);
        c.Say("\"Card\" to text (a caret in the notes) through the selection suite: paragraph styles " +
              Join(notesBefore) + " -> " + Join(notesAfter));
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
        const int32 hostKeys = KeyEvents::CountHostKeyActions();
        KeyEvents::PressKey(VirtualKey(kVirtualKeypadDigit0 + 5), 0);
        Check(KeyEvents::CountHostKeyActions() == hostKeys, "the keypad shortcut went to the host, not to a package");
        c.Say("\"Card\" by the keypad shortcut Num 5 to the text frame: styles " + welcomeBefore + " -> " +
              Join(ParagraphStyles(welcome)) + ", tag " + TagOf(fLayout.textFrame));
        Check(TagOf(fLayout.textFrame) == "Style Packages/Card", "the text frame was not tagged");
        ReapplyCard(c, db, panel, welcome, notes, plain);
    }

    // Page items by drop: "Frame" dragged from the panel's item list onto the graphic frame.
    void DropFrameOnGraphic(StepContext& c, IDataBase* db)
    {
        const std::string strokeBefore = StrokeOf(fLayout.graphicFrame);
        LibraryPanels::SelectItems(fPackages.library, K2Vector<LibraryAssetID>{fPackages.frame});
        DragDropSession drag;
        Check(drag.Start(LibraryPanels::GetItemList(fPackages.library), PMPoint()),
              "the library panel offers nothing to drag");
        const PMPoint over(340, 140);
        InterfacePtr<IPMUnknown> target(PageItemHitTest::FindPageItemAt(db, over), PMIID(IID_IDRAGDROPTARGET));
        Check(target != nullptr, "no drop target under the graphic frame's centre");
        Check(drag.MoveTo(target, over).IsAccepted(), "the graphic frame does not accept the package");
        ErrorCode error = kFailure;
        Check(drag.Drop(&error), "the drop was not taken");
        CheckCode(error, "the drop");
        c.Say("\"Frame\" dropped on the graphic frame: stroke " + strokeBefore + " -> " +
              StrokeOf(fLayout.graphicFrame) + ", tag " + TagOf(fLayout.graphicFrame));
        Check(TagOf(fLayout.graphicFrame) == "Style Packages/Frame", "the dropped-on frame was not tagged");
    }

    // Re-apply "Card" to every item it tagged, with the panel's re-apply entry, after the welcome text was
    // restyled plain; then undo and redo. What the layout holds afterwards is kept for the reopen step.
    void ReapplyCard(StepContext& c, IDataBase* db, IControlView* panel, ITextModel* welcome, ITextModel* notes,
                     UID plain)
    {
        StyleWholeStory(welcome, plain);
        const std::string restyled = Join(ParagraphStyles(welcome));
        const int32 stepsBefore = CmdUtils::CountUndoSteps(db);
        ChooseFromRowMenu(panel, RowOfItem(fPackages.library, fPackages.card), kReapplyPackageActionID, "Reapply");
        const std::string reapplied = Join(ParagraphStyles(welcome));
        c.Say("re-apply \"Card\" after the text frame was restyled " + restyled + ": styles -> " + reapplied + " (" +
              std::to_string(CmdUtils::CountUndoSteps(db) - stepsBefore) + " undo step)");
        Check(CmdUtils::CountUndoSteps(db) == stepsBefore + 1, "re-apply recorded no single undo step");
        Check(reapplied != restyled, "re-apply changed no style of the tagged text frame");

        CheckCode(CmdUtils::Undo(db), "undo");
        const std::string undone = Join(ParagraphStyles(welcome));
        CheckCode(CmdUtils::Redo(db), "redo");
        const std::string redone = Join(ParagraphStyles(welcome));
        c.Say("undo: styles " + undone + "; redo: styles " + redone);
        Check(undone == restyled && redone == reapplied, "undo and redo did not bring back the styles");
        fLayoutExpected.welcome = ParagraphStyles(welcome);
        fLayoutExpected.notes = ParagraphStyles(notes);
        fLayoutExpected.cells = RowCellStyles(fLayout.table);
        fLayoutExpected.textTag = TagOf(fLayout.textFrame);
        fLayoutExpected.graphicTag = TagOf(fLayout.graphicFrame);
        fLayoutExpected.stroke = StrokeOf(fLayout.graphicFrame);
    }

    // Step 4: both documents and the library saved, closed, reopened and compared.
    void ReopenStep(StepContext& c)
    {
        const std::string figuresFile = fFolder + "/Figures.pgdoc", layoutFile = fFolder + "/Layout.pgdoc";
        const std::vector<std::vector<std::string>> figures = Grid(fFigures.table);
        CheckCode(DocumentUtils::SaveDocument(fFigures.doc, IDFile(figuresFile)), "saving the figures");
        const UID textFrame = fLayout.textFrame.GetUID(), graphicFrame = fLayout.graphicFrame.GetUID(),
                  notes = fLayout.notes.GetUID(), layoutTable = fLayout.table.GetUID();
        CheckCode(DocumentUtils::SaveDocument(fLayout.doc, IDFile(layoutFile)), "saving the layout");
        InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
        const std::string card = PackageData(fPackages.library, fPackages.card),
                          frame = PackageData(fPackages.library, fPackages.frame),
                          grid = PackageData(fPackages.library, fPackages.grid);
        CheckCode(manager->SaveLibrary(fPackages.library), "saving the library");
        c.Say("saved " + fs::path(figuresFile).filename().string() + ", " + fs::path(layoutFile).filename().string() +
              " and " + fs::path(fPackages.file).filename().string());

        const UID table = fFigures.table.GetUID(), story = fFigures.story.GetUID();
        DocumentUtils::CloseDocument(fFigures.doc);
        fFigures.doc.reset();
        DocumentUtils::CloseDocument(fLayout.doc);
        fLayout.doc.reset();
        CheckCode(manager->CloseLibrary(fPackages.library), "closing the library");
        fPackages.library.reset();

        ErrorCode error = kSuccess;
        fFigures.doc.reset(DocumentUtils::OpenDocument(IDFile(figuresFile), &error));
        Check(fFigures.doc != nullptr, "reopening the figures gave error " + std::to_string(error));
        fFigures.table = UIDRef(::GetDataBase(fFigures.doc), table);
        fFigures.story = UIDRef(::GetDataBase(fFigures.doc), story);
        Check(Grid(fFigures.table) == figures, "the reopened table differs from the saved one");
        InterfacePtr<ICalcenzaFormulaUtils> formulas(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        Check(formulas->DocumentHasFormulas(::GetUIDRef(fFigures.doc)), "the reopened figures lost their formulas");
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

        ILibrary* reopened = nullptr;
        CheckCode(manager->OpenLibrary(IDFile(fPackages.file), &reopened), "reopening the library");
        fPackages.library.reset(reopened);
        InterfacePtr<IQvStylingUtils> engine(UtilsBoss::QueryUtils<IQvStylingUtils>());
        Check(engine->IsGildenFlavor(fPackages.library), "the reopened library is no package library");
        Check(PackageData(fPackages.library, fPackages.card) == card &&
                  PackageData(fPackages.library, fPackages.frame) == frame &&
                  PackageData(fPackages.library, fPackages.grid) == grid,
              "the reopened library's package data differs from the saved data");
        c.Say("library reopened: \"Card\" " + card + "; \"Frame\" " + frame + "; \"Grid\" " + grid);
    }

    std::vector<std::vector<std::string>> Grid(const UIDRef& table) const
    {
        std::vector<std::vector<std::string>> out;
        for (int32 r = 0; r < fFigures.rows; ++r) {
            out.emplace_back();
            for (int32 col = 0; col < fFigures.cols; ++col)
                out.back().push_back(CellText(table, r, col));
        }
        return out;
    }

    static std::string Alerts()
    {
        std::string out;
        for (const CAlert::Shown& a : CAlert::GetShownAlerts())
            out += " (alert: " + a.message.GetUTF8String() + ")";
        return out;
    }

    void Close()
    {
        if (fFigures.doc)
            DocumentUtils::CloseDocument(fFigures.doc);
        fFigures.doc.reset();
        if (fLayout.doc)
            DocumentUtils::CloseDocument(fLayout.doc);
        fLayout.doc.reset();
        if (fPackages.library) {
            InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
            if (manager)
                manager->CloseLibrary(fPackages.library);
        }
        fPackages.library.reset();
    }

    std::string fFolder;
    Report& fReport;
    Figures fFigures;
    Packages fPackages;
    Layout fLayout;
    struct
    {
        std::vector<std::string> welcome, notes, cells;
        std::string textTag, graphicTag, stroke;
    } fLayoutExpected;
};

} // namespace

void PointKnownFoldersAt(const std::string& folder)
{
    for (const char* variable : {"PLATFORM_LOCAL_APPDATA", "PLATFORM_ROAMING_APPDATA"})
        setenv(variable, folder.c_str(), 1);
}

bool PrepareSessionFolder(const std::string& folder, std::string& error)
{
    const std::string hint = " (--out <folder> runs the session in another folder)";
    const std::string tessaly = folder + "/Tessaly", settingsFile = tessaly + "/QvSettings.xml";
    std::error_code ec;
    fs::create_directories(tessaly, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message() + hint;
        return false;
    }
    // Whatever can fail is tried before anything of the previous run changes: the session saves into both
    // folders (a new file beside the old, renamed over it) and rewrites the settings and the report.
    for (const std::string& place : {folder, tessaly})
        if (::access(place.c_str(), W_OK) != 0) {
            error = "cannot write in " + place + ": " + std::strerror(errno) + hint;
            return false;
        }
    const struct
    {
        std::string path;
        const char* what;
    } files[] = {{settingsFile, "the log settings"}, {folder + "/session-report.txt", "the report"}};
    for (const auto& file : files) {
        const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = std::string("cannot write ") + file.what + " in " + folder + ": " + std::strerror(errno) + hint;
            return false;
        }
        ::close(fd);
    }
    std::ofstream settings(settingsFile, std::ios::trunc);
    settings << "<?xml version=\"1.0\"?>\n<QvSettings>\n  <Logging level=\"0\" allareas=\"1\"></Logging>\n"
                "</QvSettings>\n";
    if (!settings.flush()) {
        error = "cannot write the log settings in " + folder + ": " + std::strerror(errno) + hint;
        return false;
    }
    fs::remove(fs::path(tessaly) / "QvLog_Pagemont.txt", ec);
    return true;
}

int RunSampleSession(const std::string& folder, std::FILE* out)
{
    Report report(out, folder + "/session-report.txt");
    if (!report.Good()) {
        std::fprintf(out, "Sample session failed: cannot write %s/session-report.txt\n", folder.c_str());
        return 1;
    }
    report.Line("Sample session in " + folder);
    Session session(folder, report);
    const int status = session.Run();
    report.Line("Tessaly log: " + folder + "/Tessaly/QvLog_Pagemont.txt");
    return status;
}

} // namespace runner
