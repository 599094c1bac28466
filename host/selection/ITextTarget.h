#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "TextRange.h"
#include "UIDRef.h"

class ITextFocus;
class ITextModel;

/// The selected text (on the text-selection boss): a caret or a range of one story.
class ITextTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTTARGET);

    /// The selection's story; gNull when none.
    virtual UIDRef GetTextModel() const = 0;
    /// The selected range (an insertion point for a caret).
    virtual RangeData GetRange() const = 0;
    /// The focus of the selection (one reference); null when no story is selected.
    virtual ITextFocus* QueryTextFocus() const = 0;
    /// The selection's story (one reference), or null.
    virtual ITextModel* QueryTextModel() const = 0;
    /// True while the target names a story that exists: a caret or a range of it is selected.
    virtual bool16 HasTextSelection() const = 0;
    /// Selects a range of a story through the context's selection manager (see
    /// ISelectionManager::SelectText; nothing changes when the range is refused). With makeVisible the
    /// views of the story's document are asked to show it (they are invalidated).
    virtual void SelectText(const UIDRef& story, const RangeData& range, bool16 makeVisible) = 0;
};
