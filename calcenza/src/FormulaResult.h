#pragma once
#include "FormulaCycles.h"
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

class TableFormulaCells;

/// The cycle search over the formulas of a table, from its formula runs as they are when the search reaches
/// them, over the table's cells (which must outlive the result). A formula about to be written (written,
/// when given) stands for every formula of its cell.
FormulaCycles TableFormulaCycles(const UIDRef& table, const TableFormulaCells& cells,
                                 const CellFormula* written = nullptr);

/// Evaluates a stored formula in its cell against the table as it is now and formats the value; the
/// result is the translated "#error" when the formula cannot be parsed or evaluated, or when its cell lies
/// on one of the cycles. The search's parse of the formula is used when it has one.
void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, FormulaCycles& cycles, WideString& result);
