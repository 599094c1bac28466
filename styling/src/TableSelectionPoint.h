#pragma once
#include "PMMatrix.h"
#include "UIDRef.h"

class ITableTarget;

/// Whether a point over a page item lies on a selected cell: the item is the frame of the selected table,
/// laid out and showing the selection, and the cell under the point (in the frame's own coordinates) lies
/// within the selected cells.
bool16 IsPointInSelectedCells(const ITableTarget* target, const UIDRef& item, const PMPoint& point);
