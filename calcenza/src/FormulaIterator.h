#pragma once
#include "CellIterator.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

class IAttributeStrand;
class ICalcenzaFormulaData;
class ITextModel;

/// Walks a table's text and reports its formula runs (text that carries the formula attribute) one at a
/// time, inside a text range of the table's text or over the cells of a grid area. A run never reaches
/// beyond the text of its cell or across a carriage return; neighbouring runs with equal formula data are
/// one run. Every step reaches the table, its text and its attribute strand anew.
///
///     FormulaIterator it(table);
///     it.InitByArea(area);
///     while (!it.AtEnd() && it.NextRun()) { it.GetRun(&formula, &format, &start, &length); ... }
class FormulaIterator
{
public:
    explicit FormulaIterator(const UIDRef& table);
    virtual ~FormulaIterator();
    FormulaIterator(const FormulaIterator&) = delete;
    FormulaIterator& operator=(const FormulaIterator&) = delete;

    /// Walks every cell of the area.
    void InitByArea(const GridArea& area);
    /// Walks a text range of the table's text.
    void InitByTextRange(int32 start, int32 end);

    bool16 AtEnd() const;
    /// Advances to the next formula run; true when one was found (it stays current until the next call).
    bool16 NextRun();
    /// The current run's stored formula, format name, start and length; nothing is written without one.
    void GetRun(WideString* formula = nullptr, WideString* format = nullptr, int32* start = nullptr,
                int32* length = nullptr) const;
    /// The current run's text was replaced by a text of the new length: the walk goes on behind it.
    void AdjustAfterRewrite(int32 newLength);

private:
    void ResetScan();
    bool16 HasMore();
    /// The formula data of the run at the position (one reference), widened over equal neighbours within
    /// the cell; sets the position, length and run start. Null when the position has no formula.
    ICalcenzaFormulaData* FindRunAt(const ITextModel* text, const IAttributeStrand* strand);
    void ReadCellTextRange(const GridAddress& cell, int32& start, int32& end) const;
    /// The end of the text of the area's last cell (unchanged when the area has no cell).
    void ReadScanEndOfArea();
    void ReleaseRun();

    UIDRef fTable;
    ICalcenzaFormulaData* fRunData = nullptr;
    bool16 fAreaMode = kFalse;
    GridArea fArea;
    int32 fRangeStart = -1;
    int32 fRangeEnd = -1;
    int32 fScanEnd = 0;
    int32 fCellStart = 0;
    int32 fCellEnd = 0;
    int32 fPosition = 0;
    int32 fLength = 0;
    int32 fRunStart = 0;
    int32 fResultStart = 0;
    int32 fResultLength = 0;
    GridAddress fCurrentCell;
    GridAddress fRunCell;
    /// In area mode, the walk of the area at the current cell, and the area's last cell.
    CellIterator fWalk;
    GridAddress fLastCell;
    bool16 fLastCellKnown = kFalse;
};
