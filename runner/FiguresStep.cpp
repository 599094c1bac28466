// Step 1 of the sample session: formulas, update all and a German sort in a table of figures.
#include "Session.h"

#include "CalcenzaID.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TableUtils.h"
#include "TextUtils.h"

#include <string>
#include <vector>

namespace runner {

// Step 1: a table of figures; formulas through the insert command, update all, then the sort command.
void Session::FiguresStep(StepContext& c)
{
    // Each utility interface comes from the utils boss; if any one is missing, the step stops with
    // the message below.
    InterfacePtr<ICalcenzaFormulaUtils> formulas(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
    InterfacePtr<ICalcenzaSortUtils> sorting(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
    InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
    Check(formulas && sorting && languages, "Calcenza is not loaded");
    // The order matters: formulas need the table, update all needs the formulas, and the sort
    // moves rows whose formulas have already been computed.
    MakeFiguresTable(c);
    InsertFormulas(c, formulas.get());
    UpdateAllFormulas(c, formulas.get());
    SortByItemInGerman(c, sorting.get(), languages.get());
}

// The figures: a story holding a table of quarterly sales, the document's history cleared and watched.
void Session::MakeFiguresTable(StepContext& c)
{
    fFigures.doc.reset(DocumentUtils::NewDocument(PMString("Figures", PMString::kDontTranslateDuringCall)));
    Check(fFigures.doc != nullptr, "cannot make a document");
    IDataBase* db = ::GetDataBase(fFigures.doc);
    fFigures.story = TextUtils::CreateStory(db, WideString::FromUTF8("Fruit sales by quarter"));
    // There are 7 rows and 6 columns: a header row, five item rows, and a "Sum" row. Empty strings
    // mark cells left for the formulas.
    const std::vector<std::vector<std::string>> grid = {
        {"Item", "Q1", "Q2", "Total", "Average", "Growth"},
        {"Zitronen", "120", "150", "", "", ""},
        {"\xC3\x84pfel", "310.5", "290", "", "", ""},
        {"Birnen", "80", "95.25", "", "", ""},
        {"\xC3\x96l", "42", "40", "", "", ""},
        {"Apfelsaft", "64", "80", "", "", ""},
        {"Sum", "", "", "", "", ""},
    };
    // rows and cols come from the grid, 7 and 6 here, and later steps index the table with them.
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
    // The history is cleared only after the cells are written, so filling the table leaves no undo
    // steps.
    CmdUtils::ClearHistory(db);
    c.undo.Watch(db, "Figures");
}

// Formulas typed in their A1 form, stored through the plug-in, inserted by its insert command.
void Session::InsertFormulas(StepContext& c, ICalcenzaFormulaUtils* formulas)
{
    struct Typed
    {
        int32 row, col;
        const char* typed;
        const char* format;
    };
    std::vector<Typed> typed;
    // Rows 1 to rows - 2 (1 to 5 here) are the item rows. Each gets Total, Average and Growth
    // formulas, built from the row number below.
    for (int32 r = 1; r < fFigures.rows - 1; ++r) {
        typed.push_back({r, 3, nullptr, "$ 1,234.10;($ 1,234.10)"});
        typed.push_back({r, 4, nullptr, "E 1,234.10"});
        typed.push_back({r, 5, nullptr, "1.1%"});
    }
    // last is 6, the "Sum" row, whose four formulas are typed literally and sum or average the
    // cells above.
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
            // A1 rows count from 1, so row index 1 gives n = "2". For row 1 (120 and 150), column
            // 3 gives =SUM(B2:C2) = 270, and column 5 gives =ROUND((C2-B2)/B2*100,1) = 25.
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
        // The typed A1 formula is converted into the plug-in's stored form for this cell; a
        // formula it cannot read stops the step.
        CheckCode(formulas->ToStoredForm(fFigures.table, cell, WideString::FromUTF8(a1), stored),
                  "reading the formula " + Quote(a1));
        int32 start = -1, end = -1;
        // The cell's text range is what the insert command replaces; start and end stay -1 if it
        // is not set.
        formulas->GetCellTextRange(fFigures.table, cell, start, end);
        InterfacePtr<ICalcenzaFormulaUIData> data(static_cast<ICalcenzaFormulaUIData*>(
            CreateObject(ClassID(kCalcenzaInsertFormulaCmdBoss), PMIID(IID_ICALCENZAFORMULAUIDATA))));
        Check(data != nullptr, "no insert-formula command");
        data->SetTable(fFigures.table);
        data->SetTextStart(start);
        data->SetTextEnd(end - 1);
        data->SetStoredFormula(stored);
        data->SetFormulaFormat(WideString::FromUTF8(t.format));
        // IsNew marks the formula as a new insertion into the cell, not an edit of an existing
        // one.
        data->SetIsNew(kTrue);
        const std::string before = CellText(fFigures.table, t.row, t.col);
        CheckCode(formulas->ProcessInsertFormulaCmd(data.get()), "inserting " + Quote(a1));
        const std::string after = CellText(fFigures.table, t.row, t.col);
        // A result must be non-empty and contain no "#"; either one means the formula did not
        // produce a value.
        Check(!after.empty() && after.find("#") == std::string::npos,
              "the formula " + Quote(a1) + " gave " + Quote(after));
        c.Say("insert " + a1 + " [" + t.format + "] at row " + std::to_string(t.row + 1) + ", column " +
              std::to_string(t.col + 1) + ": " + Quote(before) + " -> " + Quote(after));
    }
}

// A figure changes; update all recomputes every formula of the document.
void Session::UpdateAllFormulas(StepContext& c, ICalcenzaFormulaUtils* formulas)
{
    const int32 last = fFigures.rows - 1;
    // Row index 2, column 1 is the second item's Q1, which changes from 310.5 to 300. Its total
    // would then go from 600.5 to 590 once recomputed.
    CheckCode(TableUtils::SetCellText(fFigures.table, GridAddress(2, 1), WideString("300")), "writing a cell");
    const std::vector<std::string> totals = Column(fFigures.table, 3, fFigures.rows);
    // The Sum row's average is read before update all, so the message can show its old and new
    // values.
    const std::string average = CellText(fFigures.table, last, 4);
    CheckCode(formulas->ProcessUpdateAllFormulasCmd(::GetUIDRef(fFigures.doc)), "update all");
    const std::vector<std::string> updated = Column(fFigures.table, 3, fFigures.rows);
    // updated[2] is that row's total and back() is the Sum row's total. Both must change, or
    // update all recomputed nothing.
    Check(updated[2] != totals[2] && updated.back() != totals.back(),
          "update all did not recompute the row's total and the sum after a figure changed");
    c.Say("update all after Q1 of row 3 became 300: " + Join(totals) + " -> " + Join(updated));
    c.Say("the average of the averages: " + Quote(average) + " -> " + Quote(CellText(fFigures.table, last, 4)));
}

// The body sorted by item name with a German collation, through the sorting command.
void Session::SortByItemInGerman(StepContext& c, ICalcenzaSortUtils* sorting, IQvLanguageUtils* languages)
{
    int16 german = -1;
    // The language table is scanned for at most 135 rows, stopping at the first row whose codes
    // are de and DE.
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
    // The options are stored by a command on the session workspace, so they must be set before
    // IsAreaSortable and ProcessSortingCmd read them.
    options->SetItemList(UIDList(SessionData::GetSessionWorkSpace()));
    CheckCode(CmdUtils::ProcessCommand(options), "storing the sorting options");
    // The body's rows of items; its last row holds the sums and stays where it is.
    const GridArea body(1, 0, fFigures.rows - 1, fFigures.cols);
    Check(sorting->IsAreaSortable(fFigures.table, body), "the rows of items cannot be sorted");
    const std::vector<std::string> items = Column(fFigures.table, 0, fFigures.rows);
    CheckCode(sorting->ProcessSortingCmd(fFigures.table, body), "sorting");
    const std::vector<std::string> sorted = Column(fFigures.table, 0, fFigures.rows);
    c.Say("sort by Item, German: " + Join(items) + " -> " + Join(sorted));
    // Positions 1, 2 and 5 are the first, second and last item rows after the sort.
    Check(sorted[1] == "\xC3\x84pfel" && sorted[2] == "Apfelsaft" && sorted[5] == "Zitronen",
          "the German order puts \xC3\x84pfel first, then Apfelsaft; got " + Join(sorted));
    // The Total and Growth columns are printed after the sort, to show how their formula results
    // moved along with the rows.
    c.Say("after sorting: " + Join(Column(fFigures.table, 3, fFigures.rows)));
    c.Say("after sorting: " + Join(Column(fFigures.table, 5, fFigures.rows)));
}

} // namespace runner
