#pragma once
#include "PMString.h"

#include <vector>

/// Modal alerts. Headless, the answers come from a queue that tests and the runner fill; every alert
/// shown is recorded.
class PUBLIC_DECL CAlert
{
public:
    /// One alert as it was shown.
    struct Shown
    {
        PMString message;
        std::vector<PMString> buttons;
        int16 defaultButton;
        int16 iconType;
        int16 answer;
    };

    /// Shows a modal alert with up to three buttons (empty texts: no button; translatable texts are shown
    /// translated) and answers the number of the button pressed (1 to 3): the next queued answer when it
    /// names a button of the alert, else the default button.
    static int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                            const PMString& button3, int16 defaultButton, int16 iconType);

    /// Queues the button that answers the next alert.
    static void QueueAnswer(int16 button);
    /// The alerts shown since the host started or the record was cleared.
    static std::vector<Shown> GetShownAlerts();
    /// Forgets the shown alerts and the queued answers.
    static void ClearRecord();
};
