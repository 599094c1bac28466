// Passing a styled 6-row source table (header, body rows A B A B, footer; 6 columns) onto targets of 100,
// 1600 and 6400 rows x 6 columns through the table pass command, beside the same host edits made directly
// on the target (row attributes, column widths, cell attributes, the cells' paragraph styles and cell
// styles). Prints the cost per cell at each size, its growth from the smallest size, and the ratio to the
// direct edits.
#include "AttributeClassIDs.h"
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IAttrValue.h"
#include "ICellStyleUtils.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "ISession.h"
#include "ITableCommands.h"
#include "ITableText.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PMMatrix.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "TableUtils.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"

#include "PerItemReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace Code = AttributeCodes;

namespace {

// Every table here, source and target, has this many columns; the reported cell count is rows
// times this.
constexpr int32 kColumns = 6;
// The kinds of the six source rows in order: header, two A/B body pairs, footer. Each kind names a
// paragraph style P<kind> and a cell style C<kind>.
const char* const kKinds[] = {"H", "A", "B", "A", "B", "F"};

// Creates one instance of the attribute class, sets its real value and returns it in a list. It
// throws when the class gives no IAttrValue, so a missing attribute stops the set-up instead of
// applying nothing.
AttributeBossList Attr(uint32 cls, double value)
{
    AttributeBossList list;
    InterfacePtr<IAttrValue> attr(static_cast<IAttrValue*>(CreateObject(ClassID(cls), PMIID(IID_IATTRVALUE))));
    if (!attr)
        throw std::runtime_error("attribute class missing");
    attr->SetRealValue(value);
    list.ApplyAttribute(attr);
    return list;
}

double KindValue(const std::string& kind)
{
    // H 1, A 2, B 3, and any other string, F included, 4. StyleRow scales these, so an A row gets
    // fill tint 20 and stroke weight 2.
    return kind == "H" ? 1 : kind == "A" ? 2 : kind == "B" ? 3 : 4;
}

/// The host with the plug-in loaded, a document with the styles and the source table.
class Session
{
public:
    // Builds the source table: 1 header, 4 body and 1 footer row give the six rows kKinds
    // describes, each styled as its kind. Column c is 40 + 5c wide, 40 to 65. The history is
    // cleared last so the timed runs start without the set-up's commands.
    Session()
    {
        Host::Start();
        std::string error;
        if (!Host::LoadPlugIn(QVSTYLING_MODULE, error))
            throw std::runtime_error(error);
        fDoc.reset(DocumentUtils::NewDocument());
        fDb = ::GetDataBase(fDoc);
        // Two styles per kind, P<kind> and C<kind>; StyleRow looks them up by these names.
        for (const char* k : {"H", "A", "B", "F"}) {
            fStyles[std::string("P") + k] =
                TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString((std::string("P") + k).c_str()), kInvalidUID, AttributeBossList());
            fStyles[std::string("C") + k] =
                TextStyleUtils::CreateStyle(fDb, kCellStyle, PMString((std::string("C") + k).c_str()), kInvalidUID, AttributeBossList());
        }
        UIDRef source;
        // Only the frame is kept: the pass command names its source by the frame, and the table
        // reference is needed only here to style it.
        fSourceFrame = MakeTableFrame(1, 4, 1, &source);
        for (int32 r = 0; r < 6; ++r)
            StyleRow(source, r, r, kKinds[r]);
        for (int32 c = 0; c < kColumns; ++c)
            Commands(source)->ApplyColumnAttributes(ColRange(c, 1), Attr(kColumnWidthAttrBoss, 40 + 5 * c));
        CmdUtils::ClearHistory(fDb);
    }
    ~Session()
    {
        DocumentUtils::CloseDocument(fDoc);
        fDoc.reset();
        Host::Stop();
    }

