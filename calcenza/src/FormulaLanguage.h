#pragma once
#include "FormulaCatalogue.h"
#include "FormulaCells.h"

/// The rules of the formula language that work on single tokens, references, numbers and cells. The
/// stored form writes a reference as "GRID[dr,dc]", relative to the formula's cell.
namespace FormulaLanguage {

/// The token type and precedence of a token text: an operator, a function, a range keyword, a GRID
/// reference, a number or an A1 reference, tried in that order; kCalcenzaFormulaSyntaxError otherwise.
ErrorCode ClassifyToken(const FormulaCatalogue& catalogue, const WideString& token, int32& type,
                        int32& precedence);

/// Appends the stored reference of an A1 reference ("B2"); kCalcenzaHeaderCellsError when the cell lies
/// outside the table body (or the reference names no cell at all).
ErrorCode A1ToGrid(const FormulaCells& cells, const GridAddress& formulaCell, const WideString& a1,
                   WideString& out);
/// Appends the A1 form of a stored reference; a negative row or column becomes 0. Always succeeds.
ErrorCode GridToA1(const GridAddress& formulaCell, const WideString& reference, WideString& out);
/// The cell of a stored reference; kCalcenzaNotANumberError when it cannot be read or leaves the grid
/// above or to the left (or beyond the range of grid positions).
ErrorCode ResolveGridReference(const GridAddress& formulaCell, const WideString& reference, GridAddress& cell);
/// Writes "GRID[dr,dc]" for a cell relative to the formula cell.
void AppendGridReference(const GridAddress& formulaCell, const GridAddress& cell, WideString& out);

/// Reads a plain number ("12", "-3.50"): an empty text is 0; the decimal count is the number of
/// characters after the last "."; kCalcenzaNotANumberError when the text is not wholly a number.
ErrorCode ParseNumber(const WideString& text, double& value, int32* decimalCount = nullptr);
/// The value of a body cell when its text is not empty and reads as a number once spaces are removed and
/// it is normalised with the cell's locale (a text without digits reads as 0).
bool ReadCellNumber(const FormulaCatalogue& catalogue, const FormulaCells& cells, const GridAddress& cell,
                    double& value, int32* decimalCount = nullptr);

/// The counting cells of the rectangle the two references span, both included and either way round, as
/// stored references joined by "+" ("*" for PRODUCT), the first reference's cell in front; empty when none
/// counts. The formula's own cell, when the
/// area holds it, is written whatever it holds, so that evaluating the formula fails.
ErrorCode ExpandRangeArgument(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                              const GridAddress& formulaCell, const WideString& functionName,
                              const WideString& firstReference, const WideString& secondReference,
                              WideString& out);
/// The counting cells between the formula cell and the edge of the body in the keyword's direction.
ErrorCode ExpandKeywordArgument(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                                const GridAddress& formulaCell, const WideString& functionName,
                                const WideString& keyword, WideString& out);

/// Appends "SUM(ABOVE)" when a cell above the given one in the body counts, else "SUM(LEFT)" when one to
/// its left does (names translated); else leaves the text alone.
void ProposeFormula(const FormulaCatalogue& catalogue, const FormulaCells& cells, const GridAddress& cell,
                    WideString& text);

} // namespace FormulaLanguage
