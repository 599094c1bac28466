#pragma once
#include "TableTypes.h"

class ITableModel;

/// Walks the cells that cover an area, each once, at its anchor (its top-left address, which may lie
/// outside the area), in the order in which a row-by-row walk of the area first meets them.
class PUBLIC_DECL CellIterator
{
public:
    /// An iterator at the end.
    CellIterator() = default;
    /// An iterator at the first cell of the area (at the end for an empty area or without a model).
    CellIterator(const ITableModel* model, const GridArea& area);

    /// The anchor of the current cell.
    GridAddress operator*() const { return fAnchor; }
    const GridAddress* operator->() const { return &fAnchor; }
    CellIterator& operator++();
    bool AtEnd() const { return fModel == nullptr; }
    /// Equal when both are at the end, or at the same position of the same walk.
    friend bool operator==(const CellIterator& a, const CellIterator& b)
    {
        return a.fModel == b.fModel && (a.fModel == nullptr || a.fPos == b.fPos);
    }
    friend bool operator!=(const CellIterator& a, const CellIterator& b) { return !(a == b); }

private:
    void Settle();
    const ITableModel* fModel = nullptr;
    GridArea fArea;
    GridAddress fPos;
    GridAddress fAnchor;
};