    /// A text frame whose story holds a new table, every cell "x".
    UIDRef MakeTableFrame(int32 header, int32 body, int32 footer, UIDRef* table)
    {
        const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb),
                                                            PMRectUtils::Make(0, 0, 300, 300), WideString("t"));
        InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
        InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
        InterfacePtr<IMultiColumnTextFrame> text(fDb, frames->GetTextFrameUID(hier, 0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        *table = TableUtils::CreateTable(UIDRef(fDb, text->GetTextModelUID()), header, body, footer, kColumns);
        // Every cell gets the same text, so each has text for the paragraph style to cover.
        for (int32 r = 0; r < header + body + footer; ++r)
            for (int32 c = 0; c < kColumns; ++c)
                TableUtils::SetCellText(*table, GridAddress(r, c), WideString("xy"));
        return frame;
    }

    static InterfacePtr<ITableCommands> Commands(const UIDRef& table)
    {
        // Returned as a smart pointer, so a temporary made in a call expression releases its
        // reference at the end of that statement.
        return InterfacePtr<ITableCommands>(table, PMIID(IID_ITABLECOMMANDS));
    }

    /// Gives target row r the styling of a source row of a kind: the direct edits of one row.
    void StyleRow(const UIDRef& table, int32 r, int32, const std::string& kind)
    {
        InterfacePtr<ITableCommands> cmds = Commands(table);
        InterfacePtr<ICellStyleUtils> cells(UtilsBoss::QueryUtils<ICellStyleUtils>());
        InterfacePtr<ITableText> text(table, PMIID(IID_ITABLETEXT));
        InterfacePtr<ITextModel> story(text->QueryTextModel());
        // The kind's value sets the row's fill tint (v times 10) and each cell's left stroke
        // weight (v).
        const double v = KindValue(kind);
        cmds->ApplyRowAttributes(RowRange(r, 1), Attr(kRowFillTintFirstAttrBoss, v * 10));
        // Per cell: stroke weight, then the paragraph style over the cell's text range, then the
        // cell style. A row of 6 cells thus makes 1 row edit and 18 cell edits.
        for (int32 c = 0; c < kColumns; ++c) {
            cmds->ApplyCellAttributes(GridArea(r, c, r + 1, c + 1), Attr(kCellStrokeLeftWeightAttrBoss, v));
            int32 start = 0, end = 0;
            TableUtils::GetCellTextRange(table, GridAddress(r, c), &start, &end);
            InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, start, end - start, fStyles["P" + kind],
                                                                       ClassID(kParaAttrStrandBoss), kFalse, kFalse, kFalse));
            CmdUtils::ProcessCommand(apply);
            cells->ApplyCellStyle(UIDRef(fDb, fStyles["C" + kind]), table, GridArea(r, c, r + 1, c + 1), kFalse, kFalse);
        }
    }

    /// The pass command onto the whole target, in one command sequence.
    void ThroughEngine(const UIDRef& target)
    {
        // Both ways run inside one command sequence, so they are timed with the same wrapping.
        CmdUtils::SequenceContext sequence;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kPassTableStylesCmdBoss)));
        // Cell, row and column attributes, cell styles, and the cells' paragraph styles and
        // settings.
        InterfacePtr<IQvStylingIntDataList>(cmd, PMIID(IID_IQVSTYLINGINTDATALIST))
            ->SetCodes({Code::kTableCell, Code::kTableRow, Code::kTableColumn, Code::kTableCellStyles,
                        Code::kTableParagraphStyles, Code::kTableParagraphSettings});
        // The source goes in by its frame; the target goes in the item list as its table.
        InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->Set(fSourceFrame);
        cmd->SetItemList(UIDList(target));
        CmdUtils::ProcessCommand(cmd);
    }

    /// The same edits made directly: the source's rows laid as H, then A B repeating, then F.
    void Direct(const UIDRef& target, int32 rows)
    {
        CmdUtils::SequenceContext sequence;
        // Column widths first, 40 + 5c as in the source, then every row.
        for (int32 c = 0; c < kColumns; ++c)
            Commands(target)->ApplyColumnAttributes(ColRange(c, 1), Attr(kColumnWidthAttrBoss, 40 + 5 * c));
        // Row 0 is H, the last row F, and rows between alternate A (odd) and B (even). With 100
        // rows: 0 H, 1 A, 2 B, …, 98 B, 99 F.
        for (int32 r = 0; r < rows; ++r)
            StyleRow(target, r, r, r == 0 ? "H" : r == rows - 1 ? "F" : (r % 2 ? "A" : "B"));
    }

    IDataBase* DataBase() const { return fDb; }

private:
    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    UIDRef fSourceFrame;
    std::map<std::string, UID> fStyles;
};

Session& TheSession()
{
    // Built on the first call, before any timing starts, and destroyed after main returns, which
    // stops the host.
    static Session session;
    return session;
}

template <bool kEngine>
void BM_TablePass(benchmark::State& state)
{
    Session& session = TheSession();
    const int32 rows = static_cast<int32>(state.range(0));
    for (auto _ : state) {
        UIDRef target;
        // A new target of body rows only, every cell "xy". It stays in the document, so later runs
        // share it with every earlier target.
        session.MakeTableFrame(0, rows, 0, &target);
        // Clears the build's commands so the timed edits start from an empty history. The clear
        // after timing drops the timed commands before the next iteration.
        CmdUtils::ClearHistory(session.DataBase());
        const auto begin = std::chrono::steady_clock::now();
        if (kEngine)
            session.ThroughEngine(target);
        else
            session.Direct(target, rows);
        // Manual time: only the engine's or the direct edits count, not building the target.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        CmdUtils::ClearHistory(session.DataBase());
    }
    // Per-cell reporting: 6400 rows give 38400 cells.
    state.counters["cells"] = rows * kColumns;
}

// One iteration per size for each way, at 100, 1600 and 6400 rows.
BENCHMARK_TEMPLATE(BM_TablePass, true)->Name("Engine")->Arg(100)->Arg(1600)->Arg(6400)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TablePass, false)->Name("Direct")->Arg(100)->Arg(1600)->Arg(6400)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Reports per cell from the cells counter each run sets, with Engine and Direct as the pair
    // compared.
    testkit::PerItemReporter reporter("cells", "cell", "Engine", "Direct");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
