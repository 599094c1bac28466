#pragma once
#include "PMString.h"

/// The two questions the package dialog asks when the column-matching codes are ticked inconsistently.
namespace AutoSelectAlerts {

/// Whether the user lets the dialog tick one missing code: the alert "0x49640kS_Message_AutoSelect" with
/// ^1 replaced by the code's label, "OK" and "Cancel"; true for "OK".
bool16 ConfirmAutoSelect(const PMString& label);
/// The same for the two codes missing beside match width of columns ("0x49640kS_Message_AutoSelect2").
bool16 ConfirmAutoSelectBoth();

} // namespace AutoSelectAlerts
