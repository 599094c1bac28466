/*
 * Builds the table fixture for the kPassTableStylesCmdBoss tests. SetUp makes a document with
 * paragraph, cell and table styles, plus a source table whose rows differ by kind. Pass runs the
 * command from that source onto target frames, and the other helpers read back styles or the saved
 * file. MakeTableFrame makes the source table and can make targets of any shape. Targets are read
 * through CellParaStyle and CellStyle, which name styles through the static StyleName in whichever
 * database the table belongs to. Bytes saves the document and returns its file contents for byte
 * comparisons.
 */
#include "TablePassFixture.h"

#include "AttributeClassIDs.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IAttributeStrand.h"
#include "IGridAreaData.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "IStyleInfo.h"
#include "TextIDs.h"
#include "ITableAttrAccessor.h"
#include "ITableCommands.h"
#include "ITableText.h"
#include "ITableStyleUtils.h"
#include "ICellStyleUtils.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "IUIDData.h"
#include "PMMatrix.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SavedDatabase.h"
#include "QvStylingID.h"
#include "ISession.h"
#include "TableUtils.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

void TablePassTest::SetUp()
{
    // The base setup runs first; this fixture then makes its own document, whose database fDb all
    // the helpers below use.
    TableStylingTest::SetUp();
    fDoc.reset(DocumentUtils::NewDocument());
    fDb = ::GetDataBase(fDoc);
    fFolder = fTemp.Path();

    // Four paragraph styles and four cell styles, one per row kind H, A, B and F, plus the table
    // style TS, are all kept in fStyles by name.
    for (const char* name : {"PH", "PA", "PB", "PF"})
        fStyles[name] = TextStyleUtils::CreateStyle(fDb, kParagraphStyle, PMString(name), kInvalidUID, AttributeBossList());
    for (const char* name : {"CH", "CA", "CB", "CF"})
        fStyles[name] = TextStyleUtils::CreateStyle(fDb, kCellStyle, PMString(name), kInvalidUID, AttributeBossList());
    fStyles["TS"] = TextStyleUtils::CreateStyle(fDb, kTableStyle, PMString("TS"), kInvalidUID, AttributeBossList());

    // One header row, four body rows and one footer row, each two columns wide, give the six rows
    // that kinds lists in order.
    fSourceFrame = MakeTableFrame(1, 4, 1, 2, &fSource);
    InterfacePtr<ITableCommands> cmds(fSource, PMIID(IID_ITABLECOMMANDS));
    InterfacePtr<ICellStyleUtils> cells(UtilsBoss::QueryUtils<ICellStyleUtils>());
    InterfacePtr<ITableStyleUtils> tableStyles(UtilsBoss::QueryUtils<ITableStyleUtils>());
    InterfacePtr<ITableText> text(fSource, PMIID(IID_ITABLETEXT));
    const char* kinds[] = {"H", "A", "B", "A", "B", "F"};
    const std::map<std::string, double> values = {{"H", 1}, {"A", 2}, {"B", 3}, {"F", 4}};
    // Each row is marked by its kind's value v: a fill tint of v * 10, a left stroke weight of v,
    // the cell style "C" + kind, and in each cell a word with the paragraph style "P" + kind. For
    // row 2, a B row, v is 3: tint 30, weight 3, style CB, and the text "beta" with style PB.
    for (int32 r = 0; r < 6; ++r) {
        const std::string k = kinds[r];
        const double v = values.at(k);
        cmds->ApplyRowAttributes(RowRange(r, 1), Attrs({{kRowFillTintFirstAttrBoss, v * 10}}));
        cmds->ApplyCellAttributes(GridArea(r, 0, r + 1, 2), Attrs({{kCellStrokeLeftWeightAttrBoss, v}}));
        // Only A rows also get a top stroke weight of 6.
        if (k == "A")
            cmds->ApplyCellAttributes(GridArea(r, 0, r + 1, 2), Attrs({{kCellStrokeTopWeightAttrBoss, 6}}));
        cells->ApplyCellStyle(UIDRef(fDb, fStyles["C" + k]), fSource, GridArea(r, 0, r + 1, 2), kFalse, kFalse);
        for (int32 c = 0; c < 2; ++c) {
            const std::string word = k == "H" ? "head" : k == "A" ? "alpha" : k == "B" ? "beta" : "foot";
            TableUtils::SetCellText(fSource, GridAddress(r, c), WideString::FromUTF8(word));
            int32 start = 0, end = 0;
            // The paragraph style covers the cell's text range, as GetCellTextRange gives it, in
            // the table's own text model.
            TableUtils::GetCellTextRange(fSource, GridAddress(r, c), &start, &end);
            InterfacePtr<ITextModel> story(text->QueryTextModel());
            InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(story, start, end - start, fStyles["P" + k],
                                                                       ClassID(kParaAttrStrandBoss), kFalse, kFalse, kFalse));
            CmdUtils::ProcessCommand(apply);
        }
    }
    // Table-wide settings come after the rows: the table style, the first row and column stroke
    // weights, and the two column widths of 50 and 60.
    tableStyles->ApplyTableStyle(UIDRef(fDb, fStyles["TS"]), fSource, 0, kFalse);
    cmds->ApplyTableAttributes(Attrs({{kRowStrokeWeightFirstAttrBoss, 2}, {kColumnStrokeWeightFirstAttrBoss, 3}}));
    cmds->ApplyColumnAttributes(ColRange(0, 1), Attrs({{kColumnWidthAttrBoss, 50}}));
    cmds->ApplyColumnAttributes(ColRange(1, 1), Attrs({{kColumnWidthAttrBoss, 60}}));
    // The history is cleared, so tests start from the finished source table.
    CmdUtils::ClearHistory(fDb);
}

