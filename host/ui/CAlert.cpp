/*
 * Answers modal alerts without a screen. One process-wide record, guarded by its mutex, holds a
 * queue of answers and a log of every alert shown. ModalAlert translates and trims the alert,
 * picks its answer and logs it. The other calls queue answers, copy the log or empty both, and a
 * host stop hook also empties both.
 */
#include "CAlert.h"

#include "Host.h"

#include <deque>
#include <mutex>

namespace {

struct AlertRecord
{
    std::mutex mutex;
    std::deque<int16> answers;
    std::vector<CAlert::Shown> shown;
};

AlertRecord& Record()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& record = *new AlertRecord();
    return record;
}

void Forget()
{
    CAlert::ClearRecord();
}

const bool gHooked = Host::AddStopHook(&Forget);

} // namespace

int16 CAlert::ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                         const PMString& button3, int16 defaultButton, int16 iconType)
{
    // Keys are shown translated; texts already translated stay as they are.
    Shown shown{message, {button1, button2, button3}, defaultButton, iconType, 0};
    shown.message.Translate();
    for (PMString& b : shown.buttons)
        b.Translate();
    // Only trailing empty buttons are dropped, so ("OK", "", "") leaves one button while an empty
    // middle button stays.
    while (!shown.buttons.empty() && shown.buttons.back().IsEmpty())
        shown.buttons.pop_back();
    const int16 count = static_cast<int16>(shown.buttons.size());

    AlertRecord& r = Record();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A default outside 1 to count falls back to 1, even when the alert has no buttons.
    int16 answer = defaultButton >= 1 && defaultButton <= count ? defaultButton : 1;
    if (!r.answers.empty()) {
        const int16 queued = r.answers.front();
        r.answers.pop_front();
        // A queued answer is used up even when it names no button of this alert; queuing 3 for a
        // two-button alert gives the default and does not carry over.
        if (queued >= 1 && queued <= count)
            answer = queued;
    }
    shown.answer = answer;
    r.shown.push_back(shown);
    return answer;
}

void CAlert::QueueAnswer(int16 button)
{
    std::lock_guard<std::mutex> lock(Record().mutex);
    Record().answers.push_back(button);
}

std::vector<CAlert::Shown> CAlert::GetShownAlerts()
{
    std::lock_guard<std::mutex> lock(Record().mutex);
    return Record().shown;
}

void CAlert::ClearRecord()
{
    std::lock_guard<std::mutex> lock(Record().mutex);
    Record().answers.clear();
    Record().shown.clear();
}
