#pragma once
#include "InterfacePtr.h"
#include "K2Vector.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>

class ICalcenzaFormulaUtils;
class ICalcenzaSortingData;
class ITableModel;

/// One key of a sort: a 0-based table column, its type (1 numeric) and its direction.
struct SortKey
{
    int32 column;
    int32 type;
    bool16 ascending;
};

/// The text, locale and column span of a cell as a sort reads it. A cell spanning several columns gives
/// one entry at its first column and an empty entry of span 0 at every further column it covers.
struct SortCell
{
    WideString text;
    icu::Locale locale;
    int32 span;
};

/// Reorders the rows of one area of a table by up to three keys, with the collation of the options'
/// language: inserts as many rows below the area as it sorts, copies the sorted rows' cells into them with
/// the host's cell-copy command (re-creating merges across columns) and deletes the area's own rows. Every
/// change goes through the table, so it belongs to the command that runs the engine.
class CalcenzaSortEngine
{
public:
    /// The record of one row of the area.
    class TblSortRowData
    {
    public:
        TblSortRowData() = default;
        TblSortRowData(K2Vector<SortCell> cells, K2Vector<SortKey> keys, int32 row);
        TblSortRowData(const TblSortRowData&) = default;
        TblSortRowData(TblSortRowData&&) = default;
        TblSortRowData& operator=(const TblSortRowData&) = default;
        TblSortRowData& operator=(TblSortRowData&&) = default;
        virtual ~TblSortRowData();

        /// One entry per column of the table.
        K2Vector<SortCell> cells;
        K2Vector<SortKey> keys;
        /// The row's index before the sort.
        int32 row = 0;
        /// The text each key compares, made once from the key's cell (lower-cased unless the sort is
        /// case-sensitive, reduced to a number text for numeric keys when collating).
        K2Vector<WideString> compared;
    };

    CalcenzaSortEngine();
    virtual ~CalcenzaSortEngine();
    CalcenzaSortEngine(const CalcenzaSortEngine&) = delete;
    CalcenzaSortEngine& operator=(const CalcenzaSortEngine&) = delete;

    void SetTable(const UIDRef& table);
    /// Takes the keys in use (a later key even when an earlier one is unused), the case flag, the scope and
    /// the collator of the options' language.
    void SetSortingOptions(const ICalcenzaSortingData* options);
    void SetSortArea(const GridArea& area);
    /// 0 when rows were sorted, 1 when nothing was done (no table, no key, an empty area or one that does not
    /// lie within the table, or rows that cannot be inserted).
    int32 Sort();
    /// A table is set and at least one key is in use.
    bool16 IsValid() const;

    /// The text of the cell at an address read from the table's story: the characters of the cell's text
    /// range without the one that closes the cell; empty for an address outside the table.
    static WideString ReadCellText(const ITableModel* model, const GridAddress& address);

private:
    template <bool CaseSensitive>
    friend struct SortRowsLess;

    void CreateCollator(int16 languageIndex);
    void CollectSortedRows(const ITableModel* model, K2Vector<TblSortRowData>& rows);
    K2Vector<SortCell> ReadRowCells(const ITableModel* model, int32 row) const;
    WideString ComparedText(const SortCell& cell, const SortKey& key) const;
    bool16 CompareSortRows(const TblSortRowData& a, const TblSortRowData& b, bool16 caseSensitive) const;
    /// Splits the area's rows by section (header, body, footer).
    void FindSections(const ITableModel* model);
    /// Where a row of the area lies once the target rows are in.
    int32 ShiftedRow(int32 row) const;
    /// The target row that takes the place of a row of the area.
    int32 TargetRow(int32 position) const;
    ErrorCode InsertTargetRows(ITableModel* model);
    void UnmergeCells(ITableModel* model, const GridArea& area);
    void CopyRowCells(ITableModel* model, const TblSortRowData& record, int32 target, int32 source);
    ErrorCode CopyCells(const GridArea& source, const GridAddress& target, int32 flags);
    void DeleteSourceRows(ITableModel* model);

    /// The rows of the area in one section, and the number of target rows inserted above them.
    struct Section
    {
        int32 top;
        int32 count;
        int32 insertedBefore;
    };

    UIDRef fTable;
    GridArea fArea;
    K2Vector<Section> fSections;
    K2Vector<SortKey> fKeys;
    bool16 fCaseSensitive = kFalse;
    int32 fScope = 0;
    std::unique_ptr<icu::Collator> fCollator;
    /// A copy of the collator that compares digit runs as numbers, for numeric keys: switching one
    /// collator's attribute between keys costs more than the comparison itself.
    std::unique_ptr<icu::Collator> fNumericCollator;
    InterfacePtr<ICalcenzaFormulaUtils> fFormulaUtils;
};