void TablePassTest::TearDown()
{
    if (fDoc)
        DocumentUtils::CloseDocument(fDoc);
    fDoc.reset();
    TableStylingTest::TearDown();
}

UIDRef TablePassTest::MakeTableFrame(int32 header, int32 body, int32 footer, int32 cols, UIDRef* table)
{
    // A 300 by 300 text frame holding "t" is made in the document; the model of its first text
    // frame is where the table goes.
    const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb),
                                                        PMRectUtils::Make(0, 0, 300, 300), WideString::FromUTF8("t"));
    InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    InterfacePtr<IMultiColumnTextFrame> text(fDb, frames->GetTextFrameUID(hier, 0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
    const UIDRef made = TableUtils::CreateTable(UIDRef(fDb, text->GetTextModelUID()), header, body, footer, cols);
    // Every cell of the new table gets "x", so each cell has text for a paragraph style to land
    // on.
    for (int32 r = 0; r < header + body + footer; ++r)
        for (int32 c = 0; c < cols; ++c)
            TableUtils::SetCellText(made, GridAddress(r, c), WideString::FromUTF8("x"));
    // The table is written out only when a pointer is given; the frame is always returned.
    if (table)
        *table = made;
    return frame;
}

ErrorCode TablePassTest::Pass(const UIDList& targets, const K2Vector<int32>& codes, const GridArea* area,
                              bool inSequence)
{
    InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kPassTableStylesCmdBoss)));
    // If the command cannot be made, a failure is recorded and kFailure is returned.
    EXPECT_TRUE(cmd);
    if (!cmd)
        return kFailure;
    // The command carries the codes, the source frame, an optional grid area and the target list.
    InterfacePtr<IQvStylingIntDataList>(cmd, PMIID(IID_IQVSTYLINGINTDATALIST))->SetCodes(codes);
    InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->Set(fSourceFrame);
    if (area)
        InterfacePtr<IGridAreaData>(cmd, PMIID(IID_IGRIDAREADATA))->Set(*area);
    cmd->SetItemList(targets);
    // With inSequence, the command runs while a SequenceContext is open; the context closes as
    // Pass returns.
    if (!inSequence)
        return CmdUtils::ProcessCommand(cmd);
    CmdUtils::SequenceContext seq;
    return CmdUtils::ProcessCommand(cmd);
}

std::string TablePassTest::StyleName(UID style) const
{
    return StyleName(fDb, style);
}

std::string TablePassTest::StyleName(IDataBase* db, UID style)
{
    // An invalid UID gives an empty name and a UID without style info gives "?", so the two cases
    // stay apart in expected strings.
    if (!style.IsValid())
        return "";
    InterfacePtr<IStyleInfo> info(db, style, PMIID(IID_ISTYLEINFO));
    return info ? info->GetName().GetUTF8String() : "?";
}

std::string TablePassTest::CellParaStyle(const UIDRef& table, int32 row, int32 col) const
{
    int32 start = 0;
    InterfacePtr<ITableText> text(table, PMIID(IID_ITABLETEXT));
    InterfacePtr<ITextModel> story(text->QueryTextModel());
    // The cell's paragraph style is read at the start of its text in the table's text model.
    TableUtils::GetCellTextRange(table, GridAddress(row, col), &start, nullptr);
    InterfacePtr<IAttributeStrand> paras(
        static_cast<IAttributeStrand*>(story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    return StyleName(table.GetDataBase(), paras->GetStyleUID(start));
}

std::string TablePassTest::CellStyle(const UIDRef& table, int32 row, int32 col) const
{
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    // The cell style is read through the table's attribute accessor and named in the table's own
    // database.
    return StyleName(table.GetDataBase(), attrs->GetCellStyle(GridAddress(row, col)));
}

std::string TablePassTest::Bytes(const std::string& name) const
{
    // The document is saved under the given name in the temp folder and read back as raw bytes;
    // the result is what testkit::WithoutNextUID makes of them.
    const std::string path = fFolder + "/" + name;
    EXPECT_EQ(DocumentUtils::SaveDocument(fDoc, IDFile(path)), kSuccess);
    std::ifstream in(path, std::ios::binary);
    return testkit::WithoutNextUID(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}
