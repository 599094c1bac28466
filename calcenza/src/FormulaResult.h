#pragma once
#include "FormulaCycles.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

#include <vector>

class TableFormulaCells;

/// A formula run of a table's text: its stored formula and its text range.
struct FormulaRun
{
    WideString formula;
    int32 start = 0;
    int32 length = 0;
};

/// The formula runs of a cell's text, in text order (none when the text cannot be reached).
std::vector<FormulaRun> CellFormulaRuns(const UIDRef& table, const TableFormulaCells& cells, const GridAddress& cell);

/// The cycle search over the formulas of a table, from its formula runs as they are when the search reaches
/// them, over the table's cells (which must outlive the result). The formulas of a cell about to be written
/// (written, when given) stand for the runs of that cell.
FormulaCycles TableFormulaCycles(const UIDRef& table, const TableFormulaCells& cells,
                                 const CellFormulas* written = nullptr);

/// Parses a stored formula in its cell and evaluates it against the table as it is now, ranges and
/// keywords taking in the cells that count at this moment, and formats the value; the result is the
/// translated "#error" when the formula cannot be parsed or evaluated, or when its cell lies on one of the
/// cycles.
void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, FormulaCycles& cycles, WideString& result);
