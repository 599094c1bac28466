#pragma once
#include "TableTypes.h"
#include "UIDRef.h"
#include "WideString.h"

/// Evaluates a stored formula in its cell against the table as it is now and formats the value; the
/// result is the translated "#error" when the formula cannot be parsed or evaluated.
void EvaluateCellFormula(const UIDRef& table, const GridAddress& cell, const WideString& formula,
                         const WideString& formatName, WideString& result);
