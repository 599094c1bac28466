#pragma once
#include "FormulaCatalogue.h"
#include "FormulaCells.h"

#include <set>
#include <vector>

/// A stored formula and the cell that holds it.
struct CellFormula
{
    GridAddress cell;
    WideString formula;
};

/// The cells of a table whose formulas read their own result through the formulas of other cells: the
/// cells of every cycle of references. Each update would feed their results back into one another, so
/// they show an error, as a formula that reads its own cell does. A formula reads the cells its
/// references name and the counting cells of its ranges and keywords, as parsing expands them.
class FormulaCycles
{
public:
    FormulaCycles() = default;
    /// Finds the cycles among the formulas (a cell may hold several; cells are told apart as the table's
    /// cells are, so two positions of one merged cell are one cell). The cells must outlive the object.
    FormulaCycles(const FormulaCatalogue& catalogue, const FormulaCells& cells, const std::vector<CellFormula>& formulas);

    /// The cell lies on a cycle.
    bool Contains(const GridAddress& cell) const;

private:
    const FormulaCells* fCells = nullptr;
    /// The anchors of the cells on a cycle.
    std::set<GridAddress> fCyclic;
};
