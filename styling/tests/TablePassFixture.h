#pragma once
#include "AttributeCodeNames.h"
#include "TempFolder.h"
#include "IDocument.h"
#include "InterfacePtr.h"
#include "TableStylingSupport.h"
#include "UIDList.h"

#include <map>
#include <string>
#include <vector>

/// A document with a source text frame whose story holds a styled table, and target tables in frames of
/// their own. The source has a header row H, body rows A B A B and a footer row F over two columns:
/// - row overrides: the row fill tint 10 (H), 20 (A), 30 (B), 40 (F);
/// - cell overrides: the left stroke weight 1 (H), 2 (A), 3 (B), 4 (F) on every cell, the top stroke weight
///   6 on the cells of A;
/// - cell styles "CH", "CA", "CB", "CF" by row; the table style "TS"; table overrides: a row stroke (0xB686
///   = 2) and a column stroke (0xB68C = 3) setting;
/// - column widths 50 and 60;
/// - cell texts "head", "alpha", "beta", "foot" with paragraph styles "PH", "PA", "PB", "PF" by row.
class TablePassTest : public TableStylingTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A text frame whose story holds a new table of single cells, each with the text "x".
    UIDRef MakeTableFrame(int32 header, int32 body, int32 footer, int32 cols, UIDRef* table = nullptr);
    /// Processes the table pass with the codes onto the items (inside a sequence when asked); the area
    /// data only when given.
    ErrorCode Pass(const UIDList& targets, const K2Vector<int32>& codes, const GridArea* area = nullptr,
                   bool inSequence = true);
    /// The codes of every table group and of cell text.
    static K2Vector<int32> AllTableCodes()
    {
        return {AttributeCodes::kTable,
                AttributeCodes::kTableCell,
                AttributeCodes::kTableRow,
                AttributeCodes::kTableColumn,
                AttributeCodes::kTableStyles,
                AttributeCodes::kTableCellStyles,
                AttributeCodes::kTableParagraphStyles,
                AttributeCodes::kTableCharacterStyles,
                AttributeCodes::kTableParagraphSettings,
                AttributeCodes::kTableCharacterSettings};
    }

    /// A style's name ("" for none).
    std::string StyleName(UID style) const;
    static std::string StyleName(IDataBase* db, UID style);
    /// The paragraph style of a cell's text.
    std::string CellParaStyle(const UIDRef& table, int32 row, int32 col) const;
    std::string CellStyle(const UIDRef& table, int32 row, int32 col) const;
    /// The saved bytes of the document but for the next UID, which undo does not take back.
    std::string Bytes(const std::string& name) const;

    InterfacePtr<IDocument> fDoc;
    IDataBase* fDb = nullptr;
    testkit::TempFolder fTemp{"tablepass"};
    std::string fFolder;
    UIDRef fSourceFrame, fSource;
    std::map<std::string, UID> fStyles;
};
