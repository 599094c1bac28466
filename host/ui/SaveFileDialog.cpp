/*
 * Stands in for the save-file dialog by answering it from a queue. Callers queue a file or a
 * cancel through SaveFileDialogRecord, and each DoDialog call takes answers from the front of that
 * queue and records what it was shown. A queued file gets the first registered extension appended
 * when its extension differs. When the caller asks about replacing and the file exists, a modal
 * alert decides, and a refusal discards that answer and takes the next one. The queue and the
 * record of shown dialogs share one mutex-guarded state, which is cleared when the host stops.
 */
#include "CAlert.h"
#include "CPMUnknown.h"
#include "FileUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "ISaveFileDialog.h"
#include "StringUtils.h"

#include <deque>
#include <mutex>
#include <optional>

namespace {

struct Record
{
    std::mutex mutex;
    std::deque<std::optional<IDFile>> answers; // empty: cancel
    // One entry per DoDialog call, in call order, whether or not that call saved.
    std::vector<SaveFileDialogRecord::Shown> shown;
};

Record& State()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& record = *new Record();
    return record;
}

/// The next answer: a file, or nothing for a cancel (also when none is queued).
std::optional<IDFile> NextAnswer()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().answers.empty())
        return std::nullopt;
    // Copied out before pop_front, which destroys the front element.
    std::optional<IDFile> answer = State().answers.front();
    State().answers.pop_front();
    return answer;
}

class SaveFileDialog : public CPMUnknown<ISaveFileDialog>
{
public:
    explicit SaveFileDialog(IPMUnknown* boss) : CPMUnknown<ISaveFileDialog>(boss) {}

    void AddFileFamily(const PMString&, const PMString& extension) override { fExtensions.push_back(extension); }
    void SetFileTypeID(uint32 typeID) override { fTypeID = typeID; }

    bool16 DoDialog(const IDFile* defaultFile, IDFile& chosen, int32, bool16, bool16 askReplace,
                    const PMString& title) override
    {
        // Captures the title, the default file (an empty IDFile when none), and the extensions and
        // type ID set so far; saved stays false unless an answer is accepted.
        SaveFileDialogRecord::Shown shown{title, defaultFile ? *defaultFile : IDFile(), fExtensions, fTypeID, false};
        for (;;) {
            std::optional<IDFile> answer = NextAnswer();
            if (!answer)
                break;
            IDFile file = *answer;
            // Only the first extension counts, and the old one is kept: with extensions {"indd",
            // "indt"}, an answer /a/b.txt becomes /a/b.txt.indd.
            if (!fExtensions.empty() &&
                FileUtils::GetExtension(file).GetUTF8String() != fExtensions.front().GetUTF8String())
                file = IDFile(file.GetPath() + "." + fExtensions.front().GetUTF8String());
            if (askReplace && FileUtils::DoesFileExist(file)) {
                PMString message("\"^1\" already exists. Do you want to replace it?", PMString::kDontTranslateDuringCall);
                StringUtils::ReplaceStringParameters(&message, FileUtils::GetBaseFileName(file));
                // Any result other than 1 (the "Yes" button) rejects this answer and the loop
                // takes the next queued one, so a queue that runs out here ends as a cancel.
                const int16 button = CAlert::ModalAlert(message, PMString("Yes", PMString::kDontTranslateDuringCall),
                                                        PMString("No", PMString::kDontTranslateDuringCall),
                                                        PMString(), 2, 2);
                if (button != 1)
                    continue;
            }
            chosen = file;
            shown.saved = true;
            break;
        }
        // The lock is taken only after the loop, because NextAnswer locks the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(State().mutex);
        State().shown.push_back(shown);
        return shown.saved;
    }

private:
    std::vector<PMString> fExtensions;
    uint32 fTypeID = 0;
};

void RegisterSaveFileDialog()
{
    HostFactories::Register<SaveFileDialog>(kSaveFileDialogImpl);
    HostFactories::DefineClass(kSaveFileDialogBoss, "kSaveFileDialogBoss",
                               {{IID_ISAVEFILEDIALOG, kSaveFileDialogImpl}});
}

// Runs during static initialization; the && registers the stop hook only when the start hook was
// added.
const bool gHooked = HostStartHooks::Add(&RegisterSaveFileDialog) && Host::AddStopHook(&SaveFileDialogRecord::ClearRecord);

} // namespace

namespace SaveFileDialogRecord {

void QueueFile(const IDFile& file)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answers.push_back(file);
}

void QueueCancel()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answers.push_back(std::nullopt);
}

std::vector<Shown> GetShown()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    // A copy taken under the lock, so later dialogs do not change the caller's vector.
    return State().shown;
}

void ClearRecord()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().answers.clear();
    State().shown.clear();
}

} // namespace SaveFileDialogRecord
