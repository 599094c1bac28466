#include "FormulaIterator.h"

#include "CalcenzaID.h"
#include "CellIterator.h"
#include "IAttributeStrand.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTextContainer.h"
#include "ITextModel.h"
#include "InterfacePtr.h"

#include <algorithm>

namespace {

/// The run of the character strand at a position as the walk sees it. Text without a formula is one run
/// to the strand's run end, passed over whole; a formula run is measured within the text of the cell that
/// holds the position (from cellStart up to cellEnd), and a carriage return is a run of its own, so that
/// runs end at paragraph ends. Sets the count from the position to the run's end (at least 1) and the
/// run's start; gives the run's formula data (one reference) or null. Only a formula run's own cell is
/// read, so that finding the runs of one cell costs that cell's text, however long the text without
/// formulas around it.
ICalcenzaFormulaData* FormulaRunAt(const ITextModel* text, const IAttributeStrand* strand, int32 position,
                                   int32 cellStart, int32 cellEnd, int32& count, int32& runStart)
{
    const AttributeBossList attrs = strand->GetRunAttributes(position, &count, &runStart);
    count = std::max(count, 1);
    auto* data = static_cast<ICalcenzaFormulaData*>(
        attrs.QueryByClassID(ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA)));
    if (!data)
        return nullptr;
    count = std::max(std::min(count, cellEnd - position), 1);
    runStart = std::min(std::max(runStart, cellStart), position);
    if (text->GetChar(position) == kTextChar_CR) {
        runStart = position;
        count = 1;
        return data;
    }
    for (int32 i = position - 1; i >= runStart && i >= 0; --i)
        if (text->GetChar(i) == kTextChar_CR) {
            runStart = i + 1;
            break;
        }
    for (int32 i = position + 1; i < position + count; ++i)
        if (text->GetChar(i) == kTextChar_CR) {
            count = i - position;
            break;
        }
    return data;
}

} // namespace

FormulaIterator::FormulaIterator(const UIDRef& table) : fTable(table) {}

FormulaIterator::~FormulaIterator()
{
    ReleaseRun();
}

void FormulaIterator::ReleaseRun()
{
    if (fRunData)
        fRunData->Release();
    fRunData = nullptr;
}

void FormulaIterator::ReadCellTextRange(const GridAddress& cell, int32& start, int32& end) const
{
    InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
    if (utils)
        utils->GetCellTextRange(fTable, cell, start, end);
}

void FormulaIterator::ReadScanEndOfArea()
{
    // The area's last cell stays the same while the walk rewrites texts; it is looked for once.
    if (!fLastCellKnown) {
        InterfacePtr<ITableModel> model(fTable, PMIID(IID_ITABLEMODEL));
        if (!model)
            return;
        fLastCell = GridAddress();
        for (CellIterator it(model.get(), fArea); !it.AtEnd(); ++it)
            fLastCell = *it;
        fLastCellKnown = kTrue;
    }
    if (fLastCell == GridAddress())
        return;
    int32 start = 0, end = fScanEnd;
    ReadCellTextRange(fLastCell, start, end);
    fScanEnd = end;
}

void FormulaIterator::InitByArea(const GridArea& area)
{
    fAreaMode = kTrue;
    fRangeStart = -1;
    fRangeEnd = -1;
    fArea = area;
    fScanEnd = 0;
    fCurrentCell = GridAddress();
    InterfacePtr<ITableModel> model(fTable, PMIID(IID_ITABLEMODEL));
    fWalk = CellIterator();
    fLastCellKnown = kFalse;
    if (model) {
        CellIterator it(model.get(), fArea);
        if (!it.AtEnd())
            fCurrentCell = *it;
        fWalk = it;
        ReadScanEndOfArea();
    }
    ResetScan();
    if (!model)
        fPosition = fScanEnd; // nothing to walk
}

void FormulaIterator::InitByTextRange(int32 start, int32 end)
{
    fAreaMode = kFalse;
    fArea = GridArea();
    fRangeStart = start;
    fRangeEnd = end;
    fScanEnd = end;
    fCurrentCell = GridAddress();
    InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
    if (utils)
        utils->GetCellOfTextIndex(fTable, start, fCurrentCell);
    ResetScan();
}

void FormulaIterator::ResetScan()
{
    ReleaseRun();
    fLength = 0;
    fResultStart = 0;
    fResultLength = 0;
    ReadCellTextRange(fCurrentCell, fCellStart, fCellEnd);
    if (fAreaMode) {
        fPosition = fCellStart;
        fLength = fCellEnd - fCellStart - 1;
    } else {
        fPosition = fRangeStart;
        fLength = fRangeEnd - fRangeStart;
    }
}

bool16 FormulaIterator::AtEnd() const
{
    if (fAreaMode)
        return fPosition >= fScanEnd;
    if (fRangeStart == fRangeEnd)
        return fPosition > fRangeEnd;
    return fPosition >= fRangeEnd;
}

