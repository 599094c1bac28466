/*
 * Shows the package dialog's auto-select questions as translated modal alerts and reports whether
 * the user chose OK.
 */
#include "AutoSelectAlerts.h"

#include "CAlert.h"
#include "StringUtils.h"

namespace AutoSelectAlerts {

namespace {

bool16 Ask(const PMString& message)
{
    // True only when the alert returns 1, the first button, which is "OK".
    return CAlert::ModalAlert(message, PMString("OK", PMString::kDontTranslateDuringCall),
                              PMString("Cancel", PMString::kDontTranslateDuringCall), kNullString, 1, 1) == 1;
}

} // namespace

bool16 ConfirmAutoSelect(const PMString& label)
{
    PMString message("0x49640kS_Message_AutoSelect");
    message.Translate();
    // Puts the translated label in place of ^1 in the translated message.
    StringUtils::ReplaceStringParameters(&message, label);
    return Ask(message);
}

bool16 ConfirmAutoSelectBoth()
{
    PMString message("0x49640kS_Message_AutoSelect2");
    message.Translate();
    return Ask(message);
}

} // namespace AutoSelectAlerts
