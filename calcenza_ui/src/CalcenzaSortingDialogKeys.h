/*
 * Lists the sorting dialog's per-key widget IDs in arrays indexed by key 0 to 2. This lets the
 * dialog's controller and observer walk the same column, ascending, descending and type widgets
 * with one loop index.
 */
#pragma once
#include "CalcenzaUIID.h"

/// The widgets of the sorting dialog's three keys, by key (0 to 2).
namespace CalcenzaSortingDialogKeys {
// Index 0 is the first key, and all four arrays must keep the same key order.
constexpr WidgetID kColumn[3] = {kCalcenzaSortKey1ColumnWidgetID, kCalcenzaSortKey2ColumnWidgetID,
                                 kCalcenzaSortKey3ColumnWidgetID};
constexpr WidgetID kAscending[3] = {kCalcenzaSortKey1AscendingWidgetID, kCalcenzaSortKey2AscendingWidgetID,
                                    kCalcenzaSortKey3AscendingWidgetID};
constexpr WidgetID kDescending[3] = {kCalcenzaSortKey1DescendingWidgetID, kCalcenzaSortKey2DescendingWidgetID,
                                     kCalcenzaSortKey3DescendingWidgetID};
constexpr WidgetID kType[3] = {kCalcenzaSortKey1TypeWidgetID, kCalcenzaSortKey2TypeWidgetID,
                               kCalcenzaSortKey3TypeWidgetID};
} // namespace CalcenzaSortingDialogKeys