bool16 FormulaIterator::HasMore()
{
    if (!fAreaMode) {
        if (AtEnd())
            return kFalse;
        // A range that goes on past the current cell: the walk moves into the cell that holds the position,
        // so that runs are measured against their own cell. Text outside the table ends the walk.
        if (fPosition >= fCellEnd || fPosition < fCellStart) {
            GridAddress cell;
            InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
            if (!utils || utils->GetCellOfTextIndex(fTable, fPosition, cell) != kSuccess)
                return kFalse;
            fCurrentCell = cell;
            ReadCellTextRange(fCurrentCell, fCellStart, fCellEnd);
        }
        return kTrue;
    }
    if (fCellStart <= fPosition && fPosition < fCellEnd)
        return kTrue;
    if (fCellEnd <= fPosition && fPosition < fScanEnd) {
        InterfacePtr<ITableModel> model(fTable, PMIID(IID_ITABLEMODEL));
        if (!model)
            return kFalse;
        // The cells before the current one end at or before the position (the walk only moves forward and
        // rewrites change only the current cell), so the walk goes on from the current cell.
        CellIterator it = fWalk;
        if (it.AtEnd() || *it != fCurrentCell)
            it = CellIterator(model.get(), fArea);
        for (; !it.AtEnd(); ++it) {
            int32 start = fCellStart, end = fCellEnd;
            ReadCellTextRange(*it, start, end);
            if (end > fPosition) {
                fWalk = it;
                fCurrentCell = *it;
                fCellStart = start;
                fCellEnd = end;
                fPosition = start;
                return kTrue;
            }
        }
    }
    return kFalse;
}

ICalcenzaFormulaData* FormulaIterator::FindRunAt(const ITextModel* text, const IAttributeStrand* strand)
{
    int32 count = 0, runStart = 0;
    ICalcenzaFormulaData* found = FormulaRunAt(text, strand, fPosition, fCellStart, fCellEnd, count, runStart);
    fLength = count;
    fRunStart = runStart;
    if (!found)
        return nullptr;
    if (fRunStart == fPosition && fLength == 1 && text->GetChar(fPosition) == kTextChar_CR) {
        found->Release();
        return nullptr;
    }
    // Forward over equal neighbours within the cell.
    for (int32 i = fPosition + fLength; i < fCellEnd;) {
        int32 n = 0, s = 0;
        InterfacePtr<ICalcenzaFormulaData> next(FormulaRunAt(text, strand, i, fCellStart, fCellEnd, n, s));
        if (!next || !next->IsEqual(found) || text->GetChar(i) == kTextChar_CR)
            break;
        fLength += n;
        i += n;
    }
    // Backward over equal neighbours within the cell.
    for (int32 i = fRunStart - 1; i >= fCellStart;) {
        int32 n = 0, s = 0;
        InterfacePtr<ICalcenzaFormulaData> previous(FormulaRunAt(text, strand, i, fCellStart, fCellEnd, n, s));
        if (!previous || !previous->IsEqual(found) || text->GetChar(i) == kTextChar_CR || s >= fRunStart)
            break;
        fLength += fPosition - s;
        fRunStart = s;
        fPosition = s;
        i = s - 1;
    }
    return found;
}

bool16 FormulaIterator::NextRun()
{
    ReleaseRun();
    fResultStart = -1;
    fResultLength = 0;

    InterfacePtr<ITableModel> model(fTable, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableTextContainer> container(model.get(), PMIID(IID_ITABLETEXTCONTAINER));
    InterfacePtr<ITextModel> text(container ? container->QueryTextModel() : nullptr);
    InterfacePtr<IAttributeStrand> strand(
        text ? static_cast<IAttributeStrand*>(text->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND)))
             : nullptr);
    if (!strand)
        return kFalse;

    while (HasMore()) {
        InterfacePtr<ICalcenzaFormulaData> found(FindRunAt(text.get(), strand.get()));
        if (fRunData) {
            if (!found || !fRunData->IsEqual(found.get()) || fRunCell != fCurrentCell)
                break;
            fResultLength += fLength;
        }
        if (found) {
            if (!(fLength == 1 && text->GetChar(fPosition) == kTextChar_CR)) {
                if (!fRunData) {
                    fRunData = found.get();
                    fRunData->AddRef();
                    fRunCell = fCurrentCell;
                    fResultStart = std::max(fRunStart, fCellStart);
                    fResultLength = std::min(fPosition + fLength, fCellEnd) - fResultStart;
                }
                if (fResultLength > 0 && text->GetChar(fResultStart + fResultLength - 1) == kTextChar_CR)
                    --fResultLength;
            }
        }
        fPosition += fLength;
    }
    return fRunData ? kTrue : kFalse;
}

void FormulaIterator::GetRun(WideString* formula, WideString* format, int32* start, int32* length) const
{
    if (!fRunData)
        return;
    if (formula)
        *formula = fRunData->GetStoredFormula();
    if (format)
        *format = fRunData->GetFormulaFormat();
    if (start)
        *start = fResultStart;
    if (length)
        *length = fResultLength;
}

void FormulaIterator::AdjustAfterRewrite(int32 newLength)
{
    const int32 position = fPosition;
    const int32 cellStart = fCellStart;
    ReadCellTextRange(fCurrentCell, fCellStart, fCellEnd);
    if (fAreaMode) {
        ReadScanEndOfArea();
    } else {
        fRangeEnd += newLength - fResultLength;
        fScanEnd = fRangeEnd;
    }
    fPosition = position == cellStart ? fCellStart : fResultStart + newLength;
}
