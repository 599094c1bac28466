#pragma once
#include "IDFile.h"
#include "PMString.h"
#include "UIIDs.h"

#include <vector>

/// The host's save-file dialog (class kSaveFileDialogBoss). Headless, the user's answers come from a
/// queue that tests and the runner fill (SaveFileDialogRecord); a dialog without a queued answer is
/// cancelled. Choosing a file that exists asks with the host's alert whether to replace it; "No" goes back
/// to the queue for the next answer.
class ISaveFileDialog : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISAVEFILEDIALOG);

    /// Adds a family of files: its name and extension (without the dot).
    virtual void AddFileFamily(const PMString& name, const PMString& extension) = 0;
    virtual void SetFileTypeID(uint32 typeID) = 0;
    /// Shows the dialog with a default file; true with the chosen file (carrying the first family's
    /// extension) when the user saves, false when the user cancels.
    virtual bool16 DoDialog(const IDFile* defaultFile, IDFile& chosen, int32 parent, bool16 ownerIsApp,
                            bool16 askReplace, const PMString& title) = 0;
};

namespace SaveFileDialogRecord {
struct Shown
{
    PMString title;
    IDFile defaultFile;
    std::vector<PMString> extensions;
    uint32 typeID;
    bool saved;
};
/// Queues a file the user chooses in the next dialog.
PUBLIC_DECL void QueueFile(const IDFile& file);
/// Queues a cancel.
PUBLIC_DECL void QueueCancel();
PUBLIC_DECL std::vector<Shown> GetShown();
PUBLIC_DECL void ClearRecord();
} // namespace SaveFileDialogRecord
